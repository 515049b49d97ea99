#pragma once

#include <QString>
#include <functional>

#include "board/HtmlPages.h"
#include "util/Errors.h"

class TDM;

// The hours-worked template is not in the data folder.
class MissingTemplateError : public AppError {
public:
    using AppError::AppError;
};

inline constexpr const char* HoursWorkedTemplateName = "HoursWorkedReportTemplate.html";

// The hours-worked page: "%Date%" and then "%HoursWorkedData%" replaced, each in its first place
// only. The rows are asked for only when the template has text: an empty template gives an empty
// page and nothing is computed.
QString HoursPageText(const QString& templateText, const QString& date, const std::function<QString()>& rows);

// Builds the hours-worked page from the template in dataFolder with today's hours, writes it to the
// program's one temporary hours page and returns that file's name. Throws MissingTemplateError
// with the text the user sees when there is no template, and AppError for what cannot be read or
// written.
QString WriteHoursWorkedPage(TDM& dm, const QString& dataFolder);

// The two steps of WriteHoursWorkedPage: the page with today's hours, and writing it to the
// temporary hours page (whose name it returns).
PageTemplate HoursWorkedPage(TDM& dm, const QString& dataFolder);
QString WriteHoursPageFile(const PageTemplate& page);
