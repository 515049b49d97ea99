/*
 * Places band outputs on prepared pages and columns, moving on to the next column or page whenever
 * a band would pass the bottom limit. place and endKeep hold back bands that must stay together
 * and then hand them to placeNow, which starts new pages, counts page totals, cuts bands too tall
 * for a page with splitOff and stores the result through append. startPage, startColumn,
 * finishColumn and finishPage set m_y, m_limit and m_bodyTop, print backgrounds, titles, headers,
 * reprinted bands and footers, and reset the page and column aggregates. append records primitives
 * marked pending, and resolvePending fills them in once every page exists and the page count is
 * known.
 */
#include "reportengine/Paginator.h"

#include <algorithm>

#include "reportengine/PaginatorSteps.h"
#include "reportengine/ReportError.h"

namespace reportengine {

using namespace pagination;

// While m_keepDepth is above zero, outputs wait in m_kept, so that endKeep can measure the whole
// group before any of it is placed.
void Paginator::place(BandOutput out) {
    if (m_keepDepth > 0) {
        m_kept.push_back(std::move(out));
        return;
    }
    placeNow(out);
}

void Paginator::endKeep() {
    // Keeps can nest: an inner end only lowers the depth, and only the outermost end releases the
    // group.
    if (--m_keepDepth > 0) return;
    // The group is moved out and m_kept cleared, because a moved-from vector is valid but
    // unspecified; this leaves m_kept empty for the next keep.
    std::vector<BandOutput> kept = std::move(m_kept);
    m_kept.clear();
    double total = 0.0;
    for (const auto& out : kept) total += out.height;
    // A new page is started only when three things hold: the group overflows, something already
    // stands on the body, and the group fits on an empty body. Example: bodyTop 100, limit 1000,
    // m_y 900, total 300 gives 1200 > 1000, 900 > 100 and 300 <= 900, so the group starts the next
    // page. A group taller than 900 stays where it is and is cut by placeNow.
    if (m_y + total > m_limit + kEpsilon && m_y > m_bodyTop + kEpsilon && total <= m_limit - m_bodyTop) {
        // The kept bands start the next page, so their headers must not be printed twice there.
        for (const auto& out : kept) m_suppressReprint.insert(out.band);
        newPage();
        // Suppression covers only the page just started; later columns and pages print their
        // reprinted bands again.
        m_suppressReprint.clear();
    }
    // Each band can still start a page of its own, through startNewPage or by overflowing.
    for (auto& out : kept) placeNow(out);
}

void Paginator::placeNow(BandOutput& out) {
    // Kept as the band's name for the error startPage throws when the page limit is reached.
    m_placing = out.band->name;
    // A page break is honoured only if the body already holds something, so a band at the top of
    // an empty body does not leave a blank page.
    if (out.band->startNewPage && m_y > m_bodyTop + kEpsilon) newPage();
    // An overflowing band moves on unless it already stands at the top of the body; there it stays
    // and the loop below cuts it.
    if (m_y + out.height > m_limit + kEpsilon && m_y > m_bodyTop + kEpsilon) newPage();
    // Page totals count the row on the page where it starts.
    for (const auto& total : out.pageTotals) {
        Aggregate* agg = total.first;
        // namingObject turns any failure of the add into a ReportError that names the aggregate's
        // owner and source.
        namingObject(m_aggregateOwners.value(agg), "total", agg->source(), [&] { agg->add(total.second); });
    }
    // Cleared once added, so each total is counted on this output's first page only and not again
    // for its pieces.
    out.pageTotals.clear();
    // A band taller than the room on a fresh page is cut into pieces, one per page.
    while (m_y + out.height > m_limit + kEpsilon && m_limit - m_y > 1.0) {
        // splitOff takes the cut-off part out of out, lowers out.height by the room and moves what
        // is left up to its new top.
        BandOutput piece = splitOff(out, m_limit - m_y);
        append(piece, m_y, columnOffset());
        // Each later piece is marked continued; splitOff copies the flag into the next piece.
        out.continued = true;
        newPage();
    }
    append(out, m_y, columnOffset());
    // m_y advances past the last piece only, because each page break resets m_y.
    m_y += out.height;
}

// The top `room` units of the band become a piece. Primitives wholly above the cut go into the
// piece. Primitives starting below the cut, and ellipses, images, rounded rectangles and formatted
// texts, move whole into the remainder. Any other primitive is split at the cut.
Paginator::BandOutput Paginator::splitOff(BandOutput& out, double room) {
    BandOutput piece;
    piece.band = out.band;
    piece.height = room;
    piece.continued = out.continued;
    std::vector<Primitive> rest;
    for (auto& p : out.prims) {
        // Top and bottom are ordered with min and max because a rectangle can have a negative
        // height.
        const double top = std::min(p.rect.top(), p.rect.bottom());
        const double bottom = std::max(p.rect.top(), p.rect.bottom());
        if (bottom <= room + kEpsilon) {
            piece.prims.push_back(std::move(p));
        } else if (top >= room - kEpsilon || p.kind == Primitive::Kind::Ellipse || p.kind == Primitive::Kind::Image ||
                   p.kind == Primitive::Kind::RoundRect || !p.tagged->text.isEmpty()) {
            rest.push_back(std::move(p));
        } else {
            // The head keeps the part above the cut and the tail the part below. The shared edge
            // loses its frame line on both halves, so the frame stays open across the break.
            Primitive head = p;
            head.rect.setBottom(room);
            head.frameSides &= ~Frame::Bottom;
            p.rect.setTop(room);
            p.frameSides &= ~Frame::Top;
            p.continued = true;
            head.lines.clear();
            TextLines tail;
            // For text, a line stays in the head when its origin plus the font's line height below
            // the ascent fits above the cut; other kinds use zero.
            const double descent =
                p.kind == Primitive::Kind::Text ? m_layout.lineHeight(p.font, 0.0) - m_layout.ascent(p.font) : 0.0;
            for (auto& line : p.lines)
                (line.origin.y() + descent <= room + kEpsilon ? head.lines : tail).push_back(line);
            p.lines = std::move(tail);
            piece.prims.push_back(std::move(head));
            rest.push_back(std::move(p));
        }
    }
    // The remainder moves up by the room so that its coordinates start again at its own top.
    for (auto& p : rest) translate(p, -room);
    out.prims = std::move(rest);
    out.height -= room;
    return piece;
}

// Records the band on the last page, moves its primitives to page coordinates at (x, y) and moves
// them onto the page.
void Paginator::append(BandOutput& out, double y, double x) {
    PreparedPage& page = m_out.pages.back();
    PlacedBand placed;
    placed.bandName = out.band->name;
    placed.dataRow = out.band->isData();
    // Taken before the push, so the band owns the primitives [firstPrimitive, firstPrimitive +
    // primitiveCount).
    placed.firstPrimitive = int(page.primitives.size());
    placed.primitiveCount = int(out.prims.size());
    placed.top = y;
    placed.height = out.height;
    placed.continued = out.continued;
    page.bands.push_back(placed);
    for (auto& p : out.prims) {
        translate(p, y, x);
        // Pending primitives are remembered as page and primitive indexes, not pointers, because
        // later pushes can reallocate the vectors.
        if (p.pending) m_pending.emplace_back(int(m_out.pages.size()) - 1, int(page.primitives.size()));
        page.primitives.push_back(std::move(p));
    }
    // Cleared, so out holds no moved-from primitives.
    out.prims.clear();
}

// True when there is a page footer and this is past page one or the footer is printed on the first
// page; startPage raises m_pageNo before asking.
bool Paginator::footerOnThisPage() const { return m_pageFooter && (m_pageNo > 1 || m_pageFooter->printOnFirstPage); }

void Paginator::startPage(bool first) {
    // The limit is checked before a page is added, so the error names the band whose placing
    // needed the extra page.
    if (int(m_out.pages.size()) >= m_report.maxPages())
        throw ReportError(QStringLiteral("The report would have more than %1 pages (the band \"%2\" was being "
                                         "placed); preparing it was stopped.")
                              .arg(QString::number(m_report.maxPages()), m_placing));
    PreparedPage page;
    page.size = QSizeF(m_page->paperWidth * kUnitsPerMm, m_page->paperHeight * kUnitsPerMm);
    if (!m_out.pages.empty()) {
        // Pages of a report hold about as much as the one before: room once, with a little to
        // spare, instead of growing to twice as much as needed.
        const auto roomFor = [](size_t before) { return before + before / 8 + 4; };
        page.primitives.reserve(roomFor(m_out.pages.back().primitives.size()));
        page.bands.reserve(roomFor(m_out.pages.back().bands.size()));
    }
    m_out.pages.push_back(std::move(page));
    m_pageOpen = true;
    ++m_pageNo;
    // Page aggregates start over on each page.
    for (Aggregate* agg : m_pageAggregates) agg->reset();
    const double top = m_page->topMargin * kUnitsPerMm;
    // What stands on every page behind the bands: the objects outside bands and the overlay.
    for (const Band* background : {static_cast<const Band*>(m_pageObjects), static_cast<const Band*>(m_overlay)}) {
        if (!background) continue;
        // Each background is placed from the top margin, so m_y is reset before each one.
        m_y = top;
        putDirect(*background, 0.0);
    }
    m_y = top;
    // The bottom limit is the paper height minus the bottom margin, less the page footer when it
    // prints on this page and less the column footer, which finishColumn later places at this
    // limit.
    m_limit = (m_page->paperHeight - m_page->bottomMargin) * kUnitsPerMm;
    if (footerOnThisPage()) m_limit -= chainHeight(*m_pageFooter);
    if (m_columnFooter) m_limit -= chainHeight(*m_columnFooter);
    // The title appears on the first page only, above any page header.
    if (first && m_title) putDirect(*m_title, 0.0);
    if (m_pageHeader && (m_pageNo > 1 || m_pageHeader->printOnFirstPage)) putDirect(*m_pageHeader, 0.0);
    m_column = 0;
    // Every column of this page starts at this height, below the title and the page header.
    m_columnTop = m_y;
    startColumn();
    reportProgress();
}

// Gives the x shift of the current column. Example: paper 210 mm, margins 10 and 10, two columns
// and no fixed width gives 95 mm per column, so column 1 starts 95 mm times kUnitsPerMm from the
// left.
double Paginator::columnOffset() const {
    if (m_page->columns <= 1 || m_column == 0) return 0.0;
    const double printable = (m_page->paperWidth - m_page->leftMargin - m_page->rightMargin) * kUnitsPerMm;
    const double width =
        m_page->columnWidth > 0.0 ? m_page->columnWidth * kUnitsPerMm : printable / double(m_page->columns);
    return double(m_column) * width;
}

void Paginator::startColumn() {
    m_columnOpen = true;
    for (Aggregate* agg : m_columnAggregates) agg->reset();
    // Each column starts at m_columnTop, below what startPage printed.
    m_y = m_columnTop;
    if (m_columnHeader) putDirect(*m_columnHeader, columnOffset());
    for (const Band* band : m_reprint)
        if (!m_suppressReprint.contains(band)) putDirect(*band, columnOffset());
    // m_bodyTop is the height below the column header and the reprinted bands; the checks for an
    // empty body compare against it.
    m_bodyTop = m_y;
}

void Paginator::finishColumn() {
    // Finishing happens only once, so calling it again after finishPage or newPage adds no second
    // footer.
    if (!m_columnOpen) return;
    m_columnOpen = false;
    if (!m_columnFooter) return;
    // The column footer fills the room startPage held back above the limit.
    m_y = m_limit;
    putDirect(*m_columnFooter, columnOffset());
}

void Paginator::finishPage() {
    if (!m_pageOpen) return;
    finishColumn();
    if (footerOnThisPage()) {
        // The page footer is placed so that it ends at the bottom margin.
        m_y = (m_page->paperHeight - m_page->bottomMargin) * kUnitsPerMm - chainHeight(*m_pageFooter);
        putDirect(*m_pageFooter, 0.0);
    }
    m_pageOpen = false;
}

// The next column of the page when there is one, else a new page.
void Paginator::newPage() {
    // A page still open with columns left moves to its next column, and otherwise the page is
    // finished and a new one started.
    if (m_pageOpen && m_column + 1 < m_page->columns) {
        finishColumn();
        ++m_column;
        startColumn();
        return;
    }
    finishPage();
    startPage(false);
}

// Runs once all pages exist. It completes each pending text with the total page count, then lays
// the text out again.
void Paginator::resolvePending() {
    for (const auto& [pageIndex, primIndex] : m_pending) {
        Primitive& p = m_out.pages[size_t(pageIndex)].primitives[size_t(primIndex)];
        const ReportObject& o = *p.pending->object;
        // m_pageNo is set to the pending primitive's own page, so the completed text sees that
        // page's number.
        m_pageNo = pageIndex + 1;
        p.text = namingObject(o.name, "text", o.text, [&] {
            return o.compiledText->completeTotalPages(p.pending->pieces, *this,
                                                      [&](const QVariant& v) { return formatValue(o, v); });
        });
        p.pending.reset();
        // Formatted texts are laid out again as formatted text, and p.text keeps the plain words.
        if (!p.tagged->text.isEmpty()) {
            placeRichText(p, richTextFromTags(p.text, o.hAlign), o);
            p.text = plainTextFromTags(p.text);
        } else {
            // Lines are broken to the box width less the horizontal gap on both sides.
            const QStringList lines = m_layout.breakLines(p.text, p.font, p.rect.width() - 2.0 * o.gapX, o.wordWrap);
            TextLayout::Box box{p.rect, o.hAlign, o.vAlign, o.wordWrap, o.gapX, o.gapY, o.lineSpacing};
            p.lines = m_layout.place(lines, p.font, box, false);
        }
    }
    m_pending.clear();
}

}  // namespace reportengine
