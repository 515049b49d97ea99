#include "reportengine/Paginator.h"

#include <algorithm>

#include "reportengine/BarCode.h"
#include "reportengine/ReportError.h"
#include "reportengine/RichText.h"
#include "reportengine/Values.h"

namespace reportengine {

namespace {

constexpr double kEpsilon = 0.01;
constexpr int kProgressEvery = 64;

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

void translate(Primitive& p, double dy, double dx = 0.0) {
    p.rect.translate(dx, dy);
    if (p.tagged) p.tagged.edit().origin += QPointF(dx, dy);
    for (auto& line : p.lines) line.origin += QPointF(dx, dy);
}

// Child bands linked one from the other: longer chains than this are cut off.
constexpr int kMaxChildChain = 64;

// A formatted text starts at the box's gaps; centred or bottom-aligned ones move down by the room
// their lines leave.
void placeRichText(Primitive& p, const QString& rich, const ReportObject& o) {
    TaggedText& tagged = p.tagged.edit();
    tagged.text = rich;
    tagged.width = std::max(0.0, p.rect.width() - 2.0 * o.gapX);
    const double textHeight = richTextHeight(rich, p.font, tagged.width);
    double y = p.rect.top() + o.gapY;
    if (o.vAlign == VAlign::Center) y = p.rect.top() + (p.rect.height() - textHeight) / 2.0;
    if (o.vAlign == VAlign::Bottom) y = p.rect.bottom() - o.gapY - textHeight;
    tagged.origin = QPointF(p.rect.left() + o.gapX, y);
    p.lines.clear();
}

bool isPageBand(BandKind kind) {
    return kind == BandKind::PageHeader || kind == BandKind::PageFooter || kind == BandKind::ColumnHeader ||
           kind == BandKind::ColumnFooter || kind == BandKind::Overlay;
}

// Variables that use variables: deeper chains than this are refused rather than risk the stack.
constexpr int kMaxVariableNesting = 32;

// Runs one evaluation of an object's expression; whatever fails, the error names the object and
// the expression it was working out.
template <typename Evaluate>
auto namingObject(const QString& object, const char* what, const QString& source, Evaluate&& evaluate)
    -> decltype(evaluate()) {
    try {
        return evaluate();
    } catch (const ReportError& e) {
        throw ReportError(
            QStringLiteral("%1: %2 in the %3 \"%4\"").arg(object, e.message(), QLatin1String(what), source));
    } catch (const std::exception& e) {
        // The program's own functions fail with their own errors; the message still says where.
        throw ReportError(QStringLiteral("%1: %2 in the %3 \"%4\"")
                              .arg(object, QString::fromUtf8(e.what()), QLatin1String(what), source));
    }
}

}  // namespace

Paginator::Paginator(Report& report, const ProgressHandler& progress) : m_report(report), m_progress(progress) {}

Paginator::~Paginator() = default;

bool Paginator::run() {
    try {
        for (auto& page : m_report.reportTemplate().pages) preparePage(page);
        m_totalPages = int(m_out.pages.size());
        resolvePending();
    } catch (const Cancelled&) {
        return false;
    }
    return true;
}

void Paginator::preparePage(ReportPage& page) {
    m_page = &page;
    for (auto& band : page.bands) band.ensureCompiled();
    for (auto& object : page.objects) object.ensureCompiled();
    m_report.reportTemplate().applyStyles();
    m_pageObjects = nullptr;
    if (!page.objects.empty()) {
        Band& objects = m_pageObjectBands.emplace_back();
        objects.kind = BandKind::Overlay;
        objects.name = page.name;
        objects.objects = page.objects;
        m_pageObjects = &objects;
    }
    buildStructure(page);
    checkCompileErrors(page);
    collectAggregates(page);
    m_reprint.clear();
    m_rowsExpected = -1;
    if (!m_roots.empty() && m_roots.front()->band)
        if (DataSource* src = m_report.dataSource(m_roots.front()->band->dataSetName)) m_rowsExpected = src->rowCount();

    startPage(true);
    for (DataNode* root : m_roots) runData(*root);
    if (m_summary) placeBand(*m_summary);
    finishPage();
}

void Paginator::linkChildren(const std::vector<Band*>& bands) {
    m_childOf.clear();
    m_parentOf.clear();
    QHash<QString, Band*> children;
    for (Band* band : bands)
        if (band->kind == BandKind::Child) children.insert(band->name.toLower(), band);
    for (Band* band : bands) {
        if (band->childName.isEmpty()) continue;
        Band* child = children.value(band->childName.toLower(), nullptr);
        // Each child belongs to one band; a link that would close a loop is ignored.
        if (!child || child == band || m_parentOf.contains(child)) continue;
        bool loop = false;
        for (const Band* up = band; up && !loop; up = m_parentOf.value(up, nullptr)) loop = up == child;
        if (loop) continue;
        m_childOf.insert(band, child);
        m_parentOf.insert(child, band);
    }
}

const Band* Paginator::ownerOf(const Band& band) const {
    const Band* owner = &band;
    for (int i = 0; i < kMaxChildChain && m_parentOf.contains(owner); ++i) owner = m_parentOf.value(owner);
    return owner;
}

double Paginator::chainHeight(const Band& band) const {
    double height = 0.0;
    int n = 0;
    for (const Band* b = &band; b && n < kMaxChildChain; b = childOf(*b), ++n) height += b->height;
    return height;
}

void Paginator::placeBand(const Band& band) {
    place(render(band));
    placeChildren(band);
}

void Paginator::placeChildren(const Band& band) {
    int n = 0;
    for (const Band* child = childOf(band); child && n < kMaxChildChain; child = childOf(*child), ++n)
        place(render(*child));
}

void Paginator::putDirect(const Band& band, double x) {
    int n = 0;
    for (const Band* b = &band; b && n < kMaxChildChain; b = childOf(*b), ++n) {
        BandOutput out = render(*b);
        append(out, m_y, x);
        m_y += out.height;
    }
}

void Paginator::noteMissingSource(const QString& name) {
    if (!m_missingSources.contains(name, Qt::CaseInsensitive)) m_missingSources << name;
}

void Paginator::buildStructure(ReportPage& page) {
    m_title = m_pageHeader = m_pageFooter = m_summary = nullptr;
    m_columnHeader = m_columnFooter = m_overlay = nullptr;
    m_nodes.clear();
    m_roots.clear();
    std::vector<Band*> bands;
    for (auto& b : page.bands)
        if (b.visible && b.kind != BandKind::Unsupported) bands.push_back(&b);
    std::stable_sort(bands.begin(), bands.end(), [](const Band* a, const Band* b) { return a->top < b->top; });
    linkChildren(bands);

    Band* pendingHeader = nullptr;
    std::vector<Band*> pendingGroups;
    std::vector<DataNode*> stack;
    for (Band* band : bands) {
        switch (band->kind) {
            case BandKind::ReportTitle: m_title = band; break;
            case BandKind::PageHeader: m_pageHeader = band; break;
            case BandKind::PageFooter: m_pageFooter = band; break;
            case BandKind::ReportSummary: m_summary = band; break;
            case BandKind::ColumnHeader: m_columnHeader = band; break;
            case BandKind::ColumnFooter: m_columnFooter = band; break;
            case BandKind::Overlay: m_overlay = band; break;
            case BandKind::Child: break;
            case BandKind::Header: pendingHeader = band; break;
            case BandKind::GroupHeader: pendingGroups.push_back(band); break;
            case BandKind::MasterData:
            case BandKind::DetailData: {
                auto node = std::make_unique<DataNode>();
                node->band = band;
                node->level = band->level();
                node->header = pendingHeader;
                node->groupHeaders = pendingGroups;
                node->groupFooters.assign(pendingGroups.size(), nullptr);
                pendingHeader = nullptr;
                pendingGroups.clear();
                while (!stack.empty() && stack.back()->level >= node->level) stack.pop_back();
                if (stack.empty())
                    m_roots.push_back(node.get());
                else
                    stack.back()->children.push_back(node.get());
                stack.push_back(node.get());
                m_nodes.push_back(std::move(node));
                break;
            }
            case BandKind::GroupFooter:
                // The innermost group still without a footer takes it.
                for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
                    auto& footers = (*it)->groupFooters;
                    auto slot = std::find(footers.rbegin(), footers.rend(), nullptr);
                    if (slot != footers.rend()) {
                        *slot = band;
                        break;
                    }
                }
                break;
            case BandKind::Footer:
                while (!stack.empty()) {
                    DataNode* node = stack.back();
                    stack.pop_back();
                    if (!node->footer) {
                        node->footer = band;
                        break;
                    }
                }
                break;
            case BandKind::Unsupported: break;
        }
    }
}

