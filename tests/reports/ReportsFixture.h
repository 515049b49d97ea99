#pragma once

#include <QLocale>
#include <QStringList>
#include <memory>

#include "../data/DataFixture.h"
#include "TemplateWriter.h"
#include "reportengine/Exporters.h"
#include "reports/ReportBinding.h"
#include "settings/Config.h"

// A database of the test's own with a report binding on its data module; templates are written
// into the data folder. Dates and numbers are written the British way unless a test says otherwise.
class ReportsTest : public DataTest {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        TConfig::SetShortDateFormat("dd/MM/yyyy");
        DataTest::SetUp();
        binding = std::make_unique<TReportBinding>(*dm);
    }
    void TearDown() override {
        binding.reset();
        DataTest::TearDown();
        QLocale::setDefault(QLocale::c());
    }

    QString writeTemplate(const QString& name, const TemplateSpec& shape) {
        const QString path = dataFolder() + name;
        WriteTemplate(path, shape);
        return path;
    }

    // The data-band rows of the last prepared report, one "a;b;c" text per row.
    QStringList preparedRows() {
        QStringList rows = reportengine::csvText(binding->frxReport1.prepared()).split("\r\n");
        rows.removeAll(QString());
        return rows;
    }

    QStringList runRows(const QString& file, const QString& filter = {}, const QString& sort = {}) {
        binding->InitializeReport(file, filter, sort);
        EXPECT_TRUE(binding->frxReport1.prepare());
        const QStringList rows = preparedRows();
        binding->FinishRun();
        return rows;
    }

    std::unique_ptr<TReportBinding> binding;
};

#include <QProcess>

// The text of a PDF file as pdftotext reads it, laid out as on the page.
inline QString PdfText(const QString& path) {
    QProcess pdftotext;
    pdftotext.start("pdftotext", {"-layout", path, "-"});
    if (!pdftotext.waitForFinished(30000)) return QStringLiteral("<pdftotext did not finish>");
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}
