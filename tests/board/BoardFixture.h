/*
 * Gives each board test a real TForm1 and TDM on a fresh database file in a per-test data folder,
 * with shared settings written before connecting. Tests seed rows straight into the file with sql,
 * addEmployee and addResource, then call start() to build the window and connect. They drive the
 * board through board(), rowOf() and click(), and read the file back with stored() and count().
 * TearDown detaches the data module from the form before destroying either, then restores the C
 * locale that SetUp replaced.
 */
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QVariant>
#include <memory>

#include "OtherWorkstation.h"
#include "ScriptedPrompts.h"
#include "TestFiles.h"
#include "TestServices.h"
#include "app/fMain.h"
#include "board/BoardModel.h"
#include "board/ui/BoardPage.h"
#include "board/ui/BoardView.h"
#include "board/ui/ConnectionBar.h"
#include "data/DayCount.h"
#include "data/Schema.h"
#include "data/fDM.h"
#include "settings/IniFile.h"
#include "widgets/Ribbon.h"

// A real main window and data module on a database of the test's own, with the shared settings
// the test writes before connecting. Rows are added straight into the file before start().
class BoardFixture : public ::testing::Test {
protected:
    ScopedServices services;
    ScopedPrompts prompts;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<TDM> dm;

    // The database file and the shared Presenzo.ini both live in this folder. The trailing slash
    // lets callers append a file name directly.
    QString dataFolder() { return services.system().app + "/"; }
    QString dbPath() { return dataFolder() + "presenzo.mdb"; }

    void SetUp() override {
        // A fixed default locale keeps locale-dependent date and time text the same on every
        // machine the tests run on.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        // Every test starts with a valid database file. Tests that want a missing or broken file
        // remove or overwrite it after this.
        CreateDatabaseFile(dbPath());
        shared({{"Options", "Security", "0"},
                {"Scheduler", "StartTime", "08:00:00"},
                {"Scheduler", "EndTime", "17:00:00"},
                {"Scheduler", "Interval", "60"}});
    }

    void TearDown() override {
        // The form is detached first, so it never holds a pointer to the data module while that
        // module is being destroyed. The form itself goes last.
        if (form) form->setDataModule(nullptr);
        dm.reset();
        form.reset();
        QLocale::setDefault(QLocale::c());
    }

    void shared(const QList<IniValue>& values) { writeIni(dataFolder() + "Presenzo.ini", values); }

    // Runs a statement as another workstation would; returns the id of the row it inserted.
    qint64 sql(const QString& statement, const QVariantList& values = {}) {
        // Each call opens a RawDb of its own on the file instead of going through the test's data
        // module.
        return RawDb(dbPath()).exec(statement, values);
    }

    qint64 addEmployee(const QString& name, bool in, QTime timeBack = {}, QDate dateBack = {}, QTime timeLeft = {},
                       const QString& comment = {}) {
        // Times and dates are stored as day numbers. An invalid time is written as 0.0 and an
        // invalid date as NoDateDays(), so addEmployee("Anna", true) gives an In row with no
        // times, no date and no comment.
        return sql(
            "INSERT INTO employees (employee_name,checked_in,time_back,date_back,time_left,comment) "
            "VALUES (?,?,?,?,?,?)",
            {name, in ? 1 : 0, timeBack.isValid() ? TimeToDays(timeBack) : 0.0,
             dateBack.isValid() ? DateToDays(dateBack) : NoDateDays(), timeLeft.isValid() ? TimeToDays(timeLeft) : 0.0,
             comment});
    }

    qint64 addResource(const QString& name, bool in) {
        return sql(
            "INSERT INTO resources (resource_name,checked_in,time_back,date_back,time_left,comment) "
            "VALUES (?,?,0,?,0,'')",
            {name, in ? 1 : 0, NoDateDays()});
    }

    void openInterval(qint64 employeeId, const QDateTime& since) {
        sql("INSERT INTO time_audit (employee_id,time_in) VALUES (?,?)", {employeeId, DateTimeToDays(since)});
    }

    qint64 count(const QString& statement) { return RawDb(dbPath()).value(statement).toLongLong(); }

    struct Stored {
        // A checkedIn of -1 marks a Stored that was not read from a row, which is what stored()
        // returns after a failed lookup.
        int checkedIn = -1;
        QTime timeBack;
        // The date is kept as its raw day number, so a test can compare it with DateToDays or
        // NoDateDays() exactly.
        double dateBack = 0;
        QTime timeLeft;
        QString comment;
        bool operator==(const Stored&) const = default;
    };

    Stored stored(qint64 id, const QString& table = "employees") {
        const QVariantList row = RawDb(dbPath()).row(
            QString("SELECT checked_in,time_back,date_back,time_left,comment FROM %1 WHERE id=?").arg(table), {id});
        // A missing id fails the current test here and then yields an empty Stored rather than
        // reading past the row.
        EXPECT_EQ(row.size(), 5) << "no row " << id;
        if (row.size() != 5) return {};
        return {row[0].toInt(), DaysToTime(row[1].toDouble()), row[2].toDouble(), DaysToTime(row[3].toDouble()),
                row[4].toString()};
    }

    // Creates the main window and the data module and connects, as start-up does.
    void start() {
        form = std::make_unique<TForm1>();
        dm = std::make_unique<TDM>(form->Config());
        form->setDataModule(dm.get());
        // A failed connection still leaves a window. The form shows its connection bar, and the
        // window is shown and exposed as usual.
        if (!dm->ConnectToDB()) form->showConnectionFailure();
        // A fixed size makes the cell geometry that click() relies on the same on every run.
        form->resize(1200, 600);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    BoardModel& board() { return *form->board; }

    // Returns the first row with that name, or -1 when none has it.
    int rowOf(const QString& name) {
        for (int r = 0; r < board().rowCount(); ++r)
            if (board().row(r).Name == name) return r;
        return -1;
    }

    // The view scrolls first because visualRect of a row outside the viewport cannot be clicked.
    // The click lands on the cell centre in viewport coordinates.
    void click(int r, int col) {
        const QModelIndex index = board().index(r, col);
        form->grdBoard->scrollTo(index);
        QTest::mouseClick(form->grdBoard->viewport(), Qt::LeftButton, {}, form->grdBoard->visualRect(index).center());
    }
};
