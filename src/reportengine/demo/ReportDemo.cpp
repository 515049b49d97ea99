// Renders a report template over made-up office data to a PDF, to see how a template looks:
//   reportengine_demo <template.fr3> <output.pdf>
#include <QDateTime>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTextStream>

#include "reportengine/Exporters.h"
#include "reportengine/Report.h"
#include "reportengine/ReportError.h"
#include "reportengine/Values.h"

using namespace reportengine;

namespace {

// Two weeks of presence intervals for a small office, in the database's layout: times as days
// since 1899-12-30, hours as a number, the last interval of one employee still open.
void fillAttendance(TableDataSource& table) {
    table.setFields({"employee_name", "time_in", "time_out", "hours"});
    const QStringList names{"Ada Bergström", "Bruno Conti",  "Chiara Esposito", "Daniel Okafor",
                            "Elena Novak",   "Farid Haddad", "Greta Lindqvist"};
    // A fixed seed, so every run produces the same rows and a template renders the same way each
    // time.
    QRandomGenerator random(20240205);
    const QDate start(2024, 2, 5);
    for (const QString& name : names) {
        for (int day = 0; day < 14; ++day) {
            const QDate date = start.addDays(day);
            // dayOfWeek counts Monday as 1, so 6 and 7 skip weekends.
            if (date.dayOfWeek() > 5) continue;
            // Arrival falls from 7:30 up to 89 minutes later, since bounded(n) yields 0 to n - 1.
            const QDateTime in(date, QTime(7, 30).addSecs(60 * int(random.bounded(90))));
            // The morning lasts four hours plus up to 39 minutes, lunch 30 to 59 minutes, and the
            // afternoon three hours plus up to 149 minutes.
            const QDateTime lunch = in.addSecs(3600 * 4 + 60 * int(random.bounded(40)));
            const QDateTime back = lunch.addSecs(60 * (30 + int(random.bounded(30))));
            const QDateTime out = back.addSecs(3600 * 3 + 60 * int(random.bounded(150)));
            // Each working day yields two rows, one before and one after lunch.
            for (const auto& [from, to] : {std::pair{in, lunch}, std::pair{back, out}}) {
                const double dayIn = values::daysFromDateTime(from), dayOut = values::daysFromDateTime(to);
                // Hours are the day difference times 24: an interval of 0.1875 days gives 4.5.
                table.addRow({name, dayIn, dayOut, (dayOut - dayIn) * 24.0});
            }
        }
    }
    // One more row for the last name starts the day after the fortnight, with null time_out and
    // hours, so that interval is still open.
    table.addRow(
        {names.last(), values::daysFromDateTime(QDateTime(start.addDays(14), QTime(8, 2))), QVariant(), QVariant()});
}

void fillEmployees(TableDataSource& table) {
    table.setFields({"employee_name", "checked_in", "time_left", "time_back", "date_back", "comment"});
    // Rows without a return date carry the day count for the first day of year 1 in date_back.
    const double noDate = values::daysFromDateTime(QDateTime(QDate(1, 1, 1), QTime(0, 0)));
    // A time of day as a fraction of a day: time(11, 40) is 700 / 1440, about 0.486.
    auto time = [](int h, int m) { return (h * 60 + m) / 1440.0; };
    auto date = [](int y, int mo, int d) { return values::daysFromDateTime(QDateTime(QDate(y, mo, d), QTime(0, 0))); };
    // checked_in is 1 when present and 0 when away; present rows have 0.0 for both times.
    table.addRow({"Ada Bergström", 1, 0.0, 0.0, noDate, ""});
    table.addRow({"Bruno Conti", 0, time(11, 40), time(14, 0), noDate, "Client visit, Via Roma 12"});
    table.addRow({"Chiara Esposito", 1, 0.0, 0.0, noDate, ""});
    table.addRow(
        {"Daniel Okafor", 0, time(16, 5), 0.0, date(2024, 2, 26), "Holiday; back on Monday. Urgent matters to Elena."});
    table.addRow({"Elena Novak", 1, 0.0, 0.0, noDate, "Fire warden this week"});
    table.addRow({"Farid Haddad", 0, time(9, 15), time(10, 30), noDate, "Dentist"});
    table.addRow({"Greta Lindqvist", 0, time(8, 0), 0.0, date(2024, 2, 21),
                  "Training course in Bologna, reachable by mobile phone in the breaks"});
}

void fillHours(TableDataSource& table) {
    table.setFields({"EmployeeName", "DayHoursWorked", "WeekHoursWorked", "MonthHoursWorked", "DayHoursAway",
                     "WeekHoursAway", "MonthHoursAway"});
    const QStringList names{"Ada Bergström", "Bruno Conti", "Chiara Esposito", "Daniel Okafor", "Elena Novak"};
    for (int i = 0; i < names.size(); ++i)
        table.addRow({names[i], 6 + i % 3, 30 + 2 * i, 120 + 7 * i, QVariant(), QVariant(), QVariant()});
}

// The data a template reads: an hours report gets the hours table, a query over the time audit the
// attendance rows, anything else the employees.
void fillFor(const Report& report, TableDataSource& table) {
    // Chosen from the template's own variables: "Hours" must read "True" in any letter case, and
    // the SQL match ignores case through toLower.
    const QString sql = report.variableText("SQL").toString().toLower();
    if (report.variableText("Hours").toString().compare("True", Qt::CaseInsensitive) == 0)
        fillHours(table);
    else if (sql.contains("time_audit"))
        fillAttendance(table);
    else
        fillEmployees(table);
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    // Exits with 2 on wrong arguments, 1 on a ReportError and 0 on success; other exceptions are
    // not caught here.
    if (argc != 3) {
        err << "usage: reportengine_demo <template.fr3> <output.pdf>\n";
        return 2;
    }
    // Declared before the try block, so report, which is given its address below, is destroyed
    // first.
    TableDataSource data;
    try {
        Report report;
        report.loadFromFile(QString::fromLocal8Bit(argv[1]));
        // Filled after loading, because the choice reads variables from the loaded template.
        fillFor(report, data);
        report.setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
        report.setVariable("varDateTime", quotedVariableValue("19/02/2024 17:45:00"));
        report.setVariable("varDateFrom", quotedVariableValue("05/02/2024"));
        report.setVariable("varDateTo", quotedVariableValue("18/02/2024"));
        report.setDataSource("frxDBDataset1", &data);
        // prepare runs once locale, variables and data source are set; prepared() then holds the
        // pages exported and counted below.
        report.prepare();
        exportPdf(report.prepared(), QString::fromLocal8Bit(argv[2]));
        err << report.prepared().pages.size() << " pages written to " << argv[2] << "\n";
    } catch (const ReportError& e) {
        err << e.message() << "\n";
        return 1;
    }
    return 0;
}
