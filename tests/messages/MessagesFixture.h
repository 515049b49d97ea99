/*
 * Fixture shared by the message tests. On top of DataTest it adds five employees, turns security
 * on and logs Dora in. It offers count() over the messages table and storeMessage(), which writes
 * a row directly without going through the store under test.
 */
#pragma once

#include <QDateTime>
#include <QTest>

#include "DataFixture.h"
#include "data/DayCount.h"
#include "security/SecurityState.h"

// A data test with five ordinary employees, security on and one of them (Dora) logged in.
class MessagesTest : public DataTest {
protected:
    // Ids of Dora, Eli, Fay, Gus and Hal in that order, so staff[3] is Gus.
    QList<qint64> staff;
    qint64 dora = 0;

    void SetUp() override {
        DataTest::SetUp();
        for (const char* name : {"Dora", "Eli", "Fay", "Gus", "Hal"}) staff << addEmployee(name);
        dora = staff[0];
        config->Security = true;
        LogIn(*config, dora, "Dora", slUser);
    }

    // where is pasted into the SQL as given, so callers double any apostrophes themselves.
    qint64 count(const QString& where = "1=1") {
        return value("SELECT count(*) FROM messages WHERE " + where).toLongLong();
    }

    // A message as another workstation would have stored it.
    qint64 storeMessage(qint64 to, qint64 from, const QString& subject, const QDateTime& sent, bool read = false) {
        TQuery& q = dm->qry1;
        q.SetSQL(
            "INSERT INTO messages (employee_to_id,employee_from_id,subject,message,time_sent,message_read) "
            "VALUES (:To,:From,:Subject,:Text,:Sent,:Read)");
        q.SetParam("To", to);
        q.SetParam("From", from);
        q.SetParam("Subject", subject);
        // The body is always "Text of " followed by the subject, which the tests compare against.
        q.SetParam("Text", "Text of " + subject);
        q.SetDateTimeParam("Sent", sent);
        q.SetParam("Read", read ? 1 : 0);
        q.ExecSQL();
        q.Close();
        // The new row's id is taken as the largest id in the table.
        return value("SELECT max(id) FROM messages").toLongLong();
    }
};
