#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

// Another workstation as a real process (tests_data_worker in one of its roles; the test program
// defines DATA_WORKER_PATH) on the test's database file. It stands (holding its lock, its
// connection, its loaded board) from start() until go(), then does its last step and ends.
class Workstation {
public:
    Workstation(const QString& role, const QStringList& arguments) {
        m_process.setProgram(DATA_WORKER_PATH);
        m_process.setArguments(QStringList{role} + arguments);
    }
    ~Workstation() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Starts it and waits until it stands. False (with the reason in the test's output) when it
    // did not get there.
    bool start() {
        m_process.start();
        if (!m_process.waitForStarted(10000)) return false;
        while (!m_output.contains("ready\n")) {
            if (!m_process.waitForReadyRead(30000)) {
                ADD_FAILURE() << "workstation did not stand: " << m_process.readAllStandardError().toStdString();
                return false;
            }
            m_output += m_process.readAllStandardOutput();
        }
        return true;
    }

    // Lets it do its last step; true when it ended without a failure.
    bool go() {
        m_process.write("go\n");
        m_process.closeWriteChannel();
        return finish();
    }

    // Sends the go signal without waiting for the end (to let several go at once).
    void signal() {
        m_process.write("go\n");
        m_process.closeWriteChannel();
    }

    bool finish() {
        if (!m_process.waitForFinished(60000)) return false;
        m_output += m_process.readAllStandardOutput();
        const QByteArray errors = m_process.readAllStandardError();
        EXPECT_EQ(errors.toStdString(), "");
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0 &&
               m_output.contains("done\n");
    }

private:
    QProcess m_process;
    QByteArray m_output;
};