void Paginator::checkCompileErrors(const ReportPage& page) const {
    auto check = [](const ReportObject& o) {
        if (!o.visible) return;
        if (o.compiledText && !o.compiledText->compileError().isEmpty())
            throw ReportError(QStringLiteral("%1: error in expression %2 of the text \"%3\"")
                                  .arg(o.name, o.compiledText->compileError(), o.text));
        if (!o.checkError.isEmpty())
            throw ReportError(QStringLiteral("%1: error in expression %2").arg(o.name, o.checkError));
    };
    for (const auto& o : page.objects) check(o);
    for (const auto& band : page.bands) {
        if (!band.visible) continue;
        if (!band.expressionError.isEmpty())
            throw ReportError(QStringLiteral("%1: error in expression %2").arg(band.name, band.expressionError));
        for (const auto& o : band.objects) {
            check(o);
            if (o.visible)
                for (const auto& cell : o.cells) check(cell);
        }
    }
}

Paginator::DataNode* Paginator::nodeWithFooter(const Band* footer) const {
    for (const auto& node : m_nodes) {
        if (node->footer == footer) return node.get();
        if (std::find(node->groupFooters.begin(), node->groupFooters.end(), footer) != node->groupFooters.end())
            return node.get();
    }
    return nullptr;
}

void Paginator::collectAggregates(ReportPage& page) {
    m_rowAggregates.clear();
    m_pageRowAggregates.clear();
    m_resetAggregates.clear();
    m_pageAggregates.clear();
    m_columnAggregates.clear();
    m_aggregateOwners.clear();
    auto collect = [this](const Band& band, const ReportObject& o) {
        if (o.compiledText)
            for (Aggregate* agg : o.compiledText->aggregates()) registerAggregate(agg, band, o.name, "text", o.text);
        if (o.compiledCheck)
            for (Aggregate* agg : o.compiledCheck->aggregates())
                registerAggregate(agg, band, o.name, "expression", o.compiledCheck->source());
    };
    for (auto& band : page.bands) {
        if (!band.visible) continue;
        for (auto& o : band.objects) {
            collect(band, o);
            for (const auto& cell : o.cells) collect(band, cell);
        }
    }
    if (m_pageObjects)
        for (const auto& o : m_pageObjects->objects) collect(*m_pageObjects, o);
    collectVariableAggregates();
}

