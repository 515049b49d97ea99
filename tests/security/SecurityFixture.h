/*
 * Extends DataTest so each added employee gets a hashed password and a security level, and points
 * the user settings file into the data folder. Two helpers read results back for checks:
 * passwordWorks runs the same password check the dialogs use, and storedLastLogin reads the
 * remembered name from the settings file.
 */
#pragma once

#include <QApplication>
#include <QTest>

#include "DataFixture.h"
#include "data/DataFns.h"
#include "data/Passwords.h"
#include "settings/IniFile.h"

// A data test whose employees have passwords and levels, and whose user settings file exists.
class SecurityTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        config->UserIniFile = dataFolder() + "User.ini";
    }

    qint64 addEmployee(const QString& name, const QString& password, int level) {
        const qint64 id = DataTest::addEmployee(name);
        TQuery& q = dm->qry1;
        q.SetSQL("UPDATE employees SET password=:Password, security_level=:Level WHERE id=:Id");
        // The database holds only the hash, so tests give plain passwords and the check hashes
        // what is typed.
        q.SetParam("Password", HashPassword(password));
        q.SetParam("Level", level);
        q.SetParam("Id", id);
        q.ExecSQL();
        q.Close();
        return id;
    }

    // Returns an empty string when the settings file has no LastLogin entry.
    QString storedLastLogin() const { return IniFile(config->UserIniFile).readString("Defaults", "LastLogin", ""); }

    bool passwordWorks(const QString& name, const QString& password) {
        SecurityLevels level = slNone;
        bool ok = false;
        // Only the yes-or-no answer is used; the level found is dropped.
        CheckPassword(*dm, name, password, level, ok);
        return ok;
    }
};
