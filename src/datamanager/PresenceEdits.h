#pragma once

#include <QHash>
#include <QVariant>

class TDM;

// A change of `checked_in` made in the data manager is a status change like one on the board:
// going out writes the time of leaving (now, when the row was In) and today as the return date and
// closes the open interval of presence; coming in clears both and opens an interval. Meant as the
// data manager's write companion: it runs inside the transaction that writes the row, so the row
// and its interval land together or not at all. Rows of other tables, and writes that leave
// `checked_in` as it was, are left alone. Before is empty for a new row. Throws DatabaseError.
void ApplyPresenceEdit(TDM& DM, const QString& Table, const QVariant& Key, const QVariantHash& Before,
                       const QVariantHash& Written);