void Paginator::registerAggregate(Aggregate* agg, const Band& printedIn, const QString& owner, const char* what,
                                  const QString& source) {
    agg->reset();
    m_aggregateOwners.insert(agg, owner);
    // A total in a child band counts as one in the band the child belongs to.
    const Band& band = *ownerOf(printedIn);
    DataNode* node = nodeWithFooter(&band);
    const Band* target = nullptr;
    if (!agg->bandName().isEmpty()) {
        for (const auto& n : m_nodes)
            if (sameName(n->band->name, agg->bandName())) target = n->band;
        if (!target)
            throw ReportError(QStringLiteral("%1: there is no data band \"%2\" in the %3 \"%4\"")
                                  .arg(owner, agg->bandName(), QLatin1String(what), source));
    } else if (node) {
        target = node->band;
    } else if (!m_roots.empty()) {
        target = m_roots.front()->band;
    }
    const bool pageTotal = isPageBand(band.kind);
    if (target) (pageTotal ? m_pageRowAggregates : m_rowAggregates)[target].append(agg);
    if (agg->isRunningTotal()) return;
    if (band.kind == BandKind::Footer && node) {
        m_resetAggregates[node->band].append(agg);
    } else if (band.kind == BandKind::GroupFooter && node) {
        const auto at = std::find(node->groupFooters.begin(), node->groupFooters.end(), &band);
        m_resetAggregates[node->groupHeaders[size_t(at - node->groupFooters.begin())]].append(agg);
    } else if (band.kind == BandKind::ColumnHeader || band.kind == BandKind::ColumnFooter) {
        m_columnAggregates.append(agg);
    } else if (pageTotal) {
        m_pageAggregates.append(agg);
    }
}

// A total inside a variable counts the rows of its band (the first master band when it names
// none) and starts again wherever that band does.
void Paginator::collectVariableAggregates() {
    m_variableExpressions.clear();
    for (const auto& variable : m_report.reportTemplate().variables) {
        if (variable.value.trimmed().isEmpty()) continue;
        std::shared_ptr<Expression> expression;
        try {
            expression = Expression::compile(variable.value);
        } catch (const ReportError&) {
            continue;  // reported where the variable is used
        }
        m_variableExpressions.insert(variable.name.toLower(), expression);
        const QString owner = QStringLiteral("the variable \"%1\"").arg(variable.name);
        for (Aggregate* agg : expression->aggregates()) {
            agg->reset();
            m_aggregateOwners.insert(agg, owner);
            const Band* target = m_roots.empty() ? nullptr : m_roots.front()->band;
            if (!agg->bandName().isEmpty()) {
                target = nullptr;
                for (const auto& n : m_nodes)
                    if (sameName(n->band->name, agg->bandName())) target = n->band;
                if (!target)
                    throw ReportError(QStringLiteral("%1: there is no data band \"%2\" in the total \"%3\"")
                                          .arg(owner, agg->bandName(), agg->source()));
            }
            if (!target) continue;
            m_rowAggregates[target].append(agg);
            if (!agg->isRunningTotal()) m_resetAggregates[target].append(agg);
        }
    }
}

void Paginator::accumulate(const Band& band, BandOutput& out) {
    for (Aggregate* agg : m_rowAggregates.value(&band))
        namingObject(m_aggregateOwners.value(agg), "total", agg->source(), [&] { agg->accumulate(*this); });
    for (Aggregate* agg : m_pageRowAggregates.value(&band))
        out.pageTotals.emplace_back(agg, namingObject(m_aggregateOwners.value(agg), "total", agg->source(),
                                                      [&] { return agg->currentValue(*this); }));
}

void Paginator::resetAggregates(const Band* band) {
    for (Aggregate* agg : m_resetAggregates.value(band)) agg->reset();
}

bool Paginator::rowPasses(const Band& band) {
    if (!band.compiledFilter) return true;
    return namingObject(band.name, "filter", band.filter,
                        [&] { return values::toBool(band.compiledFilter->evaluate(*this)); });
}

QString Paginator::groupValue(const Band& groupHeader) {
    if (!groupHeader.compiledCondition) return {};
    return namingObject(groupHeader.name, "condition", groupHeader.condition,
                        [&] { return values::toText(groupHeader.compiledCondition->evaluate(*this), locale()); });
}

// Every row counts towards the next call, detail rows as well, so a report of few master rows
// with many details can still be cancelled; the count reported is that of master rows.
void Paginator::tick(bool masterRow) {
    if (masterRow) ++m_rowsDone;
    if (++m_rowsSinceProgress < kProgressEvery) return;
    m_rowsSinceProgress = 0;
    reportProgress();
}

void Paginator::reportProgress() {
    if (m_progress && !m_progress(m_rowsDone, m_rowsExpected, int(m_out.pages.size()))) throw Cancelled{};
}

