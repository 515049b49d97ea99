#pragma once

#include <QHash>
#include <QSet>
#include <memory>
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
    HeldRow holdRow(DataSource* src) const;
    void renderFooter(const Band& footer, DataSource* src, const HeldRow& row);

    BandOutput render(const Band& band);
    // With `pieces`, a text that uses TotalPages# is worked out except for those parts.
    QString evaluateText(const ReportObject& object, QStringList* pieces = nullptr);
    QString formatValue(const ReportObject& object, const QVariant& value) const;
    void addObject(const ReportObject& object, const QRectF& rect, const QStringList& lines, const QString& text,
                   const QStringList& pieces, bool stretched, BandOutput& out);
    void addCheckBox(const ReportObject& object, const QRectF& rect, BandOutput& out);

    void place(BandOutput out);
    void placeNow(BandOutput& out);
    void beginKeep() { ++m_keepDepth; }
    void endKeep();
    BandOutput splitOff(BandOutput& out, double room);
    void append(BandOutput& out, double y);
    void startPage(bool first);
    void finishPage();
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
    std::vector<std::unique_ptr<DataNode>> m_nodes;
    std::vector<DataNode*> m_roots;

    bool m_pageOpen = false;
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
    QHash<const Aggregate*, QString> m_aggregateOwners;
    QHash<const DataSource*, const HeldRow*> m_heldRows;
    QString m_placing;  // the band being placed, for the message when there are too many pages

    QHash<QString, std::shared_ptr<Expression>> m_variableExpressions;
    QSet<QString> m_variablesInUse;
    QHash<QString, bool> m_knownFields;
    std::vector<std::pair<int, int>> m_pending;

    int m_rowsDone = 0;
    int m_rowsExpected = -1;
    int m_rowsSinceProgress = 0;
};

}  // namespace reportengine
