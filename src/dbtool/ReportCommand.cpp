/*
 * Implements the report and reports commands. RunReportCommand parses the options, checks the
 * positional arguments, and then either lists a folder's reports or runs one. A run resolves the
 * template and choices first, then opens the data folder, plans the filter and sort, and
 * optionally logs in. It prepares the report while message boxes are collected instead of shown.
 * The binding's run is finished on success and on exception, and only then are the prepared
 * report's warnings told and the report written in the chosen format.
 */
#include "dbtool/ReportCommand.h"

#include <unistd.h>

#include <QCommandLineParser>
#include <QFileInfo>
#include <cstdio>

#include "dbtool/CommandLine.h"
#include "dbtool/DataFolderSession.h"
#include "dbtool/ReportChoices.h"
#include "dbtool/ReportOutput.h"
#include "platform/TerminalSecret.h"
#include "reportengine/ReportError.h"
#include "reports/ReportBinding.h"
#include "util/Prompts.h"

// Printed unchanged for -h or --help; it describes the options ReportOptions declares.
const char* const ReportUsageText =
    "  reports DATA_FOLDER           list the reports of a data folder and the choices each takes\n"
    "  report DATA_FOLDER NAME --out FILE [choices]\n"
    "                                run a report (NAME as the reports window shows it, e.g.\n"
    "                                \"Time Audit\" or \"Attendance/Hours Worked\") and write it;\n"
    "                                the format follows FILE's extension (pdf, html, csv, txt, png)\n"
    "                                or --format; --out - writes to standard output\n"
    "      --from DATE --to DATE     the date range (YYYY-MM-DD; today when not given)\n"
    "      --month YYYY-MM           the whole month\n"
    "      --employee NAME           only this employee (repeat for more)\n"
    "      --resource NAME           only this resource (repeat for more)\n"
    "      --sort FIELD[,FIELD]      sort by the report's fields\n"
    "      --set NAME=VALUE          a value the report asks for\n"
    "      --as NAME                 whose messages a report shows when security is on (the\n"
    "                                password is asked for)\n";

namespace {

// What the program would have shown in a message box during the run, kept to end the run with.
class CollectedPrompts : public NoWindowPrompts {
public:
    // Only a reference to the caller's list is kept, so the list must outlive this object;
    // PromptsDuringRun keeps the two together.
    explicit CollectedPrompts(QStringList& Messages) : m_messages(Messages) {}
    // Every message box answers Cancel, so no prompt can wait for input. Its text is kept so that
    // runReport can end the run with it.
    int messageBox(QWidget*, const QString& text, const QString&, int) override {
        m_messages << text;
        return mb::IDCANCEL;
    }

private:
    QStringList& m_messages;
};

// Installs the collecting prompts for its own lifetime and resets them with nullptr in the
// destructor, which also runs when the run throws.
struct PromptsDuringRun {
    QStringList messages;
    // messages is constructed before the constructor body runs, so the reference handed to
    // CollectedPrompts is valid.
    PromptsDuringRun() { setPrompts(std::make_unique<CollectedPrompts>(messages)); }
    ~PromptsDuringRun() { setPrompts(nullptr); }
};

struct ReportOptions {
    QCommandLineOption help{QStringList{QStringLiteral("h"), QStringLiteral("help")}};
    QCommandLineOption out{QStringLiteral("out"), QString(), QStringLiteral("FILE")};
    QCommandLineOption format{QStringLiteral("format"), QString(), QStringLiteral("FORMAT")};
    QCommandLineOption from{QStringLiteral("from"), QString(), QStringLiteral("DATE")};
    QCommandLineOption to{QStringLiteral("to"), QString(), QStringLiteral("DATE")};
    QCommandLineOption month{QStringLiteral("month"), QString(), QStringLiteral("MONTH")};
    QCommandLineOption employee{QStringLiteral("employee"), QString(), QStringLiteral("NAME")};
    QCommandLineOption resource{QStringLiteral("resource"), QString(), QStringLiteral("NAME")};
    QCommandLineOption sort{QStringLiteral("sort"), QString(), QStringLiteral("FIELDS")};
    QCommandLineOption set{QStringLiteral("set"), QString(), QStringLiteral("NAME=VALUE")};
    QCommandLineOption as{QStringLiteral("as"), QString(), QStringLiteral("NAME")};