void Paginator::holdRow(DataSource* src, HeldFields& fields, HeldRow& row) const {
    if (fields.empty())
        for (const QString& name : src->fieldNames()) fields.emplace_back(name, name.toLower());
    for (const auto& [name, lowered] : fields) row[lowered] = src->value(name);
}

void Paginator::renderFooter(const Band& footer, DataSource* src, const HeldRow& row) {
    if (src) m_heldRows.insert(src, &row);
    struct Release {
        QHash<const DataSource*, const HeldRow*>& held;
        const DataSource* src;
        ~Release() { held.remove(src); }
    } release{m_heldRows, src};
    placeBand(footer);
}

void Paginator::runData(DataNode& node) {
    const Band& band = *node.band;
    DataSource* src = nullptr;
    if (!band.dataSetName.isEmpty()) {
        src = m_report.dataSource(band.dataSetName);
        if (!src) {
            noteMissingSource(band.dataSetName);
            return;
        }
        for (const DataNode* child : node.children)
            if (m_report.dataSource(child->band->dataSetName) == src)
                throw ReportError(QStringLiteral("%1: a detail band cannot walk the data source of its master band")
                                      .arg(child->band->name));
    } else if (band.rowCount <= 0) {
        return;
    }
    int counter = 0;
    auto atEnd = [&] { return src ? src->eof() : counter >= band.rowCount; };
    auto advance = [&] {
        do {
            if (src)
                src->next();
            else
                ++counter;
        } while (!atEnd() && !rowPasses(band));
    };
    if (src) src->first();
    if (!atEnd() && !rowPasses(band)) advance();
    if (atEnd()) return;

    const bool isRoot = std::find(m_roots.begin(), m_roots.end(), &node) != m_roots.end();
    const bool holdsRows = src && (node.footer || std::any_of(node.groupFooters.begin(), node.groupFooters.end(),
                                                              [](const Band* f) { return f != nullptr; }));
    HeldRow last;
    HeldFields heldFields;
    const int savedLine = m_line;
    m_line = 0;
    resetAggregates(&band);
    if (node.header) {
        placeBand(*node.header);
        if (node.header->reprintOnNewPage) m_reprint.push_back(node.header);
    }
    // The last row is kept with the footer: every row is held back until the next one starts.
    const bool keepFooter = band.keepFooter && node.footer;
    std::vector<QString> groupValues(node.groupHeaders.size());
    size_t open = 0;
    while (!atEnd()) {
        size_t changed = node.groupHeaders.size();
        for (size_t g = 0; g < node.groupHeaders.size(); ++g) {
            if (g >= open || groupValue(*node.groupHeaders[g]) != groupValues[g]) {
                changed = g;
                break;
            }
        }
        if (changed < node.groupHeaders.size()) {
            closeGroups(node, changed, open, src, last);
            openGroups(node, changed, groupValues);
            open = node.groupHeaders.size();
        }
        ++m_line;
        BandOutput out;
        accumulate(band, out);
        if (keepFooter) beginKeep();
        if (band.keepTogether) beginKeep();
        BandOutput rendered = render(band);
        rendered.pageTotals = std::move(out.pageTotals);
        place(std::move(rendered));
        placeChildren(band);
        for (DataNode* child : node.children) runData(*child);
        if (band.keepTogether) endKeep();
        tick(isRoot);
        if (holdsRows) holdRow(src, heldFields, last);
        advance();
        if (keepFooter && !atEnd()) endKeep();
    }
    closeGroups(node, 0, open, src, last);
    if (node.header && node.header->reprintOnNewPage) std::erase(m_reprint, node.header);
    if (node.footer) renderFooter(*node.footer, holdsRows ? src : nullptr, last);
    if (keepFooter) endKeep();
    m_line = savedLine;
}

void Paginator::openGroups(DataNode& node, size_t from, std::vector<QString>& values) {
    for (size_t g = from; g < node.groupHeaders.size(); ++g) {
        const Band* header = node.groupHeaders[g];
        values[g] = groupValue(*header);
        resetAggregates(header);
        if (header->keepTogether) beginKeep();
        placeBand(*header);
        if (header->reprintOnNewPage) m_reprint.push_back(header);
    }
}

void Paginator::closeGroups(DataNode& node, size_t downTo, size_t& open, DataSource* src, const HeldRow& last) {
    while (open > downTo) {
        --open;
        const Band* header = node.groupHeaders[open];
        if (const Band* footer = node.groupFooters[open]) renderFooter(*footer, src, last);
        if (header->reprintOnNewPage) std::erase(m_reprint, header);
        if (header->keepTogether) endKeep();
    }
}

QString Paginator::formatValue(const ReportObject& o, const QVariant& v) const {
    const QLocale loc = locale();
    if (o.hideZeros && (values::isNumeric(v) || v.typeId() == QMetaType::QString) && !values::isNull(v)) {
        bool numeric = values::isNumeric(v);
        if (!numeric) v.toString().trimmed().toDouble(&numeric);
        if (numeric && values::toNumber(v) == 0.0) return {};
    }
    switch (o.formatKind) {
        case FormatKind::Numeric: {
            if (values::isNull(v)) return {};
            if (v.typeId() == QMetaType::QString) {
                bool ok = false;
                v.toString().trimmed().toDouble(&ok);
                if (!ok) return v.toString();
            }
            if (o.formatString.contains(QLatin1Char('%'))) return values::formatPrintf(o.formatString, v, loc);
            return values::formatFloat(o.formatString, values::toNumber(v), loc);
        }
        case FormatKind::DateTime: {
            if (values::isNull(v)) return {};
            const QDateTime dt = values::toDateTime(v);
            return dt.isValid() ? values::formatDateTime(o.formatString, dt, loc) : values::toText(v, loc);
        }
        case FormatKind::Boolean: {
            const QStringList words = o.formatString.split(QLatin1Char(','));
            return values::toBool(v) ? words.value(1, QStringLiteral("True")) : words.value(0, QStringLiteral("False"));
        }
        case FormatKind::Text: break;
    }
    return values::toText(v, loc);
}

