/*
 * Builds the repair message from a RepairReport, with paragraphs separated by a blank line. It
 * reports either that no damage was found, with the sizes, or the problems found, any rebuild and
 * the sizes.
 */
#include "datamanager/RepairSummary.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>

namespace {
QString tr(const char* text) { return QCoreApplication::translate("TfrmDataManager", text); }

// Sizes are formatted for the current locale with one decimal and 1024-based units.
QString size(qint64 bytes) { return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat); }
}  // namespace

QString RepairSummary(const RepairReport& Report) {
    const QString paragraph = QStringLiteral("\r\n\r\n");
    QString text = tr("Database repaired.");
    if (Report.ProblemsFound.isEmpty()) {
        return text + paragraph +
               tr("No damage found; the file was compacted from %1 to %2.")
                   .arg(size(Report.BytesBefore), size(Report.BytesAfter));
    }
    text += paragraph + tr("The check found:") + QStringLiteral("\r\n") +
            Report.ProblemsFound.mid(0, 10).join(QStringLiteral("\r\n"));
    if (Report.Rebuilt)
        text +=
            paragraph + tr("The file was rebuilt from what could be read (%1 rows); the damaged file was kept as %2.")
                            .arg(Report.RowsKept)
                            .arg(QDir::toNativeSeparators(Report.DamagedCopy));
    return text + paragraph + tr("The file went from %1 to %2.").arg(size(Report.BytesBefore), size(Report.BytesAfter));
}
