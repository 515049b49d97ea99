/*
 * Turns the board model into a paged report of drawing primitives sized for a given sheet.
 * BoardPrintout measures the free width, layOut scales or widens the columns to it, and
 * PageBuilder walks the rows, reading each cell's background, tick state, alignment and text
 * through data() as a view would, filling pages until every row is placed. Titles go on each page
 * as it is finished; page numbers come last, once the count is known. PaperOf turns a printer page
 * layout into the sheet size and margins used here.
 */
#include "board/BoardPrintout.h"

#include <QBrush>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPageLayout>
#include <cmath>

#include "board/BoardModel.h"
#include "reportengine/ReportTemplate.h"
#include "util/ReadableDates.h"

using reportengine::Primitive;

namespace {
// Points are 1/72 inch; at 96 units per inch this factor is 4/3, so a 72-point margin becomes 96
// units.
constexpr double PointsToUnits = reportengine::kUnitsPerInch / 72.0;
constexpr double MinMargin = 10.0 * reportengine::kUnitsPerMm;
constexpr int FontPixels = 13;
constexpr int HeaderHeight = 24;
constexpr int MinRowHeight = 20;
constexpr int PinSize = 18;
constexpr int EmptyBoxSize = 14;
constexpr int DefaultColumnWidth = 32;
constexpr double TitleHeight = 52;
const QColor BoxColour(0x9a, 0xa8, 0xba);

QFont printFont(const QString& family, double scale) {
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    // The size follows the table's scale but never drops below 6: at scale 0.4, 13 × 0.4 = 5.2
    // rounds to 5 and is raised to 6.
    font.setPixelSize(qMax(6, int(std::lround(FontPixels * scale))));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Sizes of one laid-out table, already scaled to the paper.
struct Geometry {
    double scale = 1.0;
    QList<double> columnLeft;  // from the table's left edge
    QList<double> columnWidth;
    double headerHeight = HeaderHeight;
    double rowHeight = MinRowHeight;
    double width = 0;
};

Geometry layOut(const BoardModel& board, const BoardPrintGrid& grid, double roomWidth) {
    Geometry g;
    double total = 0;
    QList<int> widths;
    for (int col = 0; col < board.columnCount(); ++col) {
        // Columns beyond the widths given take 32 pixels, and negative widths count as 0.
        const int width = col < grid.columnWidths.size() ? grid.columnWidths[col] : DefaultColumnWidth;
        widths << qMax(0, width);
        total += widths.last();
    }
    // Only a table wider than the room is scaled, every column by the same factor: 1400 pixels of
    // columns in 700 of room gives 0.5.
    g.scale = total > roomWidth && total > 0 ? roomWidth / total : 1.0;
    // A narrower table keeps scale 1 and its last column takes the slack, rounded down: 650 in
    // 700.4 widens it by 50.
    if (!widths.isEmpty() && total < roomWidth) widths.last() += int(std::floor(roomWidth - total));
    double left = 0;
    for (int width : widths) {
        g.columnLeft << left;
        g.columnWidth << width * g.scale;
        left += width * g.scale;
    }
    g.width = left;
    g.headerHeight = HeaderHeight * g.scale;
    // Rows are at least 20 pixels high before scaling.
    g.rowHeight = qMax(grid.rowHeight, MinRowHeight) * g.scale;
    return g;
}

Primitive textCell(const QRectF& rect, const QString& text, const QFont& font, Qt::Alignment alignment, double scale) {
    Primitive p;
    p.kind = Primitive::Kind::Text;
    p.rect = rect;
    p.font = font;
    p.text = text;
    const QFontMetricsF metrics(font);
    const double gap = 3 * scale;
    // The text is cut with an ellipsis to fit between a scaled 3-pixel gap on each side; when
    // nothing fits, the primitive is returned with no placed line.
    const QString shown = metrics.elidedText(text, Qt::ElideRight, qMax(0.0, rect.width() - 2 * gap));
    if (shown.isEmpty()) return p;
    const double advance = metrics.horizontalAdvance(shown);
    double x = rect.left() + gap;
    // hAlign codes used here: 0 left, 1 right, 2 centred; x is where the shown text starts in each
    // case.
    p.hAlign = 0;
    if (alignment & Qt::AlignHCenter) {
        x = rect.center().x() - advance / 2;
        p.hAlign = 2;
    } else if (alignment & Qt::AlignRight) {
        x = rect.right() - gap - advance;
        p.hAlign = 1;
    }
    // Centres the line's height in the cell, then drops to the baseline: a 20-high cell with
    // 15-high metrics and ascent 12 puts it 14.5 below the top.
    const double baseline = rect.top() + (rect.height() - metrics.height()) / 2 + metrics.ascent();
    p.lines.push_back({shown, QPointF(x, baseline)});
    return p;
}

Primitive filledRect(const QRectF& rect, const QColor& fill) {
    Primitive p;
    p.kind = Primitive::Kind::Rect;
    p.rect = rect;
    p.fill = fill;
    p.strokeWidth = 0;
    return p;
}

void addTickBox(std::vector<Primitive>& out, const QRectF& cell, bool ticked, const QImage& pin, double scale) {
    Primitive p;
    // Ticked: the pin picture, 18 pixels scaled and centred. Unticked: a 14-pixel rounded box in
    // BoxColour, its stroke and corner radius scaled alike.
    if (ticked) {
        p.kind = Primitive::Kind::Image;
        const double size = PinSize * scale;
        p.rect = QRectF(cell.center().x() - size / 2, cell.center().y() - size / 2, size, size);
        p.image.edit() = pin;
    } else {
        p.kind = Primitive::Kind::RoundRect;
        const double size = EmptyBoxSize * scale;
        p.rect = QRectF(cell.center().x() - size / 2, cell.center().y() - size / 2, size, size);
        p.stroke = BoxColour;
        p.strokeWidth = scale;
        p.radius = 3 * scale;
    }
    out.push_back(std::move(p));
}

class PageBuilder {
public:
    // Holds references to the board, geometry and paper, which must outlive the builder; data and
    // header fonts are sized at the table's scale.
    PageBuilder(const BoardModel& board, const Geometry& geometry, const BoardPaper& paper, const QImage& pin)
        : m_board(board),
          m_g(geometry),
          m_paper(paper),
          m_dataFont(printFont(QStringLiteral("Arial"), geometry.scale)),
          m_headerFont(printFont(QStringLiteral("MS Sans Serif"), geometry.scale)),
          m_pin(pin) {}

    reportengine::PreparedReport build(const BoardPrintGrid& grid) {
        reportengine::PreparedReport report;
        report.title = QStringLiteral("Presenzo");
        // Page height less both margins and TitleHeight.
        const double room = m_paper.size.height() - m_paper.margins.top() - m_paper.margins.bottom() - TitleHeight;
        int r = 0;
        // A do-while, so a board with no rows still gives one page with header, frame and title.
        do {
            reportengine::PreparedPage page;
            page.size = m_paper.size;
            double y = m_paper.margins.top() + TitleHeight;
            if (report.pages.empty()) {
                addHeader(page, y);
                y += m_g.headerHeight;
            }
            // Every page takes at least one row, however small the paper.
            for (bool first = true;
                 r < m_board.rowCount() && (first || y + m_g.rowHeight <= m_paper.margins.top() + room + 0.01);
                 first = false) {
                // Rows stop once the next one's bottom would pass margins.top + room; 0.01 absorbs
                // rounding. With top margin 38, room 995 and 24-high rows from y = 90, 39 rows fit
                // on a page without the header (90 + 39 × 24 = 1026 ≤ 1033).
                addRow(page, r++, y);
                y += m_g.rowHeight;
            }
            // The frame runs from below the title to the last row placed, so on the first page it
            // encloses the header.
            addFrame(page, y);
            addTitle(page, grid);
            report.pages.push_back(std::move(page));
        } while (r < m_board.rowCount());
        // Page numbers need the final count, so they are added after every page exists.
        addPageNumbers(report);
        return report;
    }

private:
    QRectF cellRect(int col, double y, double height) const {
        return QRectF(m_paper.margins.left() + m_g.columnLeft[col], y, m_g.columnWidth[col], height);
    }

    void addHeader(reportengine::PreparedPage& page, double y) {
        for (int col = 0; col < m_board.columnCount(); ++col) {
            const QString text = m_board.headerData(col, Qt::Horizontal).toString();
            page.primitives.push_back(
                textCell(cellRect(col, y, m_g.headerHeight), text, m_headerFont, Qt::AlignCenter, m_g.scale));
        }
    }

    void addRow(reportengine::PreparedPage& page, int r, double y) {
        // Where this row's primitives start, so the band can name their range.
        const int first = int(page.primitives.size());
        for (int col = 0; col < m_board.columnCount(); ++col) {
            const QModelIndex index = m_board.index(r, col);
            const QRectF cell = cellRect(col, y, m_g.rowHeight);
            // The fill is pushed before the cell's content, so it comes earlier in the list.
            if (const QVariant brush = m_board.data(index, Qt::BackgroundRole); brush.isValid())
                page.primitives.push_back(filledRect(cell, brush.value<QBrush>().color()));
            if (const QVariant tick = m_board.data(index, Qt::CheckStateRole); tick.isValid()) {
                addTickBox(page.primitives, cell, tick.value<Qt::CheckState>() == Qt::Checked, m_pin, m_g.scale);
                continue;
            }
            const auto alignment = Qt::Alignment(m_board.data(index, Qt::TextAlignmentRole).toInt());
            page.primitives.push_back(
                textCell(cell, m_board.data(index, Qt::DisplayRole).toString(), m_dataFont, alignment, m_g.scale));
        }
        // The band records the row: its first primitive, how many follow, and its top and height.
        reportengine::PlacedBand band;
        band.bandName = QStringLiteral("Row");
        band.dataRow = true;
        band.firstPrimitive = first;
        band.primitiveCount = int(page.primitives.size()) - first;
        band.top = y;
        band.height = m_g.rowHeight;
        page.bands.push_back(band);
    }

    // Title and page number on the first line, the data folder and the printing time below.
    void addTitle(reportengine::PreparedPage& page, const BoardPrintGrid& grid) {
        const double left = m_paper.margins.left();
        const double top = m_paper.margins.top();
        const double width = m_g.width;
        // Title and detail use scale 1, keeping their size however far the table is scaled.
        QFont title = printFont(QStringLiteral("Arial"), 1.0);
        title.setPixelSize(18);
        title.setBold(true);
        const QFont small = printFont(QStringLiteral("Arial"), 1.0);
        page.primitives.push_back(
            textCell(QRectF(left, top, width, 24), BoardPrintoutTitle(), title, Qt::AlignLeft, 1.0));
        QString detail = grid.folderName;
        // The separator stands only between two parts: with no folder name the detail is just the
        // printing time, and with no valid time just the folder.
        if (grid.printed.isValid())
            detail += (detail.isEmpty() ? QString() : QStringLiteral(" · ")) +
                      QCoreApplication::translate("BoardPrintout", "printed %1").arg(ReadableDateTime(grid.printed));
        page.primitives.push_back(textCell(QRectF(left, top + 24, width, 18), detail, small, Qt::AlignLeft, 1.0));
    }

    void addPageNumbers(reportengine::PreparedReport& report) {
        const double left = m_paper.margins.left();
        const double width = m_g.width;
        const QFont small = printFont(QStringLiteral("Arial"), 1.0);
        const int count = int(report.pages.size());
        // Placed on the title's line, right-aligned across the table's width.
        for (int i = 0; i < count; ++i)
            report.pages[size_t(i)].primitives.push_back(
                textCell(QRectF(left, m_paper.margins.top(), width, 24),
                         QCoreApplication::translate("BoardPrintout", "Page %1 of %2").arg(i + 1).arg(count), small,
                         Qt::AlignRight, 1.0));
    }

    void addFrame(reportengine::PreparedPage& page, double bottom) {
        Primitive frame;
        frame.kind = Primitive::Kind::Rect;
        const double top = m_paper.margins.top() + TitleHeight;
        frame.rect = QRectF(m_paper.margins.left(), top, m_g.width, bottom - top);
        frame.strokeWidth = qMax(0.5, m_g.scale);
        page.primitives.push_back(std::move(frame));
    }

    const BoardModel& m_board;
    const Geometry& m_g;
    const BoardPaper& m_paper;
    QFont m_dataFont;
    QFont m_headerFont;
    QImage m_pin;
};
}  // namespace

BoardPaper PaperOf(const QPageLayout& layout) {
    const QRectF full = layout.fullRect(QPageLayout::Point);
    const QMarginsF margins = layout.margins(QPageLayout::Point);
    // Each margin is converted and raised to at least 10 mm; at 96 units per inch that is about
    // 37.8 units, which a 0-point printer margin becomes.
    auto atLeast = [](double points) { return qMax(points * PointsToUnits, MinMargin); };
    return {full.size() * PointsToUnits, QMarginsF(atLeast(margins.left()), atLeast(margins.top()),
                                                   atLeast(margins.right()), atLeast(margins.bottom()))};
}

reportengine::PreparedReport BoardPrintout(const BoardModel& board, const BoardPrintGrid& grid,
                                           const BoardPaper& paper) {
    // The width between the side margins that layOut fits the columns to.
    const double roomWidth = paper.size.width() - paper.margins.left() - paper.margins.right();
    const Geometry geometry = layOut(board, grid, roomWidth);
    return PageBuilder(board, geometry, paper, grid.pin).build(grid);
}

// Also used by addTitle for the first line of every page.
QString BoardPrintoutTitle() { return QCoreApplication::translate("BoardPrintout", "Presenzo — who is in"); }
