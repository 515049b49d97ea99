/*
 * Lays out each template page of a report into prepared output pages, and also serves as the
 * context that expressions call for fields, identifiers and user functions. preparePage compiles
 * the page's bands and objects and sorts the bands by their top. It then builds a tree of data
 * nodes, checks for errors and walks each root with runData, which places headers, rows, groups,
 * children and footers. The progress handler is called every few rows and can cancel, which
 * unwinds through Cancelled so that run returns false. Line counters, reprinted headers and held
 * rows are shared state that nested runData calls save, add to and remove from in matched pairs.
 */
#include "reportengine/Paginator.h"

#include <algorithm>

#include "reportengine/PaginatorSteps.h"
#include "reportengine/ReportError.h"
#include "reportengine/Values.h"

namespace reportengine {

using namespace pagination;

namespace {

// Progress is reported once per 64 rows, whether master or detail rows.
constexpr int kProgressEvery = 64;

// Child bands linked one from the other: longer chains than this are cut off.
constexpr int kMaxChildChain = 64;

// Variables that use variables: deeper chains than this are refused rather than risk the stack.
constexpr int kMaxVariableNesting = 32;

}  // namespace

Paginator::Paginator(Report& report, const ProgressHandler& progress) : m_report(report), m_progress(progress) {}

Paginator::~Paginator() = default;

// Only Cancelled is caught here, and a ReportError reaches the caller. The total page count is
// stored before resolvePending, so TotalPages# reads the final count from then on.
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
    // Page-level objects are copied into a made-up Overlay band named after the page, so they can
    // be handled like a band's objects.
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
    // A value of -1 means the row count is unknown; only the first root band's data source gives
    // the expected count.
    m_rowsExpected = -1;
    if (!m_roots.empty() && m_roots.front()->band)
        if (DataSource* src = m_report.dataSource(m_roots.front()->band->dataSetName)) m_rowsExpected = src->rowCount();

    startPage(true);
    for (DataNode* root : m_roots) runData(*root);
    // The summary comes after all data rows and before the last page is finished.
    if (m_summary) placeBand(*m_summary);
    finishPage();
}

// Child bands are keyed by lower-case name, so childName matches in any letter case, and a later
// child with the same name replaces an earlier one. A band already owned by a parent is not linked
// again.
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
        // This walks up from the band through its parents; meeting the child means the link would
        // close a loop. For example, with A linked to B, a link from B back to A finds A on the
        // way up and is skipped.
        for (const Band* up = band; up && !loop; up = m_parentOf.value(up, nullptr)) loop = up == child;
        if (loop) continue;
        m_childOf.insert(band, child);
        m_parentOf.insert(child, band);
    }
}

// Climbs to the top of a child chain, stopping after kMaxChildChain steps.
const Band* Paginator::ownerOf(const Band& band) const {
    const Band* owner = &band;
    for (int i = 0; i < kMaxChildChain && m_parentOf.contains(owner); ++i) owner = m_parentOf.value(owner);
    return owner;
}

// Sums the heights of the band and its linked children; a 20-unit band with a 10-unit child gives
// 30.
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

// Each band of the chain is appended at the current y, and m_y moves down by its height, without
// going through place.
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

// The sort is stable, so bands with equal tops keep their template order. Header and group header
// bands wait and attach to the next data band. The stack tracks levels: a data band nests under
// the nearest earlier data band of a lower level. For example, master (level 0) then detail (level
// 1) makes a child, while a second master pops back to a new root.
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
                    // Within a node, slots are searched from the innermost group outward. With
                    // groups G1 and G2 and footers listed F2 then F1, F2 fills slot 1 and F1 fills
                    // slot 0.
                    auto slot = std::find(footers.rbegin(), footers.rend(), nullptr);
                    if (slot != footers.rend()) {
                        *slot = band;
                        break;
                    }
                }
                break;
            case BandKind::Footer:
                // Popping until a node without a footer also closes any nodes skipped on the way,
                // so later data bands no longer nest under them.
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

// The first error found throws; invisible objects and bands are skipped, and cells are checked
// only for visible objects.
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

// A linear search over all nodes, matching either the data footer or any group footer.
Paginator::DataNode* Paginator::nodeWithFooter(const Band* footer) const {
    for (const auto& node : m_nodes) {
        if (node->footer == footer) return node.get();
        if (std::find(node->groupFooters.begin(), node->groupFooters.end(), footer) != node->groupFooters.end())
            return node.get();
    }
    return nullptr;
}