QString Paginator::evaluateText(const ReportObject& o, QStringList* pieces) {
    if (!o.compiledText) return {};
    auto format = [&](const QVariant& v) { return formatValue(o, v); };
    return namingObject(o.name, "text", o.text, [&] {
        if (pieces && o.compiledText->usesTotalPages()) {
            *pieces = o.compiledText->evaluateAllButTotalPages(*this, format);
            return pieces->join(QString());
        }
        return o.compiledText->evaluate(*this, format);
    });
}

// The same text as an earlier object's, if there was one, so the prepared pages keep one copy of
// the dates, names and figures they repeat.
QString Paginator::shared(const QString& text) {
    constexpr qsizetype kLongestShared = 80;
    constexpr qsizetype kSharedTexts = 50000;
    if (text.isEmpty() || text.size() > kLongestShared) return text;
    if (const auto it = m_sharedTexts.constFind(text); it != m_sharedTexts.cend()) return *it;
    if (m_sharedTexts.size() >= kSharedTexts) m_sharedTexts.clear();
    m_sharedTexts.insert(text);
    return text;
}

Paginator::TextItem Paginator::placedAt(const ReportObject& object, const QRectF& rect) {
    TextItem item;
    item.object = &object;
    item.rect = item.designed = rect;
    return item;
}

Paginator::BandOutput Paginator::render(const Band& band) {
    std::vector<TextItem> items;
    items.reserve(band.objects.size());
    auto addText = [&](const ReportObject& o, const QRectF& rect, bool canStretch) {
        TextItem item = placedAt(o, rect);
        const ObjectLook look = o.look();
        item.text = shared(evaluateText(o, &item.pieces));
        const double width = rect.width() - 2.0 * o.gapX;
        item.stretches = canStretch;
        if (o.allowHtml && hasFormattingTags(item.text)) {
            item.rich = richTextFromTags(item.text, o.hAlign);
            if (item.stretches)
                item.grow = std::max(0.0, richTextHeight(item.rich, look.font, width) + 2.0 * o.gapY - rect.height());
        } else {
            item.lines = m_layout.breakLines(item.text, look.font, width, o.wordWrap);
            if (item.stretches) {
                TextLayout::Box box{rect, o.hAlign, o.vAlign, o.wordWrap, o.gapX, o.gapY, o.lineSpacing};
                item.grow = std::max(0.0, m_layout.neededHeight(item.lines, look.font, box) - rect.height());
            }
        }
        items.push_back(std::move(item));
    };
    for (const auto& o : band.objects) {
        if (!o.visible || o.kind == ObjectKind::Unsupported) continue;
        if (o.kind == ObjectKind::Table) {
            for (const auto& cell : o.cells)
                if (cell.visible) addText(cell, cell.geometry.translated(o.geometry.topLeft()), false);
        } else if (o.kind == ObjectKind::Memo || o.kind == ObjectKind::SysMemo) {
            addText(o, o.geometry, band.canGrow && o.stretch != StretchMode::None);
        } else {
            items.push_back(placedAt(o, o.geometry));
        }
    }
    double height = band.height;
    if (band.canGrow) {
        // Objects below a growing text move down by as much as it grew.
        std::vector<double> shifts(items.size(), 0.0);
        for (size_t i = 0; i < items.size(); ++i) {
            for (const auto& s : items) {
                if (&s == &items[i] || s.grow <= 0.0) continue;
                if (s.designed.bottom() <= items[i].designed.top() + kEpsilon) shifts[i] = std::max(shifts[i], s.grow);
            }
        }
        for (size_t i = 0; i < items.size(); ++i) {
            items[i].rect.translate(0.0, shifts[i]);
            items[i].rect.setHeight(items[i].rect.height() + items[i].grow);
            height = std::max(height, items[i].rect.bottom());
        }
        for (auto& item : items)
            if (item.stretches && item.object->stretch == StretchMode::MaxHeight) item.rect.setBottom(height);
    }
    BandOutput out;
    out.band = &band;
    out.height = height;
    out.prims.reserve(items.size());
    const double left = m_page->leftMargin * kUnitsPerMm;
    for (auto& item : items) {
        item.rect.translate(left, 0.0);
        addObject(item, out);
    }
    return out;
}

