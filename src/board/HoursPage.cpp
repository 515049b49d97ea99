/*
 * Produces the hours-worked report. HoursWorkedPage checks for the template in the data folder,
 * fills in today's date in the configured short format and the rows from GetHoursWorked.
 * WriteHoursPageFile then writes the filled page as an .html file next to the program's temporary
 * report name. WriteHoursWorkedPage runs the two steps one after the other.
 */
#include "board/HoursPage.h"

#include <QFileInfo>
#include <QObject>
#include <functional>

#include "board/HtmlPages.h"
#include "data/DataFns.h"
#include "data/fDM.h"
#include "platform/Services.h"
#include "settings/Config.h"
#include "util/Files.h"

QString HoursPageText(const QString& templateText, const QString& date, const std::function<QString()>& rows) {
    if (templateText.isEmpty()) return {};
    // The date is replaced before the rows are inserted, so a "%Date%" inside the rows' text is
    // never replaced.
    const QString page = ReplaceFirst(templateText, QStringLiteral("%Date%"), date);
    return ReplaceFirst(page, QStringLiteral("%HoursWorkedData%"), rows());
}

PageTemplate HoursWorkedPage(TDM& dm, const QString& dataFolder) {
    // The folder and file name are joined directly, so dataFolder must already end with a
    // separator.
    const QString templateFile = dataFolder + QLatin1String(HoursWorkedTemplateName);
    if (!QFileInfo(templateFile).isFile())
        throw MissingTemplateError(
            QObject::tr("You are missing the Hours Worked Report template file. You will need to re-install this "
                        "software to view this report."));
    const PageTemplate pageTemplate = ReadPageTemplate(templateFile);
    const QString today = platform::Now().date().toString(TConfig::ShortDateFormat());
    // The lambda captures dm by reference and is called only during HoursPageText, before this
    // function returns.
    return {HoursPageText(pageTemplate.text, today, [&dm] { return GetHoursWorked(dm); }), pageTemplate.encoding};
}

QString WriteHoursPageFile(const PageTemplate& page) {
    const QFileInfo temporary(MakeReportTempFileName(1));
    // The page keeps the temporary name's folder and base name but takes the .html suffix. For
    // example, "/tmp/rep1.tmp" becomes "/tmp/rep1.html". completeBaseName drops only the last
    // suffix.
    const QString fileName =
        temporary.path() + QLatin1Char('/') + temporary.completeBaseName() + QStringLiteral(".html");
    WritePageAtomically(fileName, page.text, page.encoding);
    return fileName;
}

QString WriteHoursWorkedPage(TDM& dm, const QString& dataFolder) {
    return WriteHoursPageFile(HoursWorkedPage(dm, dataFolder));
}
