#include <benchmark/benchmark.h>

#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include "reportengine/designer/DesignDocument.h"
#include "reports/ui/DesignerPageView.h"

using namespace reportengine;
using namespace reportengine::designer;

namespace {

QString largestShippedTemplate() {
    QString largest;
    qint64 size = -1;
    QDirIterator it(QStringLiteral(PRESENZO_SOURCE_DIR "/resources/data/Reports"), {"*.fr3"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.size() > size) {
            size = info.size();
            largest = info.filePath();
        }
    }
    return largest;
}

// The page view drawn once, as the screen would show it at 100%.
void draw(DesignerPageView& view, QImage& canvas) {
    if (canvas.size() != view.size()) canvas = QImage(view.size(), QImage::Format_ARGB32_Premultiplied);
    view.render(&canvas);
}

// Opening the largest shipped template in the designer: reading it into the design model and the
// first drawing of its page.
void BM_DesignerLoadLargestTemplate(benchmark::State& state) {
    const QString path = largestShippedTemplate();
    DesignDocument doc;
    DesignerPageView view(doc);
    QImage canvas;
    for (auto _ : state) {
        forgetPlacedTexts();  // as when the designer opens: no text has been laid out yet
        doc.load(path);
        draw(view, canvas);
    }
    state.SetLabel(QFileInfo(path).fileName().toStdString());
}
BENCHMARK(BM_DesignerLoadLargestTemplate)->Unit(benchmark::kMillisecond);

// Dropping a dragged object in the largest shipped template: the move as one undoable change and
// the page drawn again.
void BM_DesignerRedrawAfterMove(benchmark::State& state) {
    DesignDocument doc;
    doc.load(largestShippedTemplate());
    DesignerPageView view(doc);
    QImage canvas;
    draw(view, canvas);
    QString name;
    for (const Band& b : doc.page().bands)
        if (b.kind == BandKind::MasterData && !b.objects.empty()) name = b.objects.front().name;
    doc.select({name});
    double step = 4;
    for (auto _ : state) {
        doc.moveSelection(step, 0);
        draw(view, canvas);
        step = -step;
    }
    state.SetLabel(name.toStdString());
}
BENCHMARK(BM_DesignerRedrawAfterMove)->Unit(benchmark::kMillisecond);

// A template much larger than any shipped one: ten bands of thirty texts each.
QByteArray largeTemplate() {
    QString bands;
    for (int b = 0; b < 10; ++b) {
        QString memos;
        for (int m = 0; m < 30; ++m)
            memos += QStringLiteral(R"(<TfrxMemoView Name="M%1_%2" Left="%3" Top="%4" Width="70" Height="18" )"
                                    R"(Frame.Typ="15" Text="[frxDBDataset1.&quot;field%2&quot;] and some words"/>)")
                         .arg(b)
                         .arg(m)
                         .arg((m % 10) * 71)
                         .arg((m / 10) * 20);
        bands +=
            QStringLiteral(
                R"(<TfrxMasterData Name="MasterData%1" Top="%2" Height="60" DataSetName="frxDBDataset1">%3</TfrxMasterData>)")
                .arg(b + 1)
                .arg(20 + b * 80)
                .arg(memos);
    }
    return QStringLiteral(
               R"(<?xml version="1.0" encoding="utf-8"?><TfrxReport><TfrxReportPage Name="Page1">%1</TfrxReportPage></TfrxReport>)")
        .arg(bands)
        .toUtf8();
}

// The same move and redraw in a template of 300 texts.
void BM_DesignerRedrawAfterMoveLarge(benchmark::State& state) {
    DesignDocument doc;
    doc.loadTemplate(ReportTemplate::fromXml(largeTemplate()), QString());
    DesignerPageView view(doc);
    QImage canvas;
    draw(view, canvas);
    doc.select({QStringLiteral("M5_15")});
    double step = 4;
    for (auto _ : state) {
        doc.moveSelection(step, 0);
        draw(view, canvas);
        step = -step;
    }
}
BENCHMARK(BM_DesignerRedrawAfterMoveLarge)->Unit(benchmark::kMillisecond);

}  // namespace
