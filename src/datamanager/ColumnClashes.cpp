/*
 * Builds the question asked before writing over a record someone else changed. OverwriteQuestion
 * puts What, the clashing-column lines from ColumnClashesText and Question together, with blank
 * lines between them.
 */
#include "datamanager/ColumnClashes.h"

#include <QCoreApplication>
#include <QStringList>

#include "data/QueryTableModel.h"

QString ColumnClashesText(const QList<ColumnClash>& Clashes) {
    QStringList lines;
    for (const ColumnClash& clash : Clashes)
        lines.append(QCoreApplication::translate("TfrmDataManager", "%1: theirs \"%2\", yours \"%3\"")
                         .arg(clash.Column, clash.Theirs, clash.Yours));
    return lines.join(QStringLiteral("\r\n"));
}

QString OverwriteQuestion(const QString& What, const QList<ColumnClash>& Clashes, const QString& Question) {
    const QString separator = QStringLiteral("\r\n\r\n");
    QString text = What + separator;
    // With no clashes the text is only What, one empty line, then Question.
    if (!Clashes.isEmpty()) text += ColumnClashesText(Clashes) + separator;
    return text + Question;
}
