/*
 * Sorts the totals found in a page's texts, check expressions and variables into tables, then
 * feeds and resets them while bands print. Each table records which data band feeds a total and
 * what restarts it. collectAggregates rebuilds every table from m_nodes, m_roots and
 * m_pageObjects, so those must already be built for the page. After that, accumulate runs for each
 * printed band and resetAggregates runs when a data band or group starts again.
 */
#include "reportengine/Paginator.h"

#include "reportengine/PaginatorSteps.h"
#include "reportengine/ReportError.h"

namespace reportengine {

using namespace pagination;

namespace {

// These bands are printed per page or per column rather than per data row, so a total shown in one
// of them is sampled into pageTotals instead of being reset by a data band.
bool isPageBand(BandKind kind) {
    return kind == BandKind::PageHeader || kind == BandKind::PageFooter || kind == BandKind::ColumnHeader ||
           kind == BandKind::ColumnFooter || kind == BandKind::Overlay;
}

}  // namespace

// Every table is cleared first, so a later page of the template does not inherit this page's
// registrations.
void Paginator::collectAggregates(ReportPage& page) {
    m_rowAggregates.clear();
    m_pageRowAggregates.clear();
    m_resetAggregates.clear();
    m_pageAggregates.clear();
    m_columnAggregates.clear();
    m_aggregateOwners.clear();
    // Totals can sit in an object's text and in its check expression. Each one is registered with
    // the source it came from, so the error for an unknown band can quote that source.
    auto collect = [this](const Band& band, const ReportObject& o) {
        if (o.compiledText)
            for (Aggregate* agg : o.compiledText->aggregates()) registerAggregate(agg, band, o.name, "text", o.text);
        if (o.compiledCheck)
            for (Aggregate* agg : o.compiledCheck->aggregates())
                registerAggregate(agg, band, o.name, "expression", o.compiledCheck->source());
    };
    // Hidden bands are skipped, and table cells are scanned like ordinary objects.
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
    // Each total starts from zero for this page of the template.
    agg->reset();
    m_aggregateOwners.insert(agg, owner);
    // A total in a child band counts as one in the band the child belongs to.
    const Band& band = *ownerOf(printedIn);
    // The Footer and GroupFooter branches below only act when this lookup finds a node.
    DataNode* node = nodeWithFooter(&band);
    const Band* target = nullptr;
    // A named band wins, and the loop keeps the last node whose name matches; no match throws. An
    // unnamed total falls back to the node's data band, then to the first root band. With no roots
    // at all, it is fed by no band.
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
    // A total printed in a page or column band is not fed by the target's rows. Instead each of
    // those rows records the total's current value in its output.
    if (target) (pageTotal ? m_pageRowAggregates : m_rowAggregates)[target].append(agg);
    // Running totals are never registered for a reset, so they keep counting across groups and
    // pages.
    if (agg->isRunningTotal()) return;
    if (band.kind == BandKind::Footer && node) {
        m_resetAggregates[node->band].append(agg);
    } else if (band.kind == BandKind::GroupFooter && node) {
        const auto at = std::find(node->groupFooters.begin(), node->groupFooters.end(), &band);
        // Group headers and footers are paired by index, so the footer's position picks the header
        // whose restart resets this total.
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
            // A compile error only drops the variable here. Its totals are then never registered.
            continue;  // reported where the variable is used
        }
        m_variableExpressions.insert(variable.name.toLower(), expression);
        const QString owner = QStringLiteral("the variable \"%1\"").arg(variable.name);
        for (Aggregate* agg : expression->aggregates()) {
            agg->reset();
            m_aggregateOwners.insert(agg, owner);
            // A variable total defaults to the first root band; a named band replaces that default
            // with the last node whose name matches.
            const Band* target = m_roots.empty() ? nullptr : m_roots.front()->band;
            if (!agg->bandName().isEmpty()) {
                target = nullptr;
                for (const auto& n : m_nodes)
                    if (sameName(n->band->name, agg->bandName())) target = n->band;
                if (!target)
                    throw ReportError(QStringLiteral("%1: there is no data band \"%2\" in the total \"%3\"")
                                          .arg(owner, agg->bandName(), agg->source()));
            }
            // With no roots and no band name, the total is reset once and then never fed.
            if (!target) continue;
            m_rowAggregates[target].append(agg);
            if (!agg->isRunningTotal()) m_resetAggregates[target].append(agg);
        }
    }
}

// First feeds each total counted over this band's rows. Then it stores the current value of each
// total shown in a page or column band, so that value travels with this output to whatever page it
// lands on.
void Paginator::accumulate(const Band& band, BandOutput& out) {
    for (Aggregate* agg : m_rowAggregates.value(&band))
        namingObject(m_aggregateOwners.value(agg), "total", agg->source(), [&] { agg->accumulate(*this); });
    for (Aggregate* agg : m_pageRowAggregates.value(&band))
        out.pageTotals.emplace_back(agg, namingObject(m_aggregateOwners.value(agg), "total", agg->source(),
                                                      [&] { return agg->currentValue(*this); }));
}

void Paginator::resetAggregates(const Band* band) {
    // The key is a data band or a group header, as registered above. A band with nothing
    // registered resets nothing.
    for (Aggregate* agg : m_resetAggregates.value(band)) agg->reset();
}

}  // namespace reportengine
