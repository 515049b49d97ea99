#pragma once

#include <QDateTime>
#include <QString>

// Makes the demo database at Path (which must not exist yet): fifteen employees, the two special
// rows, four resources, ninety days of arrivals and departures ending at Now, the board as it
// stands at Now, and a few messages. The same Now gives the same database.
void CreateDemoDatabase(const QString& Path, const QDateTime& Now);
