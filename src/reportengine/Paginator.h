#pragma once

#include <QHash>
#include <QSet>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "reportengine/Expression.h"
#include "reportengine/Report.h"
#include "reportengine/TextLayout.h"

namespace reportengine {

// Runs the bands of a template over its data and lays the output out on pages. One run per
// preparation; the template's compiled expressions are read, and its aggregates fed and reset.
class Paginator : public EvalContext {
public:
    Paginator(Report& report, const ProgressHandler& progress);
    ~Paginator() override;

    bool run();
    PreparedReport takeResult() { return std::move(m_out); }
    // Data sources the template names that were not there; their bands printed nothing.
    const QStringList& missingSources() const { return m_missingSources; }

    QVariant field(const QString& dataset, const QString& field) override;
    QVariant identifier(const QString& name) override;
    QVariant userFunction(const QString& name, const QVariantList& args) override;
    QLocale locale() const override { return m_report.locale(); }

private:
    struct DataNode {
        Band* band = nullptr;
        int level = 1;
        Band* header = nullptr;
        Band* footer = nullptr;
        std::vector<Band*> groupHeaders;
        std::vector<Band*> groupFooters;
        std::vector<DataNode*> children;
    };
    struct BandOutput {
        const Band* band = nullptr;
        double height = 0.0;
        std::vector<Primitive> prims;
        // Values for page totals, added once the band has its page.
        std::vector<std::pair<Aggregate*, QVariant>> pageTotals;
        bool continued = false;
    };
    struct Cancelled {};
    // A data row kept for the footers that close its group, which are printed once the data
    // has already moved on to the next row.
    using HeldRow = QHash<QString, QVariant>;

    void preparePage(ReportPage& page);
    void buildStructure(ReportPage& page);
    void linkChildren(const std::vector<Band*>& bands);
    const Band* childOf(const Band& band) const { return m_childOf.value(&band, nullptr); }
    // The band a child band belongs to, through any chain of children.
    const Band* ownerOf(const Band& band) const;
    double chainHeight(const Band& band) const;
    void placeBand(const Band& band);
    void placeChildren(const Band& band);
    // Puts a band and its children at m_y without the checks for room, moving m_y past them.
    void putDirect(const Band& band, double x);
    void noteMissingSource(const QString& name);
    void checkCompileErrors(const ReportPage& page) const;
    void collectAggregates(ReportPage& page);
    DataNode* nodeWithFooter(const Band* footer) const;

    void runData(DataNode& node);
    void openGroups(DataNode& node, size_t from, std::vector<QString>& values);
    void closeGroups(DataNode& node, size_t downTo, size_t& open, DataSource* src, const HeldRow& last);
    QString groupValue(const Band& groupHeader);
    bool rowPasses(const Band& band);
    void resetAggregates(const Band* band);
    void registerAggregate(Aggregate* agg, const Band& band, const QString& owner, const char* what,
                           const QString& source);
    void collectVariableAggregates();
    void accumulate(const Band& band, BandOutput& out);
    void tick(bool masterRow);
    void reportProgress();
    // The source's fields by name as asked and in lower case, read once per run over the source.
    using HeldFields = std::vector<std::pair<QString, QString>>;
    void holdRow(DataSource* src, HeldFields& fields, HeldRow& row) const;
    void renderFooter(const Band& footer, DataSource* src, const HeldRow& row);

    BandOutput render(const Band& band);
    // With `pieces`, a text that uses TotalPages# is worked out except for those parts.
    QString evaluateText(const ReportObject& object, QStringList* pieces = nullptr);
    QString formatValue(const ReportObject& object, const QVariant& value) const;
    // An object of a band as it is about to be placed; texts with their evaluated text and lines.
    struct TextItem {
        const ReportObject* object = nullptr;
        QRectF rect;
        QRectF designed;
        QString text;
        QStringList pieces;
        QStringList lines;
        QString rich;
        double grow = 0.0;
        bool stretches = false;
    };
    QString shared(const QString& text);
    static TextItem placedAt(const ReportObject& object, const QRectF& rect);
    void addObject(const TextItem& item, BandOutput& out);
    void addCheckBox(const ReportObject& object, const QRectF& rect, BandOutput& out);
    void addBarCode(const ReportObject& object, const QRectF& rect, BandOutput& out);

    void place(BandOutput out);
    void placeNow(BandOutput& out);
    void beginKeep() { ++m_keepDepth; }
    void endKeep();
    BandOutput splitOff(BandOutput& out, double room);
    void append(BandOutput& out, double y, double x = 0.0);
    void startPage(bool first);
    void finishPage();
    void startColumn();
    void finishColumn();
    double columnOffset() const;
    void newPage();
    bool footerOnThisPage() const;
    void resolvePending();

    Report& m_report;
    const ProgressHandler& m_progress;
    TextLayout m_layout;
    PreparedReport m_out;

    ReportPage* m_page = nullptr;
    Band* m_title = nullptr;
    Band* m_pageHeader = nullptr;
    Band* m_pageFooter = nullptr;
    Band* m_summary = nullptr;
    Band* m_columnHeader = nullptr;
    Band* m_columnFooter = nullptr;
    Band* m_overlay = nullptr;
    // The page's objects outside bands, as a band of their own for every page of the template;
    // kept for the whole run, as texts waiting for the page count point into them.
    std::deque<Band> m_pageObjectBands;
    Band* m_pageObjects = nullptr;
    QHash<const Band*, const Band*> m_childOf;
    QHash<const Band*, const Band*> m_parentOf;
    QStringList m_missingSources;
    std::vector<std::unique_ptr<DataNode>> m_nodes;
    std::vector<DataNode*> m_roots;

    bool m_pageOpen = false;
    bool m_columnOpen = false;
    int m_column = 0;
    double m_columnTop = 0.0;
    double m_y = 0.0;
    double m_limit = 0.0;
    double m_bodyTop = 0.0;
    int m_pageNo = 0;
    int m_totalPages = 0;
    int m_line = 0;
    std::vector<const Band*> m_reprint;
    QSet<const Band*> m_suppressReprint;
    int m_keepDepth = 0;
    std::vector<BandOutput> m_kept;

    QHash<const Band*, QList<Aggregate*>> m_rowAggregates;
    QHash<const Band*, QList<Aggregate*>> m_pageRowAggregates;  // totals of page headers and footers
    QHash<const Band*, QList<Aggregate*>> m_resetAggregates;
    QList<Aggregate*> m_pageAggregates;
    QList<Aggregate*> m_columnAggregates;  // totals of column headers and footers
    QHash<const Aggregate*, QString> m_aggregateOwners;
    QHash<const DataSource*, const HeldRow*> m_heldRows;
    QString m_placing;  // the band being placed, for the message when there are too many pages

    QHash<QString, std::shared_ptr<Expression>> m_variableExpressions;
    QSet<QString> m_variablesInUse;
    // Each field as the template writes it, looked up once: its source and whether the source
    // has it (known once the source has had a row).
    struct FieldRef {
        DataSource* source = nullptr;
        QString lowerName;
        std::optional<bool> known;
    };
    QHash<std::pair<QString, QString>, FieldRef> m_fieldRefs;
    QSet<QString> m_sharedTexts;
    std::vector<std::pair<int, int>> m_pending;

    int m_rowsDone = 0;
    int m_rowsExpected = -1;
    int m_rowsSinceProgress = 0;
};

}  // namespace reportengine