    // Every option except help takes a value.
    void addTo(QCommandLineParser& parser) const {
        parser.addOptions({help, out, format, from, to, month, employee, resource, sort, set, as});
    }
};

// Returns the first argument after the program name, at index 0, that does not start with '-', or
// an empty string when there is none.
QString commandOf(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (!arguments[i].startsWith(QLatin1Char('-'))) return arguments[i];
    return {};
}

// Progress and its line breaks are written only when standard error is a terminal, so redirected
// error output gets no carriage-return lines.
bool onTerminal() { return isatty(STDERR_FILENO) == 1; }

int listReports(const QString& folder) {
    for (const ReportListing& report : ListReports(ReportsFolderOf(folder))) {
        // Prints one tab-separated line per report: the name, the title, and the choices joined by
        // commas.
        QStringList line{report.Name, report.Title, report.Choices.join(QStringLiteral(", "))};
        say(line.join(QLatin1Char('\t')));
    }
    return 0;
}

RunChoices choicesFrom(const QCommandLineParser& parser, const ReportOptions& options) {
    RunChoices choices;
    choices.From = parser.value(options.from);
    choices.To = parser.value(options.to);
    choices.Month = parser.value(options.month);
    choices.Employees = parser.values(options.employee);
    choices.Resources = parser.values(options.resource);
    choices.Sort = parser.value(options.sort);
    for (const QString& assignment : parser.values(options.set)) {
        // The name is everything before the first '=', trimmed, and the value keeps the rest as
        // given, so "Rate = 1=2" sets Rate to " 1=2". A missing '=' or one at the start is
        // refused, and a repeated name keeps the last value.
        const qsizetype equals = assignment.indexOf(QLatin1Char('='));
        if (equals <= 0) wrongCommandLine(QStringLiteral("--set takes NAME=VALUE, not \"%1\".").arg(assignment));
        choices.Values.insert(assignment.left(equals).trimmed(), assignment.mid(equals + 1));
    }
    return choices;
}

void logInIfAsked(DataFolderSession& session, const QString& name) {
    // Nothing is asked when --as is absent or security is off. When no password line can be read,
    // the run stops.
    if (name.isEmpty() || !session.Config().Security) return;
    QString password;
    if (!platform::ReadSecretLine(QStringLiteral("Password for %1: ").arg(name), password))
        throw AppError(QStringLiteral("No password was given."));
    session.LogInAs(name, password);
}

reportengine::ProgressHandler terminalProgress(const QString& name) {
    if (!onTerminal()) return {};
    // Only the page count is shown, and the line is rewritten in place with a carriage return.
    return [name](int, int, int pages) {
        std::fprintf(stderr, "\rPreparing %s: %d pages", qUtf8Printable(name), pages);
        std::fflush(stderr);
        return true;
    };
}

void prepare(TReportBinding& binding, const QString& name) {
    bool prepared = false;
    try {
        prepared = binding.frxReport1.prepare(terminalProgress(name));
    } catch (const reportengine::ReportError& error) {
        // The progress line is ended first so that whatever follows starts on a new line.
        if (onTerminal()) std::fputc('\n', stderr);
        throw AppError(QStringLiteral("The report %1 could not be made: %2").arg(name, error.message()));
    }
    if (onTerminal()) std::fputc('\n', stderr);
    // A false result means preparation was stopped rather than failed with an error.
    if (!prepared) throw AppError(QStringLiteral("The report %1 was stopped.").arg(name));
}

int runReport(const QStringList& positional, const QCommandLineParser& parser, const ReportOptions& options) {
    // Everything that needs no database is checked first: --out, the format, the report's file and
    // the choices. A wrong command line therefore fails before the data folder is opened.
    const QString out = parser.value(options.out);
    if (out.isEmpty()) wrongCommandLine(QStringLiteral("report needs --out FILE (or --out - for standard output)."));
    const ReportFormat format = ReportFormatFor(out, parser.value(options.format));
    // "-" is kept as it is and means standard output; any other target is made absolute.
    const QString target = out == QLatin1String("-") ? out : QFileInfo(out).absoluteFilePath();
    const QString name = positional[2];
    const QString file = ReportFileNamed(ReportsFolderOf(positional[1]), name);
    RunChoices choices = choicesFrom(parser, options);

    DataFolderSession session(positional[1]);
    TReportBinding binding(session.DM());
    // The plan is made before logging in, so a wrong choice or an unknown name fails without
    // asking for a password.
    const RunPlan plan = PlanRun(binding, session.DM(), file, name, choices);
    logInIfAsked(session, parser.value(options.as));
    // Warns when a report that reads messages runs under security with no administrator and no
    // employee logged in.
    if (plan.ReadsMessages && session.Config().Security && !session.Config().AdminLoggedIn &&
        session.Config().LoginID.isEmpty())
        tell(QStringLiteral("security is on: the report shows no messages; give --as NAME to see yours."));

    PromptsDuringRun prompts;
    try {
        // From here on, prompts are collected. Any message raised while initialising or setting
        // values stops the run with those messages instead of preparing the report.
        binding.InitializeReport(file, plan.Filter, plan.Sort);
        for (auto value = choices.Values.cbegin(); value != choices.Values.cend(); ++value)
            binding.frxReport1.setVariable(value.key(), reportengine::quotedVariableValue(value.value()));
        if (!prompts.messages.isEmpty())
            throw AppError(QStringLiteral("The report %1 could not be made: %2")
                               .arg(name, prompts.messages.join(QLatin1Char(' '))));
        prepare(binding, name);
    } catch (...) {
        binding.FinishRun();
        throw;
    }
    binding.FinishRun();
    // Each warning of the prepared report goes to standard error before the report is written.
    for (const QString& warning : binding.frxReport1.prepared().warnings) tell(warning);
    WriteReport(binding.frxReport1.prepared(), format, target);
    return 0;
}

}  // namespace

