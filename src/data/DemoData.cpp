/*
 * Fills a newly made database with a demo office: a reception user, fifteen employees with three
 * months of attendance, two special log-ins with passwords, four resources and a few messages.
 * CreateDemoDatabase makes the schema, opens the file and runs DemoWriter::WriteAll through the
 * store's RunWrite; on any failure it closes the handle and deletes the file. DemoWriter sends
 * every statement through one reused query with named parameters and reads each new row's id back
 * from the handle. It draws every random choice from a generator seeded by the date of Now. Past
 * days come from random routines, while today's rows follow a fixed board of who is in and out.
 */
#include "data/DemoData.h"

#include <sqlite3.h>

#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include "data/DayCount.h"
#include "data/Passwords.h"
#include "data/Query.h"
#include "data/Schema.h"
#include "data/Store.h"

namespace {

// Position matters: StandingOfEmployee picks by index, and the messages and the resources' manager
// ids use the numbers 1 to 15 as employee ids.
const QStringList EmployeeNames{"Alice Moretti", "Ben Okafor",      "Chloe Dubois",    "Daniel Novak",
                                "Elena Rossi",   "Farid Haddad",    "Grace Lindqvist", "Hugo Fernandes",
                                "Isabel Cortez", "James Whitfield", "Keiko Tanaka",    "Liam O'Connor",
                                "Maya Patel",    "Noah Schmidt",    "Olivia Brennan"};

const QStringList ResourceNames{"Boardroom", "Meeting Room 2", "Pool Car (VX19 KRT)", "Projector"};

// The history loops run from 89 days back to yesterday; today is written separately from the
// board.
constexpr int Days = 90;

class DemoWriter {
public:
    // Seeding with the Julian day of now makes runs on the same date draw the same numbers, as
    // long as the calls come in the same order.
    DemoWriter(TStore& store, const QDateTime& now)
        : m_store(store), m_query(store), m_now(now), m_random(quint32(now.date().toJulianDay())) {}

    void WriteAll() {
        // The user row comes first: its id is the recorder of every interval written after it.
        const qint64 recorder = AddUser();
        for (int i = 0; i < EmployeeNames.size(); ++i) AddEmployee(i, EmployeeNames[i], recorder);
        // The demo's log-ins for trying security: these two have passwords, everybody else the empty one.
        for (const auto& [special, password, level] :
             {std::tuple{"Administrator", "admin", 3}, std::tuple{"Manager", "manager", 2}}) {
            // The special rows are inserted after the fifteen employees, and their passwords are
            // stored only as hashes.
            Exec("INSERT INTO employees (employee_name, password, security_level) VALUES (:Name, :Password, :Level)",
                 {{"Name", QString::fromLatin1(special)},
                  {"Password", HashPassword(QString::fromLatin1(password))},
                  {"Level", level}});
        }
        // Resource i gets manager id i + 1, so the first four resources are managed by employees 1
        // to 4.
        for (int i = 0; i < ResourceNames.size(); ++i) AddResource(i, ResourceNames[i], i + 1, recorder);
        AddMessages();
    }

private:
    using Params = QList<QPair<QString, QVariant>>;

    void Exec(const QString& sql, const Params& params) {
        m_query.SetSQL(sql);
        for (const auto& [name, value] : params) {
            // Each value is bound by its variant type: null as NULL (an open interval's end),
            // date-time through the date-time binding, double and string as they are, and anything
            // else, including int, as a 64-bit integer.
            if (value.isNull())
                m_query.SetNullParam(name);
            else if (value.metaType().id() == QMetaType::QDateTime)
                m_query.SetDateTimeParam(name, value.toDateTime());
            else if (value.metaType().id() == QMetaType::Double)
                m_query.SetParam(name, value.toDouble());
            else if (value.metaType().id() == QMetaType::QString)
                m_query.SetParam(name, value.toString());
            else
                m_query.SetParam(name, value.toLongLong());
        }
        m_query.ExecSQL();
    }

    // The rowid of the last insert on this connection, read straight after the insert that needs
    // it.
    qint64 LastId() { return sqlite3_last_insert_rowid(m_store.Handle()); }

