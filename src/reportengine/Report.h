#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <functional>

#include "reportengine/DataSource.h"
#include "reportengine/PreparedReport.h"
#include "reportengine/ReportTemplate.h"

namespace reportengine {

// A function the program offers to templates; the designer lists it by category.
struct FunctionInfo {
    QString name;
    QString declaration;
    QString category;
    QString description;
};

// Receives every call of a function name the engine does not know, with its arguments.
using UserFunctionHandler = std::function<QVariant(const QString& name, const QVariantList& args)>;
// Called now and then while a report is prepared; returning false cancels the preparation.
using ProgressHandler = std::function<bool(int rowsDone, int rowsExpected, int pagesDone)>;

// The engine's front: one loaded template, the data sources it reads by name, the program's
// functions, and the pages it prepared last.
class Report {
public:
    Report();
    ~Report();
    // The compiled template holds the state of a run (its totals), so a report is never shared.
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    void clear();
    // A file that does not exist leaves the report empty (it runs no query and prints nothing);
    // one that cannot be read throws ReportError.
    void loadFromFile(const QString& path);
    void loadFromXml(const QByteArray& data);
    void saveToFile(const QString& path) const;
    const QString& fileName() const { return m_fileName; }
    ReportTemplate& reportTemplate() { return m_template; }
    const ReportTemplate& reportTemplate() const { return m_template; }

    // Variables hold stored text: an expression the template evaluates. A missing variable reads
    // as a null value.
    bool hasVariable(const QString& name) const;
    QVariant variableText(const QString& name) const;
    void setVariable(const QString& name, const QString& storedText);

    void setDataSource(const QString& name, DataSource* source);
    DataSource* dataSource(const QString& name) const;
    void removeDataSource(const QString& name);

    void registerFunction(const FunctionInfo& info);
    const QList<FunctionInfo>& functions() const { return m_functions; }
    void setUserFunctionHandler(UserFunctionHandler handler) { m_userFunctions = std::move(handler); }
    const UserFunctionHandler& userFunctionHandler() const { return m_userFunctions; }

    // Where "Date", "Time" and "Now" come from; the current time unless the program sets a clock.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }
    void setLocale(const QLocale& locale) { m_locale = locale; }
    const QLocale& locale() const { return m_locale; }

    // Prepares the pages from the data. Returns false when cancelled through the progress handler,
    // which is called every few rows and on every new page; an error in the template or its
    // expressions throws ReportError naming the object, as does a report that would have more
    // than maxPages() pages.
    bool prepare(const ProgressHandler& progress = {});
    static constexpr int kDefaultMaxPages = 50000;
    int maxPages() const { return m_maxPages; }
    void setMaxPages(int pages) { m_maxPages = pages; }
    const PreparedReport& prepared() const { return m_prepared; }
    void clearPrepared() { m_prepared = {}; }

private:
    ReportTemplate m_template;
    QString m_fileName;
    QHash<QString, DataSource*> m_sources;
    QList<FunctionInfo> m_functions;
    UserFunctionHandler m_userFunctions;
    std::function<QDateTime()> m_clock;
    QLocale m_locale;
    PreparedReport m_prepared;
    int m_maxPages = kDefaultMaxPages;
};

}  // namespace reportengine