bool IsReportCommand(const QStringList& Arguments) {
    const QString command = commandOf(Arguments);
    // Both the listing command and the run command are handled here.
    return command == QLatin1String("report") || command == QLatin1String("reports");
}

int RunReportCommand(const QStringList& Arguments) {
    QCommandLineParser parser;
    const ReportOptions options;
    options.addTo(parser);
    // A parse failure becomes a usage problem carrying Qt's own error text.
    if (!parser.parse(Arguments)) wrongCommandLine(parser.errorText());
    const QStringList positional = parser.positionalArguments();
    // Help takes precedence over every other check, including missing arguments.
    if (parser.isSet(options.help)) {
        std::fputs(ReportUsageText, stdout);
        return 0;
    }
    // The counts include the command word: reports needs exactly 2 positional arguments, and
    // anything else is treated as report and needs exactly 3.
    const bool listing = positional.value(0) == QLatin1String("reports");
    if (positional.size() < (listing ? 2 : 3)) wrongCommandLine(QStringLiteral("%1 needs more arguments.").arg(positional.value(0)));
    if (positional.size() > (listing ? 2 : 3)) wrongCommandLine(QStringLiteral("%1 takes fewer arguments.").arg(positional.value(0)));
    if (listing) {
        // Any option at all is refused for reports, and the first one found stops the command.
        for (const QString& option : parser.optionNames())
            wrongCommandLine(QStringLiteral("--%1 belongs to report, not to reports.").arg(option));
        return listReports(positional[1]);
    }
    return runReport(positional, parser, options);
}
