/*
 * Runs shipped report templates against a demo database created for a fixed clock time. The UK
 * English locale and a day/month/year short date format make the texts come out the same on any
 * machine. SetUp builds the database in a temporary folder, connects the data module and creates
 * the report binding. run then builds the filter, initialises, prepares, exports the PDF, finishes
 * the run and returns the PDF's text.
 */
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <memory>

#include "../data/DataFixture.h"
#include "ReportsFixture.h"
#include "data/DemoData.h"
#include "reports/ReportBinding.h"
#include "settings/Config.h"

// The shipped report templates over the demo database of a fixed day, run through the real binding.
class DemoReportsTest : public testing::Test {
protected:
    static QString shippedReports() { return QStringLiteral(PRESENZO_SOURCE_DIR "/resources/data/Reports/"); }

    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        TConfig::SetShortDateFormat("dd/MM/yyyy");
        // The demo data is generated relative to this clock value.
        services.clock().now = QDateTime(QDate(2026, 3, 11), QTime(10, 30));  // a Wednesday
        ASSERT_TRUE(m_folder.isValid());
        CreateDemoDatabase(databasePath(), services.clock().now);
        config = std::make_unique<TConfig>();
        config->DataPath = m_folder.path() + "/";
        config->ConnectionString = ConnectionStringFor(databasePath());
        dm = std::make_unique<TDM>(*config);
        ASSERT_TRUE(dm->ConnectToDB()) << dm->ErrorMsg.toStdString();
        binding = std::make_unique<TReportBinding>(*dm);
    }
    void TearDown() override {
        // Objects are released in reverse order of creation, and the default locale is reset so
        // later tests do not inherit it.
        binding.reset();
        dm.reset();
        QLocale::setDefault(QLocale::c());
    }

    QString databasePath() const { return m_folder.path() + "/presenzo.mdb"; }

    // Prepares a shipped template with the window's choices, writes its PDF and returns the PDF's
    // text. With PRESENZO_KEEP_REPORTS set to a folder, the PDF is kept there too.
    QString run(const QString& name, const QDate& from, const QDate& to, const QList<TFilterEntry>& selected = {},
                const QString& sort = {}) {
        const QString file = shippedReports() + name;
        const QString filter = binding->BuildReportFilter(file, from, to, selected);
        binding->InitializeReport(file, filter, sort);
        // This is EXPECT, not ASSERT, so a failed prepare still exports and FinishRun still runs.
        EXPECT_TRUE(binding->frxReport1.prepare());
        const QString pdf = m_folder.path() + "/" + QFileInfo(name).completeBaseName() + ".pdf";
        reportengine::exportPdf(binding->frxReport1.prepared(), pdf);
        binding->FinishRun();
        const QString keep = qEnvironmentVariable("PRESENZO_KEEP_REPORTS");
        if (!keep.isEmpty()) {
            // The old copy is removed first because QFile::copy does not overwrite an existing
            // file.
            QFile::remove(keep + "/" + QFileInfo(pdf).fileName());
            QFile::copy(pdf, keep + "/" + QFileInfo(pdf).fileName());
        }
        return PdfText(pdf);
    }

    qint64 employeeId(const QString& name) {
        return value("SELECT id FROM employees WHERE employee_name='" + name + "'").toLongLong();
    }
    QVariant value(const QString& sql) {
        TQuery& q = dm->qry1;
        q.SetSQL(sql);
        q.Open();
        // With no row the result is an invalid QVariant; the shared query is closed either way.
        const QVariant result = q.Eof() ? QVariant() : q.Value(0);
        q.Close();
        return result;
    }

    ScopedServices services;
    ScopedPrompts scripted;
    std::unique_ptr<TConfig> config;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TReportBinding> binding;

private:
    QTemporaryDir m_folder;
};
