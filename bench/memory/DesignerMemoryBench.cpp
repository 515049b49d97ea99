// BM_DesignerArrowMoves10k: a template of 10,000 texts open in the designer's page, all of them
// selected and moved by 100 arrow-key presses, each an undoable step. Counters: StartRSS_MB before
// the template is read, LoadedPeak_MB once it is read and drawn, PeakAfterMoves_MB after the moves
// (the whole process, undo history included), UndoSteps kept.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QTemporaryDir>

#include "PeakMemory.h"
#include "reportengine/designer/DesignDocument.h"
#include "reports/ui/DesignerPageView.h"

using namespace reportengine::designer;

namespace {
// Bands × TextsPerBand = 20 × 500 = 10,000 texts, reported as Objects; Moves counts the key
// presses, half Down and half Right.
constexpr int Bands = 20;
constexpr int TextsPerBand = 500;
constexpr int Moves = 100;

// 20 bands of 500 texts each, 25 to a row.
QByteArray TenThousandTexts() {
    // The header is written once, each band and its texts follow in the loop, and the closing tags
    // come after it.
    QByteArray xml = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.9" ScriptLanguage="PascalScript">
<TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10">
)";
    // n runs across all bands, so the names go from Memo1 to Memo10000 with no repeat.
    int n = 0;
    for (int b = 0; b < Bands; ++b) {
        // Band b starts at Top = b × 520 and is 500 high, so the 3rd band (b = 2) starts at 1040,
        // with 20 between bands.
        xml += QStringLiteral(R"(<TfrxMasterData Name="MasterData%1" Left="0" Top="%2" Width="718" Height="500">)")
                   .arg(b + 1)
                   .arg(b * 520)
                   .toUtf8();
        // Left = i % 25 × 28 and Top = i / 25 × 24: i = 26 gives 28, 24, and the last, i = 499,
        // gives 672, 456, so it ends at 696 by 476, inside the band's 718 by 500.
        for (int i = 0; i < TextsPerBand; ++i, ++n)
            xml += QStringLiteral(R"(<TfrxMemoView Name="Memo%1" Left="%2" Top="%3" Width="24" Height="20" )"
                                  R"(Font.Name="Arial" Font.Height="-13" Text="[Line#] %1"/>)")
                       .arg(n + 1)
                       .arg(i % 25 * 28)
                       .arg(i / 25 * 24)
                       .toUtf8();
        xml += "</TfrxMasterData>\n";
    }
    xml += "</TfrxReportPage>\n</TfrxReport>\n";
    return xml;
}

void BM_DesignerArrowMoves10k(benchmark::State& state) {
    // The template is written once, before the timed loop, so the loop only reads it.
    QTemporaryDir folder;
    const QString path = folder.filePath("Large.fr3");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(TenThousandTexts());
    file.close();
    // These hold the last iteration's values, which are the only ones, since the benchmark runs a
    // single iteration.
    double start = 0, loaded = 0, moved = 0;
    int steps = 0;
    for (auto _ : state) {
        // Resetting before the first reading makes VmHWM count from here instead of from process
        // start; PeakWasReset is 0 when clear_refs could not be written.
        const bool reset = ResetPeak();
        start = StatusMegabytes("VmRSS");
        DesignDocument doc;
        doc.load(path);
        DesignerPageView view(doc);
        QImage canvas(view.size(), QImage::Format_ARGB32_Premultiplied);
        // Rendering the whole view into an image makes it draw, so the loaded peak includes
        // drawing as well as reading.
        view.render(&canvas);
        doc.selectAll();
        loaded = StatusMegabytes("VmHWM");
        for (int i = 0; i < Moves; ++i) {
            // Odd i presses Right and even i presses Down, 50 of each; sendEvent delivers each
            // press before the next is sent.
            QKeyEvent press(QEvent::KeyPress, i % 2 ? Qt::Key_Right : Qt::Key_Down, Qt::NoModifier);
            QApplication::sendEvent(&view, &press);
        }
        // Work posted during the presses runs before the peak is read.
        QApplication::processEvents();
        moved = StatusMegabytes("VmHWM");
        steps = doc.undoStack().count();
        state.counters["PeakWasReset"] = reset ? 1 : 0;
    }
    state.counters["Objects"] = Bands * TextsPerBand;
    state.counters["StartRSS_MB"] = start;
    state.counters["LoadedPeak_MB"] = loaded;
    state.counters["PeakAfterMoves_MB"] = moved;
    state.counters["UndoSteps"] = steps;
}
// One iteration, reported in milliseconds.
BENCHMARK(BM_DesignerArrowMoves10k)->Iterations(1)->Unit(benchmark::kMillisecond);
}  // namespace
