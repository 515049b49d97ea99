/*
 * Ties the report engine to the data module. The constructor registers the master link, the detail
 * link and two empty tables as named data sources, and routes the engine's functions and clock to
 * the program. InitializeReport loads a template, writes its variables, and opens either the hours
 * table or the report queries through OpenReportQuery, which makes the store read-only while each
 * query opens. With security on, the store is limited to the user's messages around the queries,
 * and m_messagesLimited remembers this so that CloseQueries lifts the limit once.
 */
#include "reports/ReportBinding.h"

#include <QFileInfo>
#include <QLocale>

#include "data/DataFns.h"
#include "data/MessageReadLimit.h"
#include "data/fDM.h"
#include "platform/Services.h"
#include "reportengine/ReportError.h"
#include "reports/BusyCursor.h"
#include "reports/ReportFunctions.h"
#include "settings/Config.h"
#include "util/Messages.h"

namespace {

// The locale's long time format without a time-zone name.
QString LongTimeFormat(const QLocale& locale) {
    QString format = locale.timeFormat(QLocale::LongFormat);
    // 't' is the time-zone letter in Qt formats, so for example "h:mm:ss t" becomes "h:mm:ss".
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

}  // namespace

bool StoredTextIsTrue(const QString& Text) {
    if (Text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    bool ok = false;
    // The C locale is tried before the user's. For example, "2" is true, while "0", "" and "yes"
    // are false.
    double number = QLocale::c().toDouble(Text, &ok);
    if (!ok) number = QLocale().toDouble(Text, &ok);
    return ok && number != 0.0;
}

QString ShortDateText(const QDate& Date) { return QLocale().toString(Date, TConfig::ShortDateFormat()); }

QString DateTimeText(const QDateTime& Value) {
    const QLocale locale;
    return ShortDateText(Value.date()) + QLatin1Char(' ') + locale.toString(Value.time(), LongTimeFormat(locale));
}

TReportBinding::TReportBinding(TDM& dm) : m_dm(dm) {
    frxDBDataset1.SetDataSet(&dm.qryReport);
    frxDBDataset2.SetDataSet(&dm.qrySubReport);
    frxReport1.setDataSource(frxDBDataset1.UserName(), &frxDBDataset1);
    frxReport1.setDataSource(frxDBDataset2.UserName(), &frxDBDataset2);
    frxReport1.setDataSource(QStringLiteral("xRowDataset"), &xRowDataset);
    frxReport1.setDataSource(QStringLiteral("xColDataset"), &xColDataset);
    frxReport1.setUserFunctionHandler(frxReport1UserFunction);
    // Report time functions then read the program's platform::Now().
    frxReport1.setClock([] { return platform::Now(); });
}

TReportBinding::~TReportBinding() = default;

QString TReportBinding::GetReportSQL(const QString& sReportFile) {
    if (!QFileInfo(sReportFile).isFile()) {
        frxReport1.clear();
        return {};
    }
    try {
        frxReport1.loadFromFile(sReportFile);
    } catch (const reportengine::ReportError& e) {
        frxReport1.clear();
        // An engine message that already names the file is passed on unchanged, so the path does
        // not appear twice.
        if (e.message().contains(sReportFile)) throw AppError(e.message());
        throw AppError(QStringLiteral("The report template \"%1\" cannot be read: %2").arg(sReportFile, e.message()));
    }
    // The SQL comes back lower-cased; a template without the variable gives an empty text.
    return frxReport1.variableText(QStringLiteral("SQL")).toString().toLower();
}

QString TReportBinding::BuildReportFilter(const QString& sReportFile, const QDate& DateFrom, const QDate& DateTo,
                                          const QList<TFilterEntry>& Selected) {
    return ::BuildReportFilter(GetReportSQL(sReportFile), DateFrom, DateTo, Selected);
}

bool TReportBinding::IsHoursReport() const {
    if (!frxReport1.hasVariable(QStringLiteral("Hours"))) return false;
    return StoredTextIsTrue(frxReport1.variableText(QStringLiteral("Hours")).toString());
}

void TReportBinding::WriteRunVariables() {
    const QDateTime now = platform::Now();
    using reportengine::quotedVariableValue;
    frxReport1.setVariable(QStringLiteral("varCurrencyStr"), quotedVariableValue(QLocale().currencySymbol()));
    frxReport1.setVariable(QStringLiteral("varSystemDate"), quotedVariableValue(ShortDateText(now.date())));
    frxReport1.setVariable(QStringLiteral("varDateTime"), quotedVariableValue(DateTimeText(now)));
}

void TReportBinding::WriteDateRangeVariables(const QDate& DateFrom, const QDate& DateTo) {
    using reportengine::quotedVariableValue;
    frxReport1.setVariable(QStringLiteral("varDateFrom"), quotedVariableValue(ShortDateText(DateFrom)));
    frxReport1.setVariable(QStringLiteral("varDateTo"), quotedVariableValue(ShortDateText(DateTo)));
}

void OpenReportQuery(TDM& dm, TQuery& Query) {
    TStore& store = dm.Store();
    store.KeepLargeReadsInMemory();
    store.ExecRaw("PRAGMA query_only=1");
    try {
        Query.Open();
    } catch (...) {
        store.ExecRaw("PRAGMA query_only=0");
        throw;
    }
    store.ExecRaw("PRAGMA query_only=0");
}

void TReportBinding::OpenOrShowError(TQuery& Query, const QString& Sql) {
    Query.SetSQL(Sql);
    try {
        OpenReportQuery(m_dm, Query);
    } catch (const DatabaseError& e) {
        Query.Close();
        ShowADOErrors(e.errors());
    }
}

void TReportBinding::InitializeReport(const QString& sReportFile, const QString& sFilter,
                                      const QString& sOrderByFields) {
    // The busy pointer is held for the whole call, including the early return for an hours report.
    TBusyCursor busy;
    frxReport1.setLocale(QLocale());
    QString query = GetReportSQL(sReportFile);
    WriteRunVariables();
    frxDBDataset1.Open();
    // An hours report returns here, leaving the report queries and the message limit as they were.
    if (IsHoursReport()) {
        frxDBDataset1.SetDataSet(&m_dm.cdsTempHours);
        GetHoursWorked(m_dm);
        return;
    }
    frxDBDataset1.SetDataSet(&m_dm.qryReport);
    frxDBDataset2.SetDataSet(&m_dm.qrySubReport);
    // Closing first lifts any limit left from an earlier run, so the flag and the limit start from
    // a clean state.
    CloseQueries();
    LimitMessagesToTheUser();
    query = AddOrderBy(AddWhereCondition(query, sFilter), sOrderByFields);
    // An empty template SQL opens no main query. The detail query gets neither the filter nor the
    // sort, and keeps its stored case.
    if (!query.isEmpty()) OpenOrShowError(m_dm.qryReport, query);
    const QString detail = frxReport1.variableText(QStringLiteral("SubSQL")).toString();
    if (!detail.isEmpty()) OpenOrShowError(m_dm.qrySubReport, detail);
}

void TReportBinding::StartNewReport() {
    frxReport1.clear();
    frxDBDataset1.SetDataSet(&m_dm.qryReport);
    frxDBDataset2.SetDataSet(&m_dm.qrySubReport);
    frxDBDataset1.Open();
    CloseQueries();
    LimitMessagesToTheUser();
    OpenOrShowError(m_dm.qryReport, QStringLiteral("SELECT * From time_audit"));
}

void TReportBinding::LimitMessagesToTheUser() {
    const TConfig& config = m_dm.Config();
    // There is no limit with security off or for the administrator. A LoginID that is not a number
    // passes nullopt, which limits the user to no messages.
    if (!config.Security || config.AdminLoggedIn) return;
    bool loggedIn = false;
    const qint64 employee = config.LoginID.toLongLong(&loggedIn);
    LimitMessagesTo(m_dm.Store(), loggedIn ? std::optional<qint64>(employee) : std::nullopt);
    m_messagesLimited = true;
}

void TReportBinding::CloseQueries() {
    m_dm.qryReport.Close();
    m_dm.qrySubReport.Close();
    // The flag keeps the limit from being lifted when none was set.
    if (!m_messagesLimited) return;
    m_messagesLimited = false;
    LiftMessageLimit(m_dm.Store());
}

void TReportBinding::FinishRun() {
    CloseQueries();
    frxDBDataset1.Close();
}

void TReportBinding::DeclareUserFunctions() {
    // Functions are registered in the order UserFunctionDeclarations returns them.
    for (const reportengine::FunctionInfo& info : UserFunctionDeclarations()) frxReport1.registerFunction(info);
}
