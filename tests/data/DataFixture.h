#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>
#include <ostream>

#include "OtherWorkstation.h"
#include "ScriptedPrompts.h"
#include "TestServices.h"
#include "data/fDM.h"
#include "settings/Config.h"

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

// The connection string the settings build for a data folder.
QString ConnectionStringFor(const QString& databasePath);

// A test with its own folders, clock, prompts, a fresh database file made from the creation script,
// settings pointing at it and a connected data module.
class DataTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString dataFolder() const { return m_folder.path() + "/"; }
    QString databasePath() const { return dataFolder() + "presenzo.mdb"; }

    // Statements through the data module's own connection.
    void exec(const QString& sql);
    QVariant value(const QString& sql);
    qint64 addEmployee(const QString& name);
    qint64 addResource(const QString& name);
    // A time-audit interval of an employee; an invalid `out` leaves it open.
    void addInterval(qint64 employeeId, const QDateTime& in, const QDateTime& out);
    // Day count for a time of the clock's current day.
    double todayAt(int hour, int minute = 0);

    ScopedServices services;
    ScopedPrompts scripted;
    std::unique_ptr<TConfig> config;
    std::unique_ptr<TDM> dm;

private:
    QTemporaryDir m_folder;
};
