#pragma once

#include <QString>
#include <functional>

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
