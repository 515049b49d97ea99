/*
 * Writes a prepared report to a PDF in a fresh folder under the temporary folder and hands it to
 * xdg-email as an attachment; when the hand-over fails, the user may copy the PDF to a place of
 * their choice. The folders outlive sending, and RemoveOldMailFolders deletes those with the
 * program's prefix that are more than a day old.
 */
#include "reports/ReportMail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/Services.h"
#include "reportengine/Exporters.h"
#include "reportengine/ReportError.h"
#include "util/Files.h"
#include "util/Messages.h"

namespace {

const QString kMailFolderPrefix = QStringLiteral("presenzo-mail-");

// A new folder for one attachment: the mail program reads the file after this program has moved
// on, so it stays (until a later start, see RemoveOldMailFolders); its random name and owner-only
// mode keep other users away from it.
QString NewAttachmentFolder() {
    QTemporaryDir folder(GetTempFolder() + kMailFolderPrefix + QStringLiteral("XXXXXX"));
    if (!folder.isValid())
        throw reportengine::ReportError(
            QStringLiteral("Cannot make a folder for the report in %1: %2").arg(GetTempFolder(), folder.errorString()));
    // Otherwise the folder and its PDF would be deleted when the QTemporaryDir goes out of scope,
    // before the mail program reads the file.
    folder.setAutoRemove(false);
    // The trailing separator lets the caller append the file name directly.
    return folder.path() + QLatin1Char('/');
}

void OfferToSave(const QString& Pdf, const QString& ReportName) {
    const int answer = ConfirmMessage(
        QStringLiteral("No mail program could be started to send the report.\r\n\r\nSave it as a PDF file instead?"),
        mb::MB_YESNO);
    if (answer != mb::IDYES) return;
    const QString target = prompts().saveFileName(nullptr, QStringLiteral("Save Report as PDF"),
                                                  ReportPdfFileName(ReportName), QStringLiteral("PDF files (*.pdf)"));
    if (target.isEmpty()) return;
    // QFile::copy does not overwrite, so a file already at the chosen path is removed first.
    if (QFile::exists(target)) QFile::remove(target);
    if (!QFile::copy(Pdf, target))
        ShowMessageBox(QStringLiteral("The report could not be saved as %1.").arg(target), mb::MB_ICONWARNING);
}

}  // namespace

QString ReportPdfFileName(const QString& ReportName) {
    QString name = ReportName.trimmed();
    for (QChar& c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32) c = QLatin1Char('_');
    // Example: an empty name becomes "Report.pdf", and "../x" becomes ".._x" and then
    // "Report.._x.pdf", so no name is empty or hidden.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) name.prepend(QStringLiteral("Report"));
    return name + QStringLiteral(".pdf");
}

QString EmailReport(const reportengine::PreparedReport& Report, const QString& ReportName) {
    const QString pdf = NewAttachmentFolder() + ReportPdfFileName(ReportName);
    reportengine::PdfOptions options;
    options.title = ReportName;
    // A failed export propagates from here, before any mail program is started.
    reportengine::exportPdf(Report, pdf, options);
    const QStringList arguments{QStringLiteral("--attach"), pdf, QStringLiteral("--subject"), ReportName};
    if (!platform::launcher().handOver(QStringLiteral("xdg-email"), arguments)) OfferToSave(pdf, ReportName);
    // The path is returned whether or not the mail program took it or the user saved a copy.
    return pdf;
}

void RemoveOldMailFolders() {
    const QString temp = GetTempFolder();
    if (temp.isEmpty()) return;
    const QDateTime dayAgo = platform::Now().addDays(-1);
    const QFileInfoList folders =
        QDir(temp).entryInfoList({kMailFolderPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& folder : folders)
        if (folder.lastModified() < dayAgo) QDir(folder.absoluteFilePath()).removeRecursively();
}
