#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "reportengine/Expression.h"
#include "reportengine/XmlNode.h"

namespace reportengine {

// Sizes and positions of bands and objects are in screen units of 96 per inch, as templates store
// them; paper sizes and margins are in millimetres.
constexpr double kUnitsPerInch = 96.0;
constexpr double kUnitsPerMm = kUnitsPerInch / 25.4;

enum class BandKind {
    ReportTitle,
    PageHeader,
    Header,
    MasterData,
    DetailData,
    Footer,
    GroupHeader,
    GroupFooter,
    ReportSummary,
    PageFooter,
    Child,
    ColumnHeader,
    ColumnFooter,
    Overlay,
    Unsupported
};
enum class ObjectKind { Memo, SysMemo, Line, Shape, Picture, CheckBox, BarCode, Table, Unsupported };
enum class HAlign { Left, Right, Center, Block };
enum class VAlign { Top, Bottom, Center };
enum class ShapeKind { Rectangle, RoundRectangle, Ellipse };
enum class StretchMode { None, ActualHeight, MaxHeight };
enum class FormatKind { Text, Numeric, DateTime, Boolean };

struct Frame {
    enum Side { Left = 1, Right = 2, Top = 4, Bottom = 8 };
    int sides = 0;
    double width = 1.0;
    QColor color = Qt::black;
    Qt::PenStyle style = Qt::SolidLine;
};

// How a text looks: its own font, colours and frame, or those of the style it names.
struct ObjectLook {
    QFont font;
    QColor fontColor;
    QColor fill;
    Frame frame;
};

struct ReportObject {
    ObjectKind kind = ObjectKind::Memo;
    QString name;
    QRectF geometry;  // relative to the band
    bool visible = true;

    // Text objects.
    QString text;
    QFont font;
    QColor fontColor = Qt::black;
    QColor fill;  // invalid: transparent
    Frame frame;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    StretchMode stretch = StretchMode::None;
    FormatKind formatKind = FormatKind::Text;
    QString formatString;
    bool hideZeros = false;
    bool allowExpressions = true;
    double gapX = 2.0;
    double gapY = 1.0;
    double lineSpacing = 2.0;
    QString dataSetName;
    QString dataField;

    // Shapes, lines, pictures and check boxes.
    ShapeKind shape = ShapeKind::Rectangle;
    double curve = 0.0;
    bool diagonal = false;
    QImage picture;
    bool keepAspectRatio = true;
    bool stretchPicture = true;
    bool checked = true;
    QString checkExpression;
    bool checkIsCross = true;
    QColor checkColor = Qt::black;

    // Texts with <b>, <i>, <u>, <s>, <sub>, <sup> and <font color=...> drawn as formatted text.
    bool allowHtml = false;

    // Bar codes: the kind ("bcCode39", "bcCode128", "bcCodeEAN13", "bcCodeQR"), the code from
    // `checkExpression` when it is set, else from `text`, and whether the code is written below.
    QString barType;
    bool showText = true;

    // Tables: their cells as texts placed from the table's top-left corner.
    std::vector<ReportObject> cells;

    QString styleName;
    // The look the named style gives, worked out when the template is read or prepared; the
    // object's own values stay as they are, so saving writes them back unchanged.
    std::shared_ptr<const ObjectLook> styleLook;

    XmlNode node;  // everything as it was read, including what this engine does not understand

    std::shared_ptr<TextTemplate> compiledText;
    std::shared_ptr<Expression> compiledCheck;
    QString checkError;
    QString compiledFrom;

    // The element name it is stored under; for an object made here, the one its kind is read from.
    QString className() const;
    // Compiles the text (or check expression) once; called after loading, and again before a run
    // when the text was changed since. Other compile errors are kept for the run to report;
    // an expression nested too deeply throws ExpressionTooDeep naming the object.
    void compile();
    void ensureCompiled();
    QString effectiveText() const;
    QString sourceKey() const;
    ObjectLook look() const;
};

struct Band {
    BandKind kind = BandKind::Unsupported;
    QString name;
    double top = 0.0;  // place in the designer, which decides the order bands belong together
    double height = 0.0;
    bool visible = true;
    bool canGrow = false;
    bool keepTogether = false;
    bool startNewPage = false;
    bool printOnFirstPage = true;
    bool reprintOnNewPage = false;
    QString dataSetName;
    int rowCount = 0;
    QString filter;
    QString condition;  // group headers
    // Data bands: 1 master, 2 detail, 3 sub-detail and so on; a band of a deeper level runs once for
    // every row of the band above it.
    int dataLevel = 0;
    QString childName;        // the child band printed right after this one
    bool keepFooter = false;  // data bands: the footer stays on the page of the last row
    std::vector<ReportObject> objects;
    XmlNode node;

    std::shared_ptr<Expression> compiledFilter;
    std::shared_ptr<Expression> compiledCondition;
    QString expressionError;

    QString className() const;
    bool isData() const { return kind == BandKind::MasterData || kind == BandKind::DetailData; }
    int level() const { return dataLevel > 0 ? dataLevel : (kind == BandKind::MasterData ? 1 : 2); }
    void compile();
    void ensureCompiled();
};

struct ReportPage {
    QString name;
    int columns = 1;           // page columns the data bands fill one after the other
    double columnWidth = 0.0;  // millimetres; 0: the printable width shared out

    double paperWidth = 210.0;
    double paperHeight = 297.0;
    double leftMargin = 10.0;
    double rightMargin = 10.0;
    double topMargin = 10.0;
    double bottomMargin = 10.0;
    bool landscape = false;
    std::vector<Band> bands;
    // Objects placed on the page outside any band: they print on every page at their place, measured
    // from the page's margins. objectSlots[i] is how many bands stood before objects[i] in the file,
    // so saving puts every object back where it was read.
    std::vector<ReportObject> objects;
    std::vector<int> objectSlots;
    XmlNode node;
};

// A named style of the report: the font, colours and frame that objects naming it take.
struct ReportStyle {
    QString name;
    XmlNode node;
};

struct ReportVariable {
    QString name;
    QString value;  // stored text: an expression, so a text constant is kept in single quotes
    XmlNode node;
};

// A report template in the classic banded ".fr3" layout.
class ReportTemplate {
public:
    static ReportTemplate fromXml(const QByteArray& data);
    static ReportTemplate fromFile(const QString& path);
    QByteArray toXml() const;
    void saveToFile(const QString& path) const;

    std::vector<ReportPage> pages;
    std::vector<ReportVariable> variables;
    QStringList dataSetNames;
    std::vector<ReportStyle> styles;

    const ReportStyle* findStyle(const QString& name) const;
    // Gives every object that names a style the look of that style (again after an edit).
    void applyStyles();

    const ReportVariable* findVariable(const QString& name) const;
    void setVariable(const QString& name, const QString& value);
    // Objects and bands whose class this engine cannot show, as "Name (Class)".
    QStringList unsupportedItems() const;
    // One message naming every object and band that cannot be drawn and is kept as it is; empty
    // when everything can be drawn.
    QString unsupportedMessage() const;
    QString reportName() const { return m_root.attribute(QStringLiteral("ReportOptions.Name")); }

private:
    static ReportTemplate readTemplate(XmlNode root);

    XmlNode m_root;
    QList<XmlNode> m_dataSetNodes;
};

// Encodes a text as a template text constant: in single quotes, inner quotes doubled.
QString quotedVariableValue(const QString& text);

}  // namespace reportengine
