/*
 * Turns a column name into a readable title: it drops an "_id" ending, replaces underscores with
 * spaces, collapses runs of blanks and capitalises only the first letter, so "CUSTOMER__name"
 * gives "Customer name".
 */
#include "util/FieldTitles.h"

#include <QCoreApplication>

QString FieldTitle(const QString& Name) {
    QString words = Name.trimmed();
    if (words.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
        return QCoreApplication::translate("FieldTitles", "Number");
    if (words.endsWith(QLatin1String("_id"), Qt::CaseInsensitive)) words.chop(3);
    words.replace(QLatin1Char('_'), QLatin1Char(' '));
    words = words.simplified().toLower();
    if (!words.isEmpty()) words[0] = words[0].toUpper();
    // A name with nothing left after these steps, such as "_id" or "__", is returned unchanged.
    return words.isEmpty() ? Name : words;
}