void Paginator::addObject(const TextItem& item, BandOutput& out) {
    const ReportObject& o = *item.object;
    const QRectF& rect = item.rect;
    const ObjectLook look = o.look();
    Primitive p;
    p.rect = rect;
    p.stroke = look.frame.color;
    p.strokeWidth = look.frame.width;
    p.strokeStyle = look.frame.style;
    switch (o.kind) {
        case ObjectKind::Memo:
        case ObjectKind::SysMemo:
        case ObjectKind::Table: {
            p.kind = Primitive::Kind::Text;
            p.fill = look.fill;
            p.frameSides = look.frame.sides;
            p.font = look.font;
            p.textColor = look.fontColor;
            p.hAlign = o.hAlign == HAlign::Right ? 1 : (o.hAlign == HAlign::Center ? 2 : 0);
            if (!item.rich.isEmpty()) {
                p.text = plainTextFromTags(item.text);
                placeRichText(p, item.rich, o);
            } else {
                p.text = item.text;
                TextLayout::Box box{rect, o.hAlign, o.vAlign, o.wordWrap, o.gapX, o.gapY, o.lineSpacing};
                p.lines = m_layout.place(item.lines, look.font, box, item.stretches);
            }
            if (o.compiledText && o.compiledText->usesTotalPages()) {
                p.pending.edit() = PendingText{&o, item.pieces};
            }
            break;
        }
        case ObjectKind::Line:
            p.kind = Primitive::Kind::Line;
            if (!o.diagonal) {
                // A line is as wide or as high as its frame; the other extent is zero.
                if (rect.width() < rect.height())
                    p.rect.setWidth(0.0);
                else
                    p.rect.setHeight(0.0);
            }
            break;
        case ObjectKind::Shape:
            p.kind = o.shape == ShapeKind::Ellipse          ? Primitive::Kind::Ellipse
                     : o.shape == ShapeKind::RoundRectangle ? Primitive::Kind::RoundRect
                                                            : Primitive::Kind::Rect;
            p.fill = look.fill;
            p.radius = o.curve > 0 ? o.curve * 2.0 : std::min(rect.width(), rect.height()) / 8.0;
            break;
        case ObjectKind::Picture: {
            if (o.picture.isNull()) return;
            p.kind = Primitive::Kind::Image;
            p.image.edit() = o.picture;
            QSizeF size = o.stretchPicture ? rect.size() : QSizeF(o.picture.size());
            if (o.stretchPicture && o.keepAspectRatio)
                size = QSizeF(o.picture.size()).scaled(rect.size(), Qt::KeepAspectRatio);
            p.rect = QRectF(rect.left() + (rect.width() - size.width()) / 2.0,
                            rect.top() + (rect.height() - size.height()) / 2.0, size.width(), size.height());
            if (!o.stretchPicture) p.rect.moveTopLeft(rect.topLeft());
            break;
        }
        case ObjectKind::CheckBox: addCheckBox(o, rect, out); return;
        case ObjectKind::BarCode: addBarCode(o, rect, out); return;
        case ObjectKind::Unsupported: return;
    }
    out.prims.push_back(std::move(p));
}

void Paginator::addBarCode(const ReportObject& o, const QRectF& rect, BandOutput& out) {
    QString code;
    const QString hexData = o.node.attribute(QStringLiteral("HexData"));
    if (o.compiledCheck)
        code = namingObject(o.name, "expression", o.compiledCheck->source(),
                            [&] { return values::toText(o.compiledCheck->evaluate(*this), locale()); });
    else if (!hexData.isEmpty())
        code = barcode::fromHexData(hexData);
    else if (o.compiledText)
        code = evaluateText(o);
    const ObjectLook look = o.look();
    for (Primitive& p : barCodePrimitives(o.barType, code, rect, o.showText, look.font, look.fontColor))
        out.prims.push_back(std::move(p));
}