bool Paginator::rowPasses(const Band& band) {
    // With no compiled filter, every row passes.
    if (!band.compiledFilter) return true;
    return namingObject(band.name, "filter", band.filter,
                        [&] { return values::toBool(band.compiledFilter->evaluate(*this)); });
}

// The group key is the condition's value as text in the report's locale, and a new group starts
// when the text changes. With no condition it is always empty, so the group never breaks.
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
    // The handler returning false cancels the run, and Cancelled is caught in run.
    if (m_progress && !m_progress(m_rowsDone, m_rowsExpected, int(m_out.pages.size()))) throw Cancelled{};
}

void Paginator::holdRow(DataSource* src, HeldFields& fields, HeldRow& row) const {
    // The field list is read once per runData, and names are lowered to match the lowered key that
    // field() looks up.
    if (fields.empty())
        for (const QString& name : src->fieldNames()) fields.emplace_back(name, name.toLower());
    for (const auto& [name, lowered] : fields) row[lowered] = src->value(name);
}

void Paginator::renderFooter(const Band& footer, DataSource* src, const HeldRow& row) {
    // While the footer renders, fields of src are read from the held last row, because the source
    // has already moved past it. The guard below removes that entry even if placeBand throws. A
    // null src holds nothing.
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
    // A band without a data set repeats rowCount times, and a rowCount of zero or less prints
    // nothing.
    if (!band.dataSetName.isEmpty()) {
        src = m_report.dataSource(band.dataSetName);
        if (!src) {
            noteMissingSource(band.dataSetName);
            return;
        }
        // A detail band on the same source would move the master band's cursor, so it is refused.
        for (const DataNode* child : node.children)
            if (m_report.dataSource(child->band->dataSetName) == src)
                throw ReportError(QStringLiteral("%1: a detail band cannot walk the data source of its master band")
                                      .arg(child->band->name));
    } else if (band.rowCount <= 0) {
        return;
    }
    int counter = 0;
    auto atEnd = [&] { return src ? src->eof() : counter >= band.rowCount; };
    // Rows that fail the band's filter are skipped, and the filter is never evaluated once the
    // source is at its end.
    auto advance = [&] {
        do {
            if (src)
                src->next();
            else
                ++counter;
        } while (!atEnd() && !rowPasses(band));
    };
    if (src) src->first();
    // The first row must also pass the filter before anything is placed.
    if (!atEnd() && !rowPasses(band)) advance();
    // When no row passes, neither the header nor the footer is placed.
    if (atEnd()) return;

    const bool isRoot = std::find(m_roots.begin(), m_roots.end(), &node) != m_roots.end();
    // Rows are held only when a footer might read the last row's fields after the source has moved
    // on.
    const bool holdsRows = src && (node.footer || std::any_of(node.groupFooters.begin(), node.groupFooters.end(),
                                                              [](const Band* f) { return f != nullptr; }));
    HeldRow last;
    HeldFields heldFields;
    // Line# counts per data band; it is saved and restored so that nested details count their own
    // lines and the master resumes its count.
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
    // The first group (of those open) whose value the current row changes; the number of groups
    // when it changes none.
    const auto firstChangedGroup = [&] {
        for (size_t g = 0; g < node.groupHeaders.size(); ++g)
            if (g >= open || groupValue(*node.groupHeaders[g]) != groupValues[g]) return g;
        return node.groupHeaders.size();
    };
    // Group headers stay with the group's first row and group footers with its last: a heading
    // never ends a page alone and a total never starts one.
    const bool keepsGroupFooters =
        std::any_of(node.groupFooters.begin(), node.groupFooters.end(), [](const Band* f) { return f != nullptr; });
    bool footersKept = false;
    while (!atEnd()) {
        // For groups by country then city, a row with a new city in the same country gives 1: only
        // the city group closes and reopens. On the first row, open is 0, so every group opens.
        const size_t changed = firstChangedGroup();
        bool headersKept = false;
        if (changed < node.groupHeaders.size()) {
            closeGroups(node, changed, open, src, last);
            if (footersKept) endKeep();
            footersKept = false;
            // The new group headers are kept with the first row of the group; that keep ends once
            // the row and its children have been placed.
            beginKeep();
            headersKept = true;
            openGroups(node, changed, groupValues);
            open = node.groupHeaders.size();
        }
        ++m_line;
        BandOutput out;
        accumulate(band, out);
        // Up to three keeps nest around a row, and each one opened is closed by a matching
        // endKeep.
        if (keepFooter) beginKeep();
        if (band.keepTogether) beginKeep();
        if (keepsGroupFooters) beginKeep();
        BandOutput rendered = render(band);
        rendered.pageTotals = std::move(out.pageTotals);
        place(std::move(rendered));
        placeChildren(band);
        if (headersKept) endKeep();
        for (DataNode* child : node.children) runData(*child);
        if (band.keepTogether) endKeep();
        tick(isRoot);
        // The row is held after it is placed and before advancing, so last is always the row just
        // printed.
        if (holdsRows) holdRow(src, heldFields, last);
        advance();
        if (keepsGroupFooters) {
            // The row stays kept when footers follow it: at the end, or when a group closes.
            if (!atEnd() && firstChangedGroup() >= open)
                endKeep();
            else
                footersKept = true;
        }
        // With keepFooter, the last row's keep stays open until the footer is placed and is closed
        // after it.
        if (keepFooter && !atEnd()) endKeep();
    }
    // At the end, every open group closes, innermost first.
    closeGroups(node, 0, open, src, last);
    if (footersKept) endKeep();
    // The header stops being repeated on new pages once its data is done.
    if (node.header && node.header->reprintOnNewPage) std::erase(m_reprint, node.header);
    if (node.footer) renderFooter(*node.footer, holdsRows ? src : nullptr, last);
    if (keepFooter) endKeep();
    m_line = savedLine;
}