    // bounded's upper end is exclusive, hence high + 1: Between(30, 60) can give 30 or 60.
    // Chance(7) is true for draws 1 to 7 out of 100.
    int Between(int low, int high) { return int(m_random.bounded(low, high + 1)); }
    bool Chance(int percent) { return Between(1, 100) <= percent; }
    // Example: 7 * 60 + 30 = 450 gives 07:30. Every caller here passes less than 24 * 60.
    QDateTime At(const QDate& day, int minuteOfDay) {
        return QDateTime(day, QTime(minuteOfDay / 60, minuteOfDay % 60));
    }
    // dayOfWeek counts 1 for Monday to 7 for Sunday, so this means Monday to Friday.
    static bool IsWorkingDay(const QDate& day) { return day.dayOfWeek() <= 5; }
    static QDate NextWorkingDay(QDate day) {
        do day = day.addDays(1);
        while (!IsWorkingDay(day));
        return day;
    }

    qint64 AddUser() {
        Exec("INSERT INTO users (login_name, last_in, last_out) VALUES (:Name, :LastIn, NULL)",
             {{"Name", QStringLiteral("reception")}, {"LastIn", At(m_now.date(), 7 * 60 + 30)}});
        return LastId();
    }

    void AddInterval(const char* column, qint64 id, qint64 recorder, const QDateTime& in, const QDateTime& out) {
        // The column name goes into the text because only values can be bound; callers pass only
        // employee_id or resource_id. An invalid out is stored as NULL, which leaves the interval
        // open.
        Exec(
            QStringLiteral("INSERT INTO time_audit (%1, login_id, time_in, time_out) VALUES (:Id, :LoginId, :In, :Out)")
                .arg(QLatin1String(column)),
            {{"Id", id}, {"LoginId", recorder}, {"In", in}, {"Out", out.isValid() ? QVariant(out) : QVariant()}});
    }

    // How a row stands on the board now, whatever the day and the hour: the demo always shows an
    // office at work, with people in, people out with a return slot, a return date, a comment and
    // the time they left.
    struct Standing {
        bool in = true;
        QTime timeBack;    // the return slot; invalid: none
        int daysBack = 0;  // the return date, in days from today
        QString comment;
        QTime timeLeft;  // invalid: not shown
    };

    // Eight of the fifteen are in; the others are out for the reasons an office sees.
    Standing StandingOfEmployee(int index) {
        Standing s;
        // left, from 08:00 to 15:55 in five-minute steps, is drawn before the case is known, so
        // every call takes these two draws.
        const QTime left(Between(8, 15), Between(0, 11) * 5);
        switch (index % 15) {
            case 1: s = {false, QTime(14, 0), 0, QStringLiteral("Client visit"), left}; break;
            case 4: s = {false, QTime(Between(10, 11), 0), 0, QStringLiteral("Dentist"), left}; break;
            case 6: s = {false, {}, Between(3, 8), QStringLiteral("On holiday"), {}}; break;
            case 9: s = {false, QTime(15, 0), 0, QStringLiteral("Site meeting"), left}; break;
            case 11: s = {false, QTime(9, 0), 1, QStringLiteral("Training course"), left}; break;
            case 12: s = {false, {}, 0, QStringLiteral("Working from home"), {}}; break;
            case 13: s = {false, QTime(13, 0), 0, QStringLiteral("Back after lunch"), left}; break;
            default: break;
        }
        return s;
    }

    // The pool car and the boardroom are booked; the rest are at their place.
    static Standing StandingOfResource(int index) {
        switch (index) {
            case 0: return {false, QTime(12, 0), 0, QStringLiteral("Board meeting"), QTime(9, 30)};
            case 2: return {false, QTime(16, 0), 0, QStringLiteral("Ben Okafor: client visit"), QTime(10, 15)};
            default: return {};
        }
    }

