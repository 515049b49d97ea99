/*
 * Writes a prepared report as PDF, HTML, CSV, text or PNG pages, taking the format from an
 * explicit name or from the extension of the output name. A file is first exported under a hidden,
 * randomly suffixed name beside its target and then renamed over it. PNG pages are exported into a
 * scratch folder beside the target and moved out one by one as name_1.png, name_2.png and so on.
 * Output to standard output goes through a file in a temporary folder that is then copied out.
 * Report engine errors are turned into FileError naming the output.
 */
#include "dbtool/ReportOutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

#include "dbtool/CommandLine.h"
#include "reportengine/Exporters.h"
#include "reportengine/ReportError.h"
#include "util/Errors.h"

namespace {

void exportTo(const reportengine::PreparedReport& report, ReportFormat format, const QString& path) {
    switch (format) {
        case ReportFormat::Pdf: reportengine::exportPdf(report, path); break;
        case ReportFormat::Html: reportengine::exportHtml(report, path); break;
        case ReportFormat::Csv: reportengine::exportCsv(report, path); break;
        case ReportFormat::Text: reportengine::exportText(report, path); break;
        case ReportFormat::Png: reportengine::exportPng(report, path); break;
    }
}

// Replaces Target with Written in one step (rename(2) replaces an existing file atomically).
void moveOver(const QString& written, const QString& target) {
    // std::rename is used here rather than QFile::rename, because QFile::rename returns false when
    // the target already exists, and replacing it is what is wanted here.
    if (std::rename(QFile::encodeName(written).constData(), QFile::encodeName(target).constData()) != 0)
        throw FileError(QStringLiteral("Could not write %1.").arg(target));
}

// Out itself may be missing or an existing file. Only a folder in its place, or a parent folder
// that is missing or not writable, is refused, and this happens before any export work is done.
void requireWritableFolder(const QString& out) {
    const QFileInfo target(out);
    if (target.isDir()) throw FileError(QStringLiteral("%1 is a folder.").arg(out));
    const QFileInfo folder(target.absolutePath());
    if (!folder.isDir()) throw FileError(QStringLiteral("The folder %1 does not exist.").arg(folder.filePath()));
    if (!folder.isWritable())
        throw FileError(QStringLiteral("The folder %1 cannot be written.").arg(folder.filePath()));
}

// The pictures of a PNG export, written in a folder of their own beside Out and then moved to
// Out's name with the page number.
void writePictures(const reportengine::PreparedReport& report, const QString& out) {
    const QFileInfo target(out);
    // The scratch folder sits in Out's own folder so that the later renames stay on one
    // filesystem, where rename(2) can work. QTemporaryDir removes the folder and anything left in
    // it when it goes out of scope.
    QTemporaryDir scratch(target.absolutePath() + QStringLiteral("/.presenzo-report-XXXXXX"));
    if (!scratch.isValid()) throw FileError(QStringLiteral("Could not write %1.").arg(out));
    // The returned paths are taken as the pages in order: entry 0 becomes page 1.
    const QStringList pictures = reportengine::exportPng(report, scratch.filePath(QStringLiteral("page.png")));
    // completeBaseName keeps every dot but the last: Out "/tmp/week.2.png" gives the base
    // "/tmp/week.2" and the pages "/tmp/week.2_1.png", "/tmp/week.2_2.png" and so on.
    const QString base = target.absolutePath() + QLatin1Char('/') + target.completeBaseName();
    for (int page = 1; page <= pictures.size(); ++page)
        moveOver(pictures[page - 1], QStringLiteral("%1_%2.png").arg(base).arg(page));
}

void writeFile(const reportengine::PreparedReport& report, ReportFormat format, const QString& out) {
    const QFileInfo target(out);
    // The hidden name is "." plus the file name plus eight zero-padded hex digits, for example
    // "/tmp/.week.pdf.00a1b2c3.partial". Because the digits are random, two runs writing the same
    // Out do not share a partial file.
    const QString partial = target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                            QStringLiteral(".%1.partial").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    try {
        exportTo(report, format, partial);
        moveOver(partial, out);
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
}

void writeToStandardOutput(const reportengine::PreparedReport& report, ReportFormat format) {
    // The exporters write to a path, so the report is exported into a temporary folder first and
    // then copied to standard output. The folder is removed when this function returns.
    QTemporaryDir scratch;
    if (!scratch.isValid()) throw FileError(QStringLiteral("Could not make a temporary folder."));
    const QString path = scratch.filePath(QStringLiteral("report"));
    exportTo(report, format, path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw FileError(QStringLiteral("Could not read %1.").arg(path));
    QFile out;
    // The byte count written is compared with the file's size, and the flush pushes QFile's buffer
    // out, so a short write or a closed pipe is reported as a failure.
    if (!out.open(stdout, QIODevice::WriteOnly) || out.write(file.readAll()) != file.size() || !out.flush())
        throw FileError(QStringLiteral("Could not write the report to standard output."));
}

}  // namespace

ReportFormat ReportFormatNamed(const QString& Name) {
    // The comparison ignores case, so "PDF" and "Htm" are accepted, while the error message quotes
    // Name as it was typed.
    const QString name = Name.toLower();
    if (name == QLatin1String("pdf")) return ReportFormat::Pdf;
    if (name == QLatin1String("html") || name == QLatin1String("htm")) return ReportFormat::Html;
    if (name == QLatin1String("csv")) return ReportFormat::Csv;
    if (name == QLatin1String("txt") || name == QLatin1String("text")) return ReportFormat::Text;
    if (name == QLatin1String("png")) return ReportFormat::Png;
    // wrongCommandLine throws UsageProblem, so nothing after this call runs.
    wrongCommandLine(QStringLiteral("There is no format \"%1\"; the formats are pdf, html, csv, txt and png.").arg(Name));
}

ReportFormat ReportFormatFor(const QString& Out, const QString& Format) {
    // An explicit format wins over the extension: Out "week.dat" with Format "csv" gives Csv.
    if (!Format.isEmpty()) return ReportFormatNamed(Format);
    if (Out == QLatin1String("-")) wrongCommandLine(QStringLiteral("--out - needs --format."));
    // suffix() is the text after the last dot, so "week.tar.PDF" gives "PDF", which becomes Pdf. A
    // name with no dot has an empty suffix.
    const QString suffix = QFileInfo(Out).suffix();
    if (suffix.isEmpty())
        wrongCommandLine(QStringLiteral("%1 has no extension to tell the format; give --format.").arg(Out));
    return ReportFormatNamed(suffix);
}

void WriteReport(const reportengine::PreparedReport& Report, ReportFormat Format, const QString& Out) {
    try {
        // "-" is tested before requireWritableFolder because it names no file whose folder could
        // be checked.
        if (Out == QLatin1String("-")) {
            if (Format == ReportFormat::Png)
                wrongCommandLine(QStringLiteral("PNG pictures cannot go to standard output: one file is written per page."));
            writeToStandardOutput(Report, Format);
            return;
        }
        requireWritableFolder(Out);
        if (Format == ReportFormat::Png)
            writePictures(Report, Out);
        else
            writeFile(Report, Format, Out);
    } catch (const reportengine::ReportError& error) {
        throw FileError(QStringLiteral("Could not write %1: %2").arg(Out, error.message()));
    }
}
