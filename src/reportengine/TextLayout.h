#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QRectF>
#include <memory>
#include <vector>

#include "reportengine/PreparedReport.h"
#include "reportengine/ReportTemplate.h"

namespace reportengine {

// Breaks texts into lines and places them in their boxes. Fonts are sized in pixels of the 96-dpi
// unit and laid out without hinting, so a page measures the same on screen, paper and PDF.
class TextLayout {
public:
    struct Box {
        QRectF rect;
        HAlign hAlign = HAlign::Left;
        VAlign vAlign = VAlign::Top;
        bool wordWrap = true;
        double gapX = 2.0;
        double gapY = 1.0;
        double lineSpacing = 2.0;
    };

    QStringList breakLines(const QString& text, const QFont& font, double width, bool wordWrap);
    // The height the text needs in a box of that width, gaps included.
    double neededHeight(const QStringList& lines, const QFont& font, const Box& box);
    // Places the lines; lines that do not fit the box are dropped unless `keepAll`.
    TextLines place(const QStringList& lines, const QFont& font, const Box& box, bool keepAll);
    double lineHeight(const QFont& font, double lineSpacing);
    double ascent(const QFont& font);

private:
    // A font's metrics and the widths of the short texts measured in it: a report repeats the same
    // dates, times and figures on every page, and shaping a text again costs far more than a look-up.
    struct Measure {
        explicit Measure(const QFont& font) : fm(font) {}
        double advance(const QString& text);
        QFontMetricsF fm;
        QHash<QString, double> widths;
    };
    Measure& metrics(const QFont& font);
    QHash<QString, std::shared_ptr<Measure>> m_metrics;
    // Texts of one object share its font, so a copy check finds the metrics without building the
    // font's key most of the time.
    std::vector<std::pair<QFont, std::shared_ptr<Measure>>> m_recent;
};

}  // namespace reportengine