    // One employee's past days: arrival, often a lunch break, departure; now and then a day off.
    // Today follows the board: someone in has been in since the morning (or for a while, when it
    // is early); someone out left at the time the board shows, when that time has passed.
    void AddEmployee(int index, const QString& name, qint64 recorder) {
        Exec("INSERT INTO employees (employee_name, checked_in, security_level) VALUES (:Name, 0, 1)",
             {{"Name", name}});
        const qint64 id = LastId();
        const QDate today = m_now.date();
        // Oldest day first. About seven in a hundred working days are skipped as days off.
        for (int back = Days - 1; back >= 1; --back) {
            const QDate day = today.addDays(-back);
            if (!IsWorkingDay(day) || Chance(7)) continue;
            const int arrive = Between(7 * 60 + 45, 9 * 60 + 30);
            const int leave = Between(16 * 60 + 30, 18 * 60 + 30);
            // On sixty in a hundred days there is a lunch break. The times cannot cross: arrival
            // is by 09:30, lunch starts between 12:00 and 13:00 and ends 30 to 60 minutes later,
            // by 14:00, and departure is at 16:30 or later.
            if (Chance(60)) {
                const int lunch = Between(12 * 60, 13 * 60);
                AddInterval("employee_id", id, recorder, At(day, arrive), At(day, lunch));
                AddInterval("employee_id", id, recorder, At(day, lunch + Between(30, 60)), At(day, leave));
            } else {
                AddInterval("employee_id", id, recorder, At(day, arrive), At(day, leave));
            }
        }
        const Standing standing = StandingOfEmployee(index);
        // Arrival is drawn for every employee, whether it is used or not.
        const QDateTime arrival = Arrival();
        if (standing.in) {
            AddInterval("employee_id", id, recorder, arrival, QDateTime());
        } else if (standing.timeLeft.isValid()) {
            const QDateTime left(today, standing.timeLeft);
            // Only a leaving time after today's arrival that has already passed gives a closed
            // interval. Example: now 10:00 and left 11:20 write nothing for today; out rows
            // without a leaving time write nothing either.
            if (arrival < left && left <= m_now) AddInterval("employee_id", id, recorder, arrival, left);
        }
        WriteBoardRow("employees", id, standing);
    }

    // This morning's arrival, or a while ago when it is earlier than that now.
    QDateTime Arrival() {
        const QDateTime morning = At(m_now.date(), Between(7 * 60 + 45, 9 * 60 + 15));
        if (morning < m_now) return morning;
        // Example: now 06:00 and a draw of 45 give 05:15. At 00:30 a draw of 60 would reach
        // yesterday, so the result is held at today's 00:00.
        return qMax(QDateTime(m_now.date(), QTime(0, 0)), m_now.addSecs(-60 * Between(20, 120)));
    }

    void WriteBoardRow(const char* table, qint64 id, const Standing& standing) {
        const bool in = standing.in;
        // Callers pass only employees or resources. A row that is in gets zero times, the no-date
        // value and an empty comment; a row that is out without a slot or a leaving time gets 0
        // for it.
        Exec(QStringLiteral("UPDATE %1 SET checked_in=:In, time_left=:TimeLeft, time_back=:TimeBack, "
                            "date_back=:DateBack, comment=:Comment WHERE id=:Id")
                 .arg(QLatin1String(table)),
             {{"In", in ? 1 : 0},
              {"TimeLeft", !in && standing.timeLeft.isValid() ? TimeToDays(standing.timeLeft) : 0.0},
              {"TimeBack", !in && standing.timeBack.isValid() ? TimeToDays(standing.timeBack) : 0.0},
              {"DateBack", in ? NoDateDays() : DateToDays(ReturnDate(standing.daysBack))},
              {"Comment", in ? QString() : standing.comment},
              {"Id", id}});
    }

    // A return date some working days ahead (today for none).
    QDate ReturnDate(int workingDays) const {
        // Example: on a Friday, one working day gives the Monday after; zero gives today.
        QDate day = m_now.date();
        for (int i = 0; i < workingDays; ++i) day = NextWorkingDay(day);
        return day;
    }