void Paginator::addCheckBox(const ReportObject& o, const QRectF& rect, BandOutput& out) {
    bool checked = o.checked;
    if (o.compiledCheck)
        checked = namingObject(o.name, "expression", o.compiledCheck->source(),
                               [&] { return values::toBool(o.compiledCheck->evaluate(*this)); });
    Primitive frame;
    frame.kind = Primitive::Kind::Text;
    frame.rect = rect;
    frame.frameSides = o.frame.sides;
    frame.stroke = o.frame.color;
    frame.strokeWidth = o.frame.width;
    frame.text = checked ? QStringLiteral("X") : QString();
    out.prims.push_back(frame);
    if (!checked) return;
    const double side = std::min(rect.width(), rect.height()) * 0.6;
    const QRectF mark(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    auto line = [&](QPointF a, QPointF b) {
        Primitive p;
        p.kind = Primitive::Kind::Line;
        p.rect = QRectF(a, b);
        p.stroke = o.checkColor;
        p.strokeWidth = std::max(1.0, side / 8.0);
        out.prims.push_back(p);
    };
    if (o.checkIsCross) {
        line(mark.topLeft(), mark.bottomRight());
        line(mark.bottomLeft(), mark.topRight());
    } else {
        const QPointF knee(mark.left() + side * 0.4, mark.bottom());
        line(QPointF(mark.left(), mark.top() + side * 0.55), knee);
        line(knee, mark.topRight());
    }
}

void Paginator::place(BandOutput out) {
    if (m_keepDepth > 0) {
        m_kept.push_back(std::move(out));
        return;
    }
    placeNow(out);
}

void Paginator::endKeep() {
    if (--m_keepDepth > 0) return;
    std::vector<BandOutput> kept = std::move(m_kept);
    m_kept.clear();
    double total = 0.0;
    for (const auto& out : kept) total += out.height;
    if (m_y + total > m_limit + kEpsilon && m_y > m_bodyTop + kEpsilon && total <= m_limit - m_bodyTop) {
        // The kept bands start the next page, so their headers must not be printed twice there.
        for (const auto& out : kept) m_suppressReprint.insert(out.band);
        newPage();
        m_suppressReprint.clear();
    }
    for (auto& out : kept) placeNow(out);
}

void Paginator::placeNow(BandOutput& out) {
    m_placing = out.band->name;
    if (out.band->startNewPage && m_y > m_bodyTop + kEpsilon) newPage();
    if (m_y + out.height > m_limit + kEpsilon && m_y > m_bodyTop + kEpsilon) newPage();
    // Page totals count the row on the page where it starts.
    for (const auto& total : out.pageTotals) {
        Aggregate* agg = total.first;
        namingObject(m_aggregateOwners.value(agg), "total", agg->source(), [&] { agg->add(total.second); });
    }
    out.pageTotals.clear();
    // A band taller than the room on a fresh page is cut into pieces, one per page.
    while (m_y + out.height > m_limit + kEpsilon && m_limit - m_y > 1.0) {
        BandOutput piece = splitOff(out, m_limit - m_y);
        append(piece, m_y, columnOffset());
        out.continued = true;
        newPage();
    }
    append(out, m_y, columnOffset());
    m_y += out.height;
}

Paginator::BandOutput Paginator::splitOff(BandOutput& out, double room) {
    BandOutput piece;
    piece.band = out.band;
    piece.height = room;
    piece.continued = out.continued;
    std::vector<Primitive> rest;
    for (auto& p : out.prims) {
        const double top = std::min(p.rect.top(), p.rect.bottom());
        const double bottom = std::max(p.rect.top(), p.rect.bottom());
        if (bottom <= room + kEpsilon) {
            piece.prims.push_back(std::move(p));
        } else if (top >= room - kEpsilon || p.kind == Primitive::Kind::Ellipse || p.kind == Primitive::Kind::Image ||
                   p.kind == Primitive::Kind::RoundRect || !p.tagged->text.isEmpty()) {
            rest.push_back(std::move(p));
        } else {
            Primitive head = p;
            head.rect.setBottom(room);
            head.frameSides &= ~Frame::Bottom;
            p.rect.setTop(room);
            p.frameSides &= ~Frame::Top;
            p.continued = true;
            head.lines.clear();
            TextLines tail;
            const double descent =
                p.kind == Primitive::Kind::Text ? m_layout.lineHeight(p.font, 0.0) - m_layout.ascent(p.font) : 0.0;
            for (auto& line : p.lines)
                (line.origin.y() + descent <= room + kEpsilon ? head.lines : tail).push_back(line);
            p.lines = std::move(tail);
            piece.prims.push_back(std::move(head));
            rest.push_back(std::move(p));
        }
    }
    for (auto& p : rest) translate(p, -room);
    out.prims = std::move(rest);
    out.height -= room;
    return piece;
}

void Paginator::append(BandOutput& out, double y, double x) {
    PreparedPage& page = m_out.pages.back();
    PlacedBand placed;
    placed.bandName = out.band->name;
    placed.dataRow = out.band->isData();
    placed.firstPrimitive = int(page.primitives.size());
    placed.primitiveCount = int(out.prims.size());
    placed.top = y;
    placed.height = out.height;
    placed.continued = out.continued;
    page.bands.push_back(placed);
    for (auto& p : out.prims) {
        translate(p, y, x);
        if (p.pending) m_pending.emplace_back(int(m_out.pages.size()) - 1, int(page.primitives.size()));
        page.primitives.push_back(std::move(p));
    }
    out.prims.clear();
}

bool Paginator::footerOnThisPage() const { return m_pageFooter && (m_pageNo > 1 || m_pageFooter->printOnFirstPage); }

void Paginator::startPage(bool first) {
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
    for (Aggregate* agg : m_pageAggregates) agg->reset();
    const double top = m_page->topMargin * kUnitsPerMm;
    // What stands on every page behind the bands: the objects outside bands and the overlay.
    for (const Band* background : {static_cast<const Band*>(m_pageObjects), static_cast<const Band*>(m_overlay)}) {
        if (!background) continue;
        m_y = top;
        putDirect(*background, 0.0);
    }
    m_y = top;
    m_limit = (m_page->paperHeight - m_page->bottomMargin) * kUnitsPerMm;
    if (footerOnThisPage()) m_limit -= chainHeight(*m_pageFooter);
    if (m_columnFooter) m_limit -= chainHeight(*m_columnFooter);
    if (first && m_title) putDirect(*m_title, 0.0);
    if (m_pageHeader && (m_pageNo > 1 || m_pageHeader->printOnFirstPage)) putDirect(*m_pageHeader, 0.0);
    m_column = 0;
    m_columnTop = m_y;
    startColumn();
    reportProgress();
}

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
    m_y = m_columnTop;
    if (m_columnHeader) putDirect(*m_columnHeader, columnOffset());
    for (const Band* band : m_reprint)
        if (!m_suppressReprint.contains(band)) putDirect(*band, columnOffset());
    m_bodyTop = m_y;
}

void Paginator::finishColumn() {
    if (!m_columnOpen) return;
    m_columnOpen = false;
    if (!m_columnFooter) return;
    m_y = m_limit;
    putDirect(*m_columnFooter, columnOffset());
}

