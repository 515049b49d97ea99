#pragma once

#include <QHash>
#include <QVariant>

class TDM;

// An interval of the time audit written in the data manager must stay countable: it may not end
// before it starts, nor overlap another interval of the same employee or resource (an open one runs
// on without end; intervals whose ends only touch do not overlap). Meant as the data manager's write
// companion: it runs inside the transaction that wrote the row, reads the row as it now stands and
// throws AppError naming the other interval, which refuses the whole write. Rows of other tables,
// and writes that change none of the interval's times or owners, are left alone. Throws
// DatabaseError.
void CheckIntervalEdit(TDM& DM, const QString& Table, const QVariant& Key, const QVariantHash& Written);