    // Rooms and equipment are at their place during the working day except when someone takes
    // them out for an hour or three.
    void AddResource(int index, const QString& name, qint64 managerId, qint64 recorder) {
        Exec("INSERT INTO resources (resource_name, checked_in, manager_id) VALUES (:Name, 0, :Manager)",
             {{"Name", name}, {"Manager", managerId}});
        const qint64 id = LastId();
        const QDate today = m_now.date();
        for (int back = Days - 1; back >= 1; --back) {
            const QDate day = today.addDays(-back);
            if (!IsWorkingDay(day)) continue;
            // Each day starts at 08:00. Between(0, 2) allows one to three intervals: the last
            // (booking 0) runs to 18:00, each earlier one lasts 30 to 240 minutes but ends by
            // 17:00, and 60 to 180 minutes lie between them.
            int from = 8 * 60;
            for (int booking = Between(0, 2); booking >= 0 && from < 18 * 60; --booking) {
                const int to = booking == 0 ? 18 * 60 : qMin(17 * 60, from + Between(30, 240));
                // Once from reaches 17:00, an earlier booking would end at or before its start
                // (from 17:10 gives to 17:00), so the day ends without its final interval.
                if (to <= from) break;
                AddInterval("resource_id", id, recorder, At(day, from), At(day, to));
                from = to + Between(60, 180);
            }
        }
        const Standing standing = StandingOfResource(index);
        // Today every resource counts from midnight: open when it is in, closed at its leaving
        // time once that has passed, and absent until then.
        const QDateTime since(today, QTime(0, 0));
        if (standing.in) {
            AddInterval("resource_id", id, recorder, since, QDateTime());
        } else {
            const QDateTime left(today, standing.timeLeft);
            if (left <= m_now) AddInterval("resource_id", id, recorder, since, left);
        }
        WriteBoardRow("resources", id, standing);
    }

    void AddMessages() {
        const struct {
            int to, from;
            const char* subject;
            const char* body;
            int daysAgo;
            bool read;
        } messages[] = {
            {1, 2, "Quarterly figures", "Could you send me the draft before Friday?\nThanks, Ben", 6, true},
            {3, 1, "Boardroom", "I have booked the boardroom for Tuesday morning.", 4, true},
            {5, 9, "Client call", "Mr Albers called, please ring him back.", 1, false},
            {2, 12, "Van keys", "The keys for the pool car are at reception.", 2, true},
            {7, 4, "Training", "Reminder: first-aid training on Thursday at 14:00.", 0, false},
            {1, 15, "Leave request", "I would like to take the 3rd and 4th off.\nOlivia", 0, false},
        };
        // To and From are used as employee ids. TimeSent goes back daysAgo days and a further 10
        // minutes to 2 hours, so even today's messages lie in the past.
        for (const auto& m : messages) {
            Exec(
                "INSERT INTO messages (employee_to_id, employee_from_id, subject, message, time_sent, message_read) "
                "VALUES (:To, :From, :Subject, :Message, :TimeSent, :Read)",
                {{"To", m.to},
                 {"From", m.from},
                 {"Subject", QString::fromUtf8(m.subject)},
                 {"Message", QString::fromUtf8(m.body)},
                 {"TimeSent", m_now.addDays(-m.daysAgo).addSecs(-Between(600, 7200))},
                 {"Read", m.read ? 1 : 0}});
        }
    }

    TStore& m_store;
    // One query serves every statement; Exec resets its text before binding.
    TQuery m_query;
    // One fixed moment for the whole run, so today's rows and the history agree on what today is.
    QDateTime m_now;
    QRandomGenerator m_random;
};

}  // namespace

void CreateDemoDatabase(const QString& Path, const QDateTime& Now) {
    // CreateDatabaseFile makes the file with the schema; the open below has no create flag, so it
    // needs that file.
    CreateDatabaseFile(Path);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(Path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // A failed open can still leave a handle, and it has to be closed.
        sqlite3_close(db);
        throw FileError(QStringLiteral("Could not open ") + Path);
    }
    try {
        TStore store;
        store.Attach(db);
        DemoWriter writer(store, Now);
        store.RunWrite([&] { writer.WriteAll(); });
        store.Detach();
    } catch (...) {
        sqlite3_close(db);
        QFile::remove(Path);
        throw;
    }
    // The handle was opened here, so it is closed here, after the store has detached from it.
    sqlite3_close(db);
}