void Paginator::finishPage() {
    if (!m_pageOpen) return;
    finishColumn();
    if (footerOnThisPage()) {
        m_y = (m_page->paperHeight - m_page->bottomMargin) * kUnitsPerMm - chainHeight(*m_pageFooter);
        putDirect(*m_pageFooter, 0.0);
    }
    m_pageOpen = false;
}

// The next column of the page when there is one, else a new page.
void Paginator::newPage() {
    if (m_pageOpen && m_column + 1 < m_page->columns) {
        finishColumn();
        ++m_column;
        startColumn();
        return;
    }
    finishPage();
    startPage(false);
}

void Paginator::resolvePending() {
    for (const auto& [pageIndex, primIndex] : m_pending) {
        Primitive& p = m_out.pages[size_t(pageIndex)].primitives[size_t(primIndex)];
        const ReportObject& o = *p.pending->object;
        m_pageNo = pageIndex + 1;
        p.text = namingObject(o.name, "text", o.text, [&] {
            return o.compiledText->completeTotalPages(p.pending->pieces, *this,
                                                      [&](const QVariant& v) { return formatValue(o, v); });
        });
        p.pending.reset();
        if (!p.tagged->text.isEmpty()) {
            placeRichText(p, richTextFromTags(p.text, o.hAlign), o);
            p.text = plainTextFromTags(p.text);
        } else {
            const QStringList lines = m_layout.breakLines(p.text, p.font, p.rect.width() - 2.0 * o.gapX, o.wordWrap);
            TextLayout::Box box{p.rect, o.hAlign, o.vAlign, o.wordWrap, o.gapX, o.gapY, o.lineSpacing};
            p.lines = m_layout.place(lines, p.font, box, false);
        }
    }
    m_pending.clear();
}

QVariant Paginator::field(const QString& dataset, const QString& fieldName) {
    auto ref = m_fieldRefs.find({dataset, fieldName});
    if (ref == m_fieldRefs.end())
        ref = m_fieldRefs.insert({dataset, fieldName}, FieldRef{m_report.dataSource(dataset), fieldName.toLower(), {}});
    DataSource* src = ref->source;
    if (!src) {
        // Fields of a source the program does not provide read as empty; the report says which.
        noteMissingSource(dataset);
        return {};
    }
    if (const HeldRow* held = m_heldRows.value(src, nullptr)) {
        const auto it = held->constFind(ref->lowerName);
        if (it == held->cend()) throw ReportError(QStringLiteral("Unknown field %1.\"%2\"").arg(dataset, fieldName));
        return *it;
    }
    if (src->eof()) return {};
    if (!ref->known) ref->known = src->hasField(fieldName);
    if (!*ref->known) throw ReportError(QStringLiteral("Unknown field %1.\"%2\"").arg(dataset, fieldName));
    return src->value(fieldName);
}

QVariant Paginator::identifier(const QString& name) {
    if (sameName(name, QStringLiteral("Page#"))) return m_pageNo;
    if (sameName(name, QStringLiteral("TotalPages#"))) return m_totalPages;
    if (sameName(name, QStringLiteral("Line#"))) return m_line;
    if (sameName(name, QStringLiteral("Date"))) return m_report.now().date();
    if (sameName(name, QStringLiteral("Time"))) return m_report.now().time();
    if (sameName(name, QStringLiteral("Now"))) return m_report.now();
    const ReportVariable* variable = m_report.reportTemplate().findVariable(name);
    if (!variable) throw ReportError(QStringLiteral("Unknown variable \"%1\"").arg(name));
    if (variable->value.trimmed().isEmpty()) return QString();
    const QString key = name.toLower();
    auto it = m_variableExpressions.find(key);
    if (it == m_variableExpressions.end() || (*it)->source() != variable->value) {
        try {
            it = m_variableExpressions.insert(key, Expression::compile(variable->value));
        } catch (const ReportError& e) {
            throw ReportError(QStringLiteral("the variable \"%1\" (%2): %3").arg(name, variable->value, e.message()));
        }
    }
    if (m_variablesInUse.contains(key))
        throw ReportError(QStringLiteral("the variable \"%1\" refers to itself").arg(name));
    if (m_variablesInUse.size() >= kMaxVariableNesting)
        throw ReportError(QStringLiteral("the variable \"%1\" uses variables more than %2 deep")
                              .arg(name, QString::number(kMaxVariableNesting)));
    m_variablesInUse.insert(key);
    const std::shared_ptr<Expression> expression = *it;
    struct Leave {
        QSet<QString>& inUse;
        const QString& key;
        ~Leave() { inUse.remove(key); }
    } leave{m_variablesInUse, key};
    try {
        return expression->evaluate(*this);
    } catch (const ReportError& e) {
        throw ReportError(QStringLiteral("the variable \"%1\": %2").arg(name, e.message()));
    } catch (const std::exception& e) {
        throw ReportError(QStringLiteral("the variable \"%1\": %2").arg(name, QString::fromUtf8(e.what())));
    }
}

QVariant Paginator::userFunction(const QString& name, const QVariantList& args) {
    const UserFunctionHandler& handler = m_report.userFunctionHandler();
    if (!handler) throw ReportError(QStringLiteral("Unknown function \"%1\"").arg(name));
    return handler(name, args);
}

}  // namespace reportengine