// Each group's value is stored when it opens, so later rows compare against it; the group's
// aggregates are reset here too.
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

// Groups close from the innermost one down to downTo, and their footers read the held last row.
// The keep begun in openGroups for a keepTogether header ends after its footer.
void Paginator::closeGroups(DataNode& node, size_t downTo, size_t& open, DataSource* src, const HeldRow& last) {
    while (open > downTo) {
        --open;
        const Band* header = node.groupHeaders[open];
        if (const Band* footer = node.groupFooters[open]) renderFooter(*footer, src, last);
        if (header->reprintOnNewPage) std::erase(m_reprint, header);
        if (header->keepTogether) endKeep();
    }
}

QVariant Paginator::field(const QString& dataset, const QString& fieldName) {
    // A FieldRef is cached for each dataset and field pair, so the source lookup and the field
    // check run once each.
    auto ref = m_fieldRefs.find({dataset, fieldName});
    if (ref == m_fieldRefs.end())
        ref = m_fieldRefs.insert({dataset, fieldName}, FieldRef{m_report.dataSource(dataset), fieldName.toLower(), {}});
    DataSource* src = ref->source;
    if (!src) {
        // Fields of a source the program does not provide read as empty; the report says which.
        noteMissingSource(dataset);
        return {};
    }
    // A held row takes priority over the live source while a footer is rendering.
    if (const HeldRow* held = m_heldRows.value(src, nullptr)) {
        const auto it = held->constFind(ref->lowerName);
        if (it == held->cend()) throw ReportError(QStringLiteral("Unknown field %1.\"%2\"").arg(dataset, fieldName));
        return *it;
    }
    // At the end of the source, fields read as empty rather than raising the unknown-field error.
    if (src->eof()) return {};
    if (!ref->known) ref->known = src->hasField(fieldName);
    if (!*ref->known) throw ReportError(QStringLiteral("Unknown field %1.\"%2\"").arg(dataset, fieldName));
    return src->value(fieldName);
}

QVariant Paginator::identifier(const QString& name) {
    // Built-in names are checked before template variables, so a variable with one of these names
    // is never reached.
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
    // The variable is compiled again when its text has changed since it was cached.
    if (it == m_variableExpressions.end() || (*it)->source() != variable->value) {
        try {
            it = m_variableExpressions.insert(key, Expression::compile(variable->value));
        } catch (const ReportError& e) {
            throw ReportError(QStringLiteral("the variable \"%1\" (%2): %3").arg(name, variable->value, e.message()));
        }
    }
    // The in-use set detects cycles; when A uses B and B uses A, the second entry of A throws.
    if (m_variablesInUse.contains(key))
        throw ReportError(QStringLiteral("the variable \"%1\" refers to itself").arg(name));
    if (m_variablesInUse.size() >= kMaxVariableNesting)
        throw ReportError(QStringLiteral("the variable \"%1\" uses variables more than %2 deep")
                              .arg(name, QString::number(kMaxVariableNesting)));
    m_variablesInUse.insert(key);
    const std::shared_ptr<Expression> expression = *it;
    // The guard takes the key out of the in-use set even when evaluation throws.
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
    // Without a handler, every user function is unknown.
    if (!handler) throw ReportError(QStringLiteral("Unknown function \"%1\"").arg(name));
    return handler(name, args);
}

}  // namespace reportengine
