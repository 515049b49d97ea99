/*
 * Reads a template's XML tree into pages, bands, objects, variables, data set names and styles,
 * and writes them back by patching the node each item was read from, so attributes and elements
 * this engine does not model survive a save. When reading, the Datasets, Variables and page
 * elements of the root are replaced by marker nodes, and toXml turns those markers back into
 * regenerated sections at the same places. The put helpers change an attribute only when its value
 * differs from what is stored or, when it is absent, from the default. Objects and bands compile
 * their texts as they are read, so expressions nested too deeply surface from fromXml as a
 * ReportError. saveToFile reparses the text it is about to write before it replaces the file
 * through QSaveFile.
 */
#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

#include "reportengine/ReportError.h"
#include "reportengine/ReportTemplate.h"
#include "reportengine/TemplateXml.h"

namespace reportengine {

namespace {

// Marker names start with '#', so they cannot clash with element names read from a well-formed XML
// file; they only ever stand in the kept root between reading and toXml.
const QString kMarkerDatasets = QStringLiteral("#Datasets");
const QString kMarkerVariables = QStringLiteral("#Variables");
const QString kMarkerPages = QStringLiteral("#Pages");

// The order is the priority: the first of these an element carries is where its text is read from
// and written back to, and "Text" is used when it carries none.
const QStringList kTextAttributes{QStringLiteral("Text"), QStringLiteral("Memo.UTF8W"), QStringLiteral("Memo.UTF8"),
                                  QStringLiteral("Memo.Text")};

// ---- reading attribute values ----

bool readBool(const XmlNode& n, const QString& key, bool fallback) {
    // Only a case-insensitive "True" reads as true; any other value, "1" included, reads as false,
    // and only an absent attribute gives the fallback.
    if (!n.hasAttribute(key)) return fallback;
    return n.attribute(key).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

// Desktops whose locale writes decimals with a comma save numbers as "264,5671".
double parseNumber(const QString& text, bool* ok) {
    double v = text.toDouble(ok);
    if (!*ok && text.count(QLatin1Char(',')) == 1 && !text.contains(QLatin1Char('.'))) {
        QString dotted = text;
        v = dotted.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(ok);
    }
    return v;
}

double readNumber(const XmlNode& n, const QString& key, double fallback) {
    bool ok = false;
    const double v = parseNumber(n.attribute(key), &ok);
    // A missing attribute parses as an empty string and fails, and infinite or NaN results are
    // refused too, so both give the fallback.
    return ok && std::isfinite(v) ? v : fallback;
}

// Attributes whose stored text shows the element's decimal style; one comma in any of them marks
// the whole element.
const QStringList kPlaceAttributes{QStringLiteral("Left"),        QStringLiteral("Top"),
                                   QStringLiteral("Width"),       QStringLiteral("Height"),
                                   QStringLiteral("PaperWidth"),  QStringLiteral("PaperHeight"),
                                   QStringLiteral("LeftMargin"),  QStringLiteral("TopMargin"),
                                   QStringLiteral("Frame.Width"), QStringLiteral("ReportOptions.CreateDate")};

// Whether the element writes its fractions with a decimal comma, so changed numbers keep that form.
bool usesDecimalComma(const XmlNode& n) {
    for (const auto& key : kPlaceAttributes)
        if (n.attribute(key).contains(QLatin1Char(','))) return true;
    return false;
}

// The integer that is read and written for no colour, which becomes an invalid QColor; fills treat
// that as transparent.
constexpr int kColorNone = 0x1FFFFFFF;

// The integer holds red in its low byte, then green, then blue: 255 gives (255, 0, 0) and 16711680
// gives (0, 0, 255). Negative values are looked up by their low byte.
QColor colorFromInt(qint64 v) {
    if (v == kColorNone) return {};
    if (v < 0) {
        // System colours: the few that templates use for text and fills.
        switch (v & 0xFF) {
            case 5: return Qt::white;                  // window
            case 15: return QColor(0xF0, 0xF0, 0xF0);  // button face
            default: return Qt::black;
        }
    }
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

QColor readColor(const XmlNode& n, const QString& key, const QColor& fallback) {
    if (!n.hasAttribute(key)) return fallback;
    const QString s = n.attribute(key);
    bool ok = false;
    // A leading '$' marks hexadecimal, e.g. "$FF" gives red; anything else must be a decimal
    // integer. Text that is neither is tried as a colour name, case-insensitively, and an unknown
    // name gives the fallback.
    const qint64 v = s.startsWith(QLatin1Char('$')) ? s.mid(1).toLongLong(&ok, 16) : s.toLongLong(&ok);
    if (ok) return colorFromInt(v);
    static const QHash<QString, QColor> named{{QStringLiteral("clblack"), Qt::black},
                                              {QStringLiteral("clwhite"), Qt::white},
                                              {QStringLiteral("clred"), QColor(255, 0, 0)},
                                              {QStringLiteral("clgreen"), QColor(0, 128, 0)},
                                              {QStringLiteral("clblue"), QColor(0, 0, 255)},
                                              {QStringLiteral("clnavy"), QColor(0, 0, 128)},
                                              {QStringLiteral("clgray"), QColor(128, 128, 128)},
                                              {QStringLiteral("clsilver"), QColor(192, 192, 192)},
                                              {QStringLiteral("clmaroon"), QColor(128, 0, 0)},
                                              {QStringLiteral("clnone"), QColor()}};
    return named.value(s.toLower(), fallback);
}

// The inverse of colorFromInt for valid colours, with alpha dropped; an invalid colour is written
// as kColorNone so it reads back invalid.
QString colorText(const QColor& c) {
    if (!c.isValid()) return QString::number(kColorNone);
    return QString::number(c.red() | (c.green() << 8) | (c.blue() << 16));
}

QString numberText(double v) {
    // Whole values below 1e12 are written without a fraction ("12"); others get ten significant
    // digits, so 1/3 becomes "0.3333333333".
    if (v == std::floor(v) && std::fabs(v) < 1e12) return QString::number(qlonglong(v));
    return QString::number(v, 'g', 10);
}

// ---- writing attribute values: an attribute already present is rewritten only when its value
// changed, and a missing one is added only when it differs from the default, so saving an unchanged
// template writes it back as it was read ----

void putText(XmlNode& n, const QString& key, const QString& value, const QString& def = {}) {
    // For example, an absent DataField stays absent while the value is empty, but a present one is
    // rewritten even to an empty value.
    if (n.hasAttribute(key) ? n.attribute(key) == value : value == def) return;
    n.setAttribute(key, value);
}

void putBool(XmlNode& n, const QString& key, bool value, bool def) {
    // Compares the parsed meaning, so a stored "true" or "TRUE" that already says the same is kept
    // in its own spelling.
    if (n.hasAttribute(key) ? readBool(n, key, def) == value : value == def) return;
    n.setAttribute(key, value ? QStringLiteral("True") : QStringLiteral("False"));
}

void putNumber(XmlNode& n, const QString& key, double value, double def) {
    // Values within 1e-6 count as equal, so one that only went through parsing and printing is not
    // rewritten. New text takes the element's decimal style: on an element holding Left="10,5", a
    // width of 20.25 is written as "20,25".
    if (n.hasAttribute(key) ? std::fabs(readNumber(n, key, def) - value) < 1e-6 : std::fabs(value - def) < 1e-6) return;
    QString text = numberText(value);
    if (usesDecimalComma(n)) text.replace(QLatin1Char('.'), QLatin1Char(','));
    n.setAttribute(key, text);
}

void putColor(XmlNode& n, const QString& key, const QColor& value, const QColor& def) {
    if (n.hasAttribute(key) ? readColor(n, key, def) == value : value == def) return;
    n.setAttribute(key, colorText(value));
}

template <typename E>
struct EnumName {
    E value;
    const char* name;
};

template <typename E, size_t N>
E readEnum(const XmlNode& n, const QString& key, const EnumName<E> (&names)[N], E fallback) {
    const QString s = n.attribute(key);
    for (const auto& e : names)
        if (s.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0) return e.value;
    return fallback;
}

template <typename E, size_t N>
void putEnum(XmlNode& n, const QString& key, const EnumName<E> (&names)[N], E value, E def) {
    // Writes the spelling paired with the value; a value that has no entry in the table leaves the
    // attribute as it was.
    if (n.hasAttribute(key) ? readEnum(n, key, names, def) == value : value == def) return;
    for (const auto& e : names)
        if (e.value == value) n.setAttribute(key, QLatin1String(e.name));
}

const EnumName<HAlign> kHAligns[] = {
    {HAlign::Left, "haLeft"}, {HAlign::Right, "haRight"}, {HAlign::Center, "haCenter"}, {HAlign::Block, "haBlock"}};
const EnumName<VAlign> kVAligns[] = {
    {VAlign::Top, "vaTop"}, {VAlign::Bottom, "vaBottom"}, {VAlign::Center, "vaCenter"}};
const EnumName<ShapeKind> kShapes[] = {{ShapeKind::Rectangle, "skRectangle"},
                                       {ShapeKind::RoundRectangle, "skRoundRectangle"},
                                       {ShapeKind::Ellipse, "skEllipse"}};
const EnumName<StretchMode> kStretchModes[] = {{StretchMode::None, "smDontStretch"},
                                               {StretchMode::ActualHeight, "smActualHeight"},
                                               {StretchMode::MaxHeight, "smMaxHeight"}};
const EnumName<FormatKind> kFormatKinds[] = {{FormatKind::Text, "fkText"},
                                             {FormatKind::Numeric, "fkNumeric"},
                                             {FormatKind::DateTime, "fkDateTime"},
                                             {FormatKind::Boolean, "fkBoolean"}};
// Only these four pen styles are written; on reading, any other name gives a solid line.
const EnumName<Qt::PenStyle> kFrameStyles[] = {
    {Qt::SolidLine, "fsSolid"}, {Qt::DashLine, "fsDash"}, {Qt::DotLine, "fsDot"}, {Qt::DashDotLine, "fsDashDot"}};

// Element names with their kinds; the first name of a kind is the one a band or object made here
// is saved under. Data bands of the deeper levels are detail bands with a level of their own.
struct BandClass {
    const char* name;
    BandKind kind;
    int level;
};
// Element names are matched case-sensitively. The level column gives the data level of each data
// band, and bandClassName picks the first entry with a matching kind alone.
const BandClass kBandClasses[] = {
    {"TfrxReportTitle", BandKind::ReportTitle, 0},
    {"TfrxPageHeader", BandKind::PageHeader, 0},
    {"TfrxHeader", BandKind::Header, 0},
    {"TfrxMasterData", BandKind::MasterData, 1},
    {"TfrxDetailData", BandKind::DetailData, 2},
    {"TfrxSubdetailData", BandKind::DetailData, 3},
    {"TfrxDataBand4", BandKind::DetailData, 4},
    {"TfrxDataBand5", BandKind::DetailData, 5},
    {"TfrxDataBand6", BandKind::DetailData, 6},
    {"TfrxFooter", BandKind::Footer, 0},
    {"TfrxGroupHeader", BandKind::GroupHeader, 0},
    {"TfrxGroupFooter", BandKind::GroupFooter, 0},
    {"TfrxReportSummary", BandKind::ReportSummary, 0},
    {"TfrxPageFooter", BandKind::PageFooter, 0},
    {"TfrxChild", BandKind::Child, 0},
    {"TfrxColumnHeader", BandKind::ColumnHeader, 0},
    {"TfrxColumnFooter", BandKind::ColumnFooter, 0},
    {"TfrxOverlay", BandKind::Overlay, 0},
};

// Null for a name that is not in the table, which readBand reads as an unsupported band.
const BandClass* bandClass(const QString& name) {
    for (const auto& c : kBandClasses)
        if (name == QLatin1String(c.name)) return &c;
    return nullptr;
}

QString bandClassName(BandKind kind) {
    for (const auto& c : kBandClasses)
        if (c.kind == kind) return QLatin1String(c.name);
    return {};
}

// Built once on first use. QHash lookups are case-sensitive, so both spellings of the 2D bar code
// element are listed, and both map to BarCode.
const QHash<QString, ObjectKind>& objectKinds() {
    static const QHash<QString, ObjectKind> kinds{
        {QStringLiteral("TfrxMemoView"), ObjectKind::Memo},
        {QStringLiteral("TfrxSysMemoView"), ObjectKind::SysMemo},
        {QStringLiteral("TfrxLineView"), ObjectKind::Line},
        {QStringLiteral("TfrxShapeView"), ObjectKind::Shape},
        {QStringLiteral("TfrxPictureView"), ObjectKind::Picture},
        {QStringLiteral("TfrxCheckBoxView"), ObjectKind::CheckBox},
        {QStringLiteral("TfrxBarCodeView"), ObjectKind::BarCode},
        {QStringLiteral("TfrxBarcode2DView"), ObjectKind::BarCode},
        {QStringLiteral("TfrxBarCode2DView"), ObjectKind::BarCode},
        {QStringLiteral("TfrxTableObject"), ObjectKind::Table},
    };
    return kinds;
}

// The name a new object of each kind is saved under; a 2D bar code made here is saved as
// TfrxBarCodeView. Unsupported gives an empty name, and writeBand and writePage drop children that
// have one.
QString objectClassName(ObjectKind kind) {
    switch (kind) {
        case ObjectKind::Memo: return QStringLiteral("TfrxMemoView");
        case ObjectKind::SysMemo: return QStringLiteral("TfrxSysMemoView");
        case ObjectKind::Line: return QStringLiteral("TfrxLineView");
        case ObjectKind::Shape: return QStringLiteral("TfrxShapeView");
        case ObjectKind::Picture: return QStringLiteral("TfrxPictureView");
        case ObjectKind::CheckBox: return QStringLiteral("TfrxCheckBoxView");
        case ObjectKind::BarCode: return QStringLiteral("TfrxBarCodeView");
        case ObjectKind::Table: return QStringLiteral("TfrxTableObject");
        case ObjectKind::Unsupported: break;
    }
    return {};
}

QString normalizeLineBreaks(QString s) {
    // CRLF is replaced first, so "\r\n" becomes one "\n" rather than two.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

// Picture data is stored as hex: a length-prefixed graphic class name, then the file itself.
// Looking for the image's own signature copes with the variations between versions.
QImage decodePicture(const QString& hex) {
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    // Each signature is looked for in turn, and the first one that is found and whose bytes from
    // there load as an image wins. An empty or undecodable attribute gives a null QImage.
    for (const QByteArray& sig : {QByteArray("\x89PNG", 4), QByteArray("\xFF\xD8\xFF", 3), QByteArray("BM", 2)}) {
        const qsizetype at = bytes.indexOf(sig);
        if (at < 0) continue;
        QImage image;
        if (image.loadFromData(bytes.mid(at))) return image;
    }
    return {};
}

QString encodePicture(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QByteArray className("TPngImage");
    // A length byte (9 here), the class name, then the PNG bytes, all in upper-case hex.
    // decodePicture finds the PNG by its signature, not by this prefix.
    return QString::fromLatin1((QByteArray(1, char(className.size())) + className + png).toHex().toUpper());
}

QFont readFont(const XmlNode& n) {
    QFont font(n.attribute(QStringLiteral("Font.Name"), QStringLiteral("Arial")));
    // A blank family name falls back on Arial, as a missing one does.
    if (font.family().trimmed().isEmpty()) font.setFamily(QStringLiteral("Arial"));
    // Font.Height holds a negative pixel height, so the default -13 gives a 13-pixel font; the
    // absolute value is rounded and kept at 1 or more.
    const int height = int(std::lround(std::fabs(readNumber(n, QStringLiteral("Font.Height"), -13))));
    font.setPixelSize(std::max(1, height));
    // Style bits: 1 bold, 2 italic, 4 underline, 8 strikeout, so 5 means bold and underlined. A
    // non-numeric value gives 0.
    const int style = n.attribute(QStringLiteral("Font.Style")).toInt();
    font.setBold(style & 1);
    font.setItalic(style & 2);
    font.setUnderline(style & 4);
    font.setStrikeOut(style & 8);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void writeFont(XmlNode& n, const QFont& font) {
    putText(n, QStringLiteral("Font.Name"), font.family(), QStringLiteral("Arial"));
    // The height is written negative again, so a 13-pixel font matches the default -13 and an
    // absent attribute stays absent.
    putNumber(n, QStringLiteral("Font.Height"), -font.pixelSize(), -13);
    const int style =
        (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) | (font.strikeOut() ? 8 : 0);
    putNumber(n, QStringLiteral("Font.Style"), style, 0);
}

QRectF readGeometry(const XmlNode& n) {
    // Each missing or unreadable coordinate reads as 0.
    return QRectF(readNumber(n, QStringLiteral("Left"), 0), readNumber(n, QStringLiteral("Top"), 0),
                  readNumber(n, QStringLiteral("Width"), 0), readNumber(n, QStringLiteral("Height"), 0));
}

void writeGeometry(XmlNode& n, const QRectF& r) {
    putNumber(n, QStringLiteral("Left"), r.left(), 0);
    putNumber(n, QStringLiteral("Top"), r.top(), 0);
    putNumber(n, QStringLiteral("Width"), r.width(), 0);
    putNumber(n, QStringLiteral("Height"), r.height(), 0);
}

Frame readFrame(const XmlNode& n) {
    Frame f;
    // A bit mask of Frame::Side, e.g. 15 for all four sides; a non-numeric value gives 0, no
    // sides.
    f.sides = n.attribute(QStringLiteral("Frame.Typ")).toInt();
    f.width = readNumber(n, QStringLiteral("Frame.Width"), 1.0);
    f.color = readColor(n, QStringLiteral("Frame.Color"), Qt::black);
    f.style = readEnum(n, QStringLiteral("Frame.Style"), kFrameStyles, Qt::SolidLine);
    return f;
}

void writeFrame(XmlNode& n, const Frame& f) {
    // The sides are written through putNumber, so a mask is stored as a whole number such as "15".
    putNumber(n, QStringLiteral("Frame.Typ"), f.sides, 0);
    putNumber(n, QStringLiteral("Frame.Width"), f.width, 1.0);
    putColor(n, QStringLiteral("Frame.Color"), f.color, Qt::black);
    putEnum(n, QStringLiteral("Frame.Style"), kFrameStyles, f.style, Qt::SolidLine);
}

// When no text attribute is present, "Text" is used both to read (giving empty text) and to write.
QString textAttributeOf(const XmlNode& n) {
    for (const auto& key : kTextAttributes)
        if (n.hasAttribute(key)) return key;
    return kTextAttributes.first();
}

// Declared ahead because table cells are read as objects while readObject itself reads tables.
ReportObject readObject(const XmlNode& node);

// The largest rows times columns product whose cells are read.
constexpr qint64 kMaxTableCells = 100000;

// A table lists its columns (with their widths) and its rows (with their heights), each row holding
// its cells in column order; a cell may span several columns or rows.
void readTableCells(ReportObject& table) {
    std::vector<double> columnLefts{0.0};
    std::vector<double> rowTops{0.0};
    for (const auto& child : table.node.children) {
        if (child.name == QLatin1String("TfrxTableColumn"))
            columnLefts.push_back(columnLefts.back() + readNumber(child, QStringLiteral("Width"), 0));
        else if (child.name == QLatin1String("TfrxTableRow"))
            rowTops.push_back(rowTops.back() + readNumber(child, QStringLiteral("Height"), 0));
    }
    const int columns = int(columnLefts.size()) - 1;
    const int rows = int(rowTops.size()) - 1;
    // A table larger than any form is drawn empty rather than worked through cell by cell.
    if (qint64(rows) * qint64(columns) > kMaxTableCells) return;
    // Cells covered by a span of an earlier cell are skipped, as the file lists them too.
    std::vector<std::vector<bool>> covered(size_t(rows), std::vector<bool>(size_t(std::max(columns, 0)), false));
    // Counts row elements only, so cells line up with rowTops even when other children stand
    // between rows.
    int row = 0;
    for (const auto& rowNode : table.node.children) {
        if (rowNode.name != QLatin1String("TfrxTableRow")) continue;
        int column = 0;
        for (const auto& cellNode : rowNode.children) {
            // Cells listed beyond the declared columns are ignored.
            if (column >= columns) break;
            if (covered[size_t(row)][size_t(column)]) {
                // A covered cell still uses up its column, matching its own entry in the file.
                ++column;
                continue;
            }
            // Spans end where an earlier span begins, so no cell is covered twice.
            int colSpan = std::clamp(cellNode.attribute(QStringLiteral("ColSpan")).toInt(), 1, columns - column);
            // The span is cut at the first column already covered, and the loop condition then
            // ends: column 0, ColSpan 3, with column 2 covered gives a span of 2.
            for (int c = column + 1; c < column + colSpan; ++c)
                if (covered[size_t(row)][size_t(c)]) colSpan = c - column;
            // Rows are clamped the same way and then cut above the first row in which any of the
            // span's columns is already covered.
            int rowSpan = std::clamp(cellNode.attribute(QStringLiteral("RowSpan")).toInt(), 1, rows - row);
            for (int r = row + 1; r < row + rowSpan; ++r) {
                const auto& line = covered[size_t(r)];
                if (std::any_of(line.begin() + column, line.begin() + column + colSpan, [](bool b) { return b; }))
                    rowSpan = r - row;
            }
            for (int r = row; r < row + rowSpan; ++r)
                for (int c = column; c < column + colSpan; ++c) covered[size_t(r)][size_t(c)] = true;
            // Each cell is read like an object and made a text, whatever its element name, placed
            // from the table's top-left corner: rowTops {0, 10, 25} with row 0 and rowSpan 2 give
            // top 0 and height 25.
            ReportObject cell = readObject(cellNode);
            cell.kind = ObjectKind::Memo;
            cell.geometry = QRectF(columnLefts[size_t(column)], rowTops[size_t(row)],
                                   columnLefts[size_t(column + colSpan)] - columnLefts[size_t(column)],
                                   rowTops[size_t(row + rowSpan)] - rowTops[size_t(row)]);
            // Needed because readObject compiled the cell under its element's kind and recorded a
            // key equal to a text's key, so ensureCompiled would not build the text template
            // later.
            cell.compile();
            table.cells.push_back(std::move(cell));
            // The next cell of the row starts after the span.
            column += colSpan;
        }
        ++row;
    }
}

// Every attribute any kind uses is read whatever the kind, and the whole node is kept, so
// writeObject can patch it and leave the rest as read. An unknown element name gives an
// Unsupported object that is still read.
ReportObject readObject(const XmlNode& node) {
    ReportObject o;
    o.node = node;
    o.kind = objectKinds().value(node.name, ObjectKind::Unsupported);
    o.name = node.attribute(QStringLiteral("Name"));
    o.geometry = readGeometry(node);
    o.visible = readBool(node, QStringLiteral("Visible"), true);
    o.text = normalizeLineBreaks(node.attribute(textAttributeOf(node)));
    o.font = readFont(node);
    o.fontColor = readColor(node, QStringLiteral("Font.Color"), Qt::black);
    o.fill = readColor(node, QStringLiteral("Color"), QColor());
    o.frame = readFrame(node);
    o.hAlign = readEnum(node, QStringLiteral("HAlign"), kHAligns, HAlign::Left);
    o.vAlign = readEnum(node, QStringLiteral("VAlign"), kVAligns, VAlign::Top);
    o.wordWrap = readBool(node, QStringLiteral("WordWrap"), true);
    o.stretch = readEnum(node, QStringLiteral("StretchMode"), kStretchModes, StretchMode::None);
    o.formatKind = readEnum(node, QStringLiteral("DisplayFormat.Kind"), kFormatKinds, FormatKind::Text);
    o.formatString = node.attribute(QStringLiteral("DisplayFormat.FormatStr"));
    o.hideZeros = readBool(node, QStringLiteral("HideZeros"), false);
    o.allowExpressions = readBool(node, QStringLiteral("AllowExpressions"), true);
    o.gapX = readNumber(node, QStringLiteral("GapX"), 2.0);
    o.gapY = readNumber(node, QStringLiteral("GapY"), 1.0);
    o.lineSpacing = readNumber(node, QStringLiteral("LineSpacing"), 2.0);
    // DataSetName is preferred; DataSet is read only when DataSetName is absent.
    o.dataSetName = node.attribute(QStringLiteral("DataSetName"), node.attribute(QStringLiteral("DataSet")));
    o.dataField = node.attribute(QStringLiteral("DataField"));
    o.shape = readEnum(node, QStringLiteral("Shape"), kShapes, ShapeKind::Rectangle);
    o.curve = readNumber(node, QStringLiteral("Curve"), 0.0);
    o.diagonal = readBool(node, QStringLiteral("Diagonal"), false);
    o.picture = decodePicture(node.attribute(QStringLiteral("Picture.PropData")));
    o.keepAspectRatio = readBool(node, QStringLiteral("KeepAspectRatio"), true);
    o.stretchPicture = readBool(node, QStringLiteral("Stretched"), true);
    o.checked = readBool(node, QStringLiteral("Checked"), true);
    o.checkExpression = node.attribute(QStringLiteral("Expression"));
    // Any style other than exactly "csCheck", a missing one included, draws a cross.
    o.checkIsCross =
        node.attribute(QStringLiteral("CheckStyle"), QStringLiteral("csCross")) != QLatin1String("csCheck");
    o.checkColor = readColor(node, QStringLiteral("CheckColor"), Qt::black);
    o.allowHtml = readBool(node, QStringLiteral("AllowHTMLTags"), false);
    o.styleName = node.attribute(QStringLiteral("Style"));
    if (o.kind == ObjectKind::BarCode) {
        // An element whose name contains "2D" in any case defaults to a QR code; other bar codes
        // have no default type.
        const bool twoD = node.name.contains(QLatin1String("2D"), Qt::CaseInsensitive);
        o.barType = node.attribute(QStringLiteral("BarType"), twoD ? QStringLiteral("bcCodeQR") : QString());
        o.showText = readBool(node, QStringLiteral("ShowText"), true);
    }
    // Cells are read before the table compiles, and compiling the table compiles its cells again
    // under the cell count as key.
    if (o.kind == ObjectKind::Table) readTableCells(o);
    // Compiled as it is read, so an expression nested too deeply stops reading the template.
    o.compile();
    return o;
}

XmlNode writeObject(const ReportObject& o) {
    XmlNode n = o.node;
    // Tables and unsupported objects are written back exactly as read.
    if (o.kind == ObjectKind::Unsupported || o.kind == ObjectKind::Table) return n;
    n.name = o.className();
    putText(n, QStringLiteral("Name"), o.name);
    writeGeometry(n, o.geometry);
    putBool(n, QStringLiteral("Visible"), o.visible, true);
    writeFrame(n, o.frame);
    switch (o.kind) {
        case ObjectKind::Memo:
        case ObjectKind::SysMemo: {
            const QString key = textAttributeOf(n);
            // Compared after normalizing, so an unchanged text stored with CRLF is left alone; a
            // changed one is written with CRLF breaks under the key it was read from.
            if (normalizeLineBreaks(n.attribute(key)) != o.text) {
                QString stored = o.text;
                n.setAttribute(key, stored.replace(QLatin1Char('\n'), QLatin1String("\r\n")));
            }
            writeFont(n, o.font);
            putColor(n, QStringLiteral("Font.Color"), o.fontColor, Qt::black);
            putColor(n, QStringLiteral("Color"), o.fill, QColor());
            putEnum(n, QStringLiteral("HAlign"), kHAligns, o.hAlign, HAlign::Left);
            putEnum(n, QStringLiteral("VAlign"), kVAligns, o.vAlign, VAlign::Top);
            putBool(n, QStringLiteral("WordWrap"), o.wordWrap, true);
            putEnum(n, QStringLiteral("StretchMode"), kStretchModes, o.stretch, StretchMode::None);
            putEnum(n, QStringLiteral("DisplayFormat.Kind"), kFormatKinds, o.formatKind, FormatKind::Text);
            putText(n, QStringLiteral("DisplayFormat.FormatStr"), o.formatString);
            putBool(n, QStringLiteral("HideZeros"), o.hideZeros, false);
            putBool(n, QStringLiteral("AllowExpressions"), o.allowExpressions, true);
            putNumber(n, QStringLiteral("GapX"), o.gapX, 2.0);
            putNumber(n, QStringLiteral("GapY"), o.gapY, 1.0);
            putNumber(n, QStringLiteral("LineSpacing"), o.lineSpacing, 2.0);
            putText(n, QStringLiteral("DataField"), o.dataField);
            putText(n, QStringLiteral("DataSetName"), o.dataSetName);
            break;
        }
        case ObjectKind::Shape:
            putEnum(n, QStringLiteral("Shape"), kShapes, o.shape, ShapeKind::Rectangle);
            putNumber(n, QStringLiteral("Curve"), o.curve, 0.0);
            putColor(n, QStringLiteral("Color"), o.fill, QColor());
            break;
        case ObjectKind::Line: putBool(n, QStringLiteral("Diagonal"), o.diagonal, false); break;
        case ObjectKind::Picture:
            // The stored data is decoded and compared with the image, so an unchanged picture
            // keeps its stored bytes and format; only a changed one is re-encoded as PNG, and a
            // cleared one removes the attribute.
            if (decodePicture(n.attribute(QStringLiteral("Picture.PropData"))) != o.picture) {
                if (o.picture.isNull())
                    n.removeAttribute(QStringLiteral("Picture.PropData"));
                else
                    n.setAttribute(QStringLiteral("Picture.PropData"), encodePicture(o.picture));
            }
            putBool(n, QStringLiteral("KeepAspectRatio"), o.keepAspectRatio, true);
            putBool(n, QStringLiteral("Stretched"), o.stretchPicture, true);
            break;
        case ObjectKind::CheckBox:
            putBool(n, QStringLiteral("Checked"), o.checked, true);
            putText(n, QStringLiteral("Expression"), o.checkExpression);
            putText(n, QStringLiteral("CheckStyle"),
                    o.checkIsCross ? QStringLiteral("csCross") : QStringLiteral("csCheck"), QStringLiteral("csCross"));
            putColor(n, QStringLiteral("CheckColor"), o.checkColor, Qt::black);
            putText(n, QStringLiteral("DataField"), o.dataField);
            putText(n, QStringLiteral("DataSetName"), o.dataSetName);
            break;
        case ObjectKind::BarCode:
            // Only the code's sources are written; the bar type and ShowText stay as they are
            // stored in the node.
            putText(n, QStringLiteral("Expression"), o.checkExpression);
            putText(n, QStringLiteral("Text"), o.text);
            break;
        case ObjectKind::Table:
        case ObjectKind::Unsupported: break;
    }
    return n;
}

// The element name gives the kind and data level; an unknown name gives an unsupported band of
// level 0. The node is copied without its children, which become objects, except for an
// unsupported band, which keeps them in its node and has no objects.
Band readBand(const XmlNode& node) {
    Band b;
    const BandClass* cls = bandClass(node.name);
    b.kind = cls ? cls->kind : BandKind::Unsupported;
    b.dataLevel = cls ? cls->level : 0;
    b.childName = node.attribute(QStringLiteral("Child"));
    b.keepFooter = readBool(node, QStringLiteral("KeepFooter"), false);
    b.node = node;
    b.node.children.clear();
    b.name = node.attribute(QStringLiteral("Name"));
    b.top = readNumber(node, QStringLiteral("Top"), 0);
    b.height = readNumber(node, QStringLiteral("Height"), 0);
    b.visible = readBool(node, QStringLiteral("Visible"), true);
    // The designer's Stretched attribute is what canGrow reads.
    b.canGrow = readBool(node, QStringLiteral("Stretched"), false);
    b.keepTogether = readBool(node, QStringLiteral("KeepTogether"), false);
    b.startNewPage = readBool(node, QStringLiteral("StartNewPage"), false);
    b.printOnFirstPage = readBool(node, QStringLiteral("PrintOnFirstPage"), true);
    b.reprintOnNewPage = readBool(node, QStringLiteral("ReprintOnNewPage"), false);
    b.dataSetName = node.attribute(QStringLiteral("DataSetName"), node.attribute(QStringLiteral("DataSet")));
    // A missing or non-numeric RowCount gives 0.
    b.rowCount = node.attribute(QStringLiteral("RowCount")).toInt();
    b.filter = node.attribute(QStringLiteral("Filter"));
    b.condition = node.attribute(QStringLiteral("Condition"));
    if (b.kind != BandKind::Unsupported) {
        for (const auto& child : node.children) b.objects.push_back(readObject(child));
    } else {
        b.node.children = node.children;
    }
    // Compiling the filter or condition here stores errors in expressionError; only nesting that
    // is too deep is thrown.
    b.compile();
    return b;
}

XmlNode writeBand(const Band& b) {
    XmlNode n = b.node;
    // An unsupported band goes back unchanged, children included.
    if (b.kind == BandKind::Unsupported) return n;
    n.name = b.className();
    putText(n, QStringLiteral("Name"), b.name);
    putNumber(n, QStringLiteral("Top"), b.top, 0);
    putNumber(n, QStringLiteral("Height"), b.height, 0);
    putBool(n, QStringLiteral("Visible"), b.visible, true);
    putBool(n, QStringLiteral("Stretched"), b.canGrow, false);
    putBool(n, QStringLiteral("KeepTogether"), b.keepTogether, false);
    putBool(n, QStringLiteral("StartNewPage"), b.startNewPage, false);
    // Attributes that only some kinds use are written only for those kinds, although reading takes
    // them from every band.
    if (b.kind == BandKind::PageHeader || b.kind == BandKind::PageFooter)
        putBool(n, QStringLiteral("PrintOnFirstPage"), b.printOnFirstPage, true);
    if (b.kind == BandKind::Header || b.kind == BandKind::GroupHeader)
        putBool(n, QStringLiteral("ReprintOnNewPage"), b.reprintOnNewPage, false);
    if (b.isData()) {
        putText(n, QStringLiteral("DataSetName"), b.dataSetName);
        putNumber(n, QStringLiteral("RowCount"), b.rowCount, 0);
        putText(n, QStringLiteral("Filter"), b.filter);
        putBool(n, QStringLiteral("KeepFooter"), b.keepFooter, false);
    }
    putText(n, QStringLiteral("Child"), b.childName);
    if (b.kind == BandKind::GroupHeader) putText(n, QStringLiteral("Condition"), b.condition);
    // Children are rebuilt from the objects in their order; an object whose element name comes out
    // empty is left out.
    n.children.clear();
    for (const auto& o : b.objects) {
        XmlNode child = writeObject(o);
        if (!child.name.isEmpty()) n.children.append(child);
    }
    return n;
}

// Columns is clamped to 1 through this value; a missing or non-numeric value gives 0 and so 1.
constexpr int kMaxPageColumns = 32;

// Bands are known by name; anything else standing on the page is an object placed outside bands.
bool isPageObject(const XmlNode& node) {
    // Known band names are bands and known object names are objects; any other name is an object
    // unless it contains "Band" or "Data", in which case it is read as an unsupported band.
    if (bandClass(node.name)) return false;
    if (objectKinds().contains(node.name)) return true;
    return !node.name.contains(QLatin1String("Band")) && !node.name.contains(QLatin1String("Data"));
}

ReportPage readPage(const XmlNode& node) {
    ReportPage p;
    p.node = node;
    p.node.children.clear();
    p.name = node.attribute(QStringLiteral("Name"));
    p.paperWidth = readNumber(node, QStringLiteral("PaperWidth"), 210);
    p.paperHeight = readNumber(node, QStringLiteral("PaperHeight"), 297);
    p.leftMargin = readNumber(node, QStringLiteral("LeftMargin"), 10);
    p.rightMargin = readNumber(node, QStringLiteral("RightMargin"), 10);
    p.topMargin = readNumber(node, QStringLiteral("TopMargin"), 10);
    p.bottomMargin = readNumber(node, QStringLiteral("BottomMargin"), 10);
    // Only an exact "poLandscape" gives landscape.
    p.landscape = node.attribute(QStringLiteral("Orientation")) == QLatin1String("poLandscape");
    p.columns = std::clamp(node.attribute(QStringLiteral("Columns")).toInt(), 1, kMaxPageColumns);
    p.columnWidth = readNumber(node, QStringLiteral("ColumnWidth"), 0);
    for (const auto& child : node.children) {
        if (isPageObject(child)) {
            p.objects.push_back(readObject(child));
            // The number of bands read before this object, so writePage can put it back in the
            // same place.
            p.objectSlots.push_back(int(p.bands.size()));
        } else {
            p.bands.push_back(readBand(child));
        }
    }
    return p;
}

XmlNode writePage(const ReportPage& p) {
    XmlNode n = p.node;
    // A page made in code has no element name yet.
    if (n.name.isEmpty()) n.name = QStringLiteral("TfrxReportPage");
    putText(n, QStringLiteral("Name"), p.name);
    putNumber(n, QStringLiteral("PaperWidth"), p.paperWidth, 210);
    putNumber(n, QStringLiteral("PaperHeight"), p.paperHeight, 297);
    putNumber(n, QStringLiteral("LeftMargin"), p.leftMargin, 10);
    putNumber(n, QStringLiteral("RightMargin"), p.rightMargin, 10);
    putNumber(n, QStringLiteral("TopMargin"), p.topMargin, 10);
    putNumber(n, QStringLiteral("BottomMargin"), p.bottomMargin, 10);
    putText(n, QStringLiteral("Orientation"),
            p.landscape ? QStringLiteral("poLandscape") : QStringLiteral("poPortrait"), QStringLiteral("poPortrait"));
    n.children.clear();
    // Writes the objects whose slot equals the band index, in object order. A missing slot or one
    // past the last band puts the object after every band, and a negative one before the first:
    // file order Obj1, Band0, Obj2, Band1 gives slots {0, 1}.
    auto writeObjectsBefore = [&](size_t band) {
        for (size_t i = 0; i < p.objects.size(); ++i) {
            const size_t slot = i < p.objectSlots.size() ? size_t(std::max(0, p.objectSlots[i])) : p.bands.size();
            if (std::min(slot, p.bands.size()) != band) continue;
            XmlNode child = writeObject(p.objects[i]);
            if (!child.name.isEmpty()) n.children.append(child);
        }
    };
    for (size_t i = 0; i < p.bands.size(); ++i) {
        writeObjectsBefore(i);
        XmlNode child = writeBand(p.bands[i]);
        if (!child.name.isEmpty()) n.children.append(child);
    }
    // Objects that stood after the last band, or whose bands are gone.
    writeObjectsBefore(p.bands.size());
    return n;
}

// A node with only a name; toXml replaces it with the section it marks.
XmlNode marker(const QString& name) {
    XmlNode n;
    n.name = name;
    return n;
}

}  // namespace

namespace templatexml {

QString classNameOf(ObjectKind kind) { return objectClassName(kind); }

QString classNameOf(BandKind kind) { return bandClassName(kind); }

// Style values replace the object's own: the font, its colour, the fill and the frame.
ObjectLook styledLook(const ReportObject& o, const XmlNode& style) {
    XmlNode merged = o.node;
    for (const auto& a : style.attributes)
        if (a.first.startsWith(QLatin1String("Font.")) || a.first.startsWith(QLatin1String("Frame.")) ||
            a.first == QLatin1String("Color"))
            merged.setAttribute(a.first, a.second);
    ObjectLook look;
    look.font = readFont(merged);
    look.fontColor = readColor(merged, QStringLiteral("Font.Color"), Qt::black);
    look.fill = readColor(merged, QStringLiteral("Color"), QColor());
    look.frame = readFrame(merged);
    return look;
}

}  // namespace templatexml

ReportTemplate ReportTemplate::fromXml(const QByteArray& data) {
    try {
        // Excessive nesting becomes a ReportError; other ReportErrors pass through unchanged.
        return readTemplate(XmlNode::parse(data));
    } catch (const ExpressionTooDeep& e) {
        throw ReportError(QStringLiteral("The template is nested too deeply: %1").arg(e.message()));
    }
}

ReportTemplate ReportTemplate::readTemplate(XmlNode root) {
    // Only a TfrxReport root is read.
    if (root.name != QLatin1String("TfrxReport"))
        throw ReportError(QStringLiteral("This is not a report template (its root element is %1).").arg(root.name));
    ReportTemplate t;
    QList<XmlNode> children;
    bool pagesMarked = false;
    for (const auto& child : root.children) {
        // Datasets and Variables become markers that keep their attributes and source; their items
        // move to members that toXml writes back. Styles stay in the root whole and are also
        // copied into styles.
        if (child.name == QLatin1String("Datasets")) {
            XmlNode m = marker(kMarkerDatasets);
            m.attributes = child.attributes;
            m.source = child.source;
            children.append(m);
            for (const auto& item : child.children) {
                t.m_dataSetNodes.append(item);
                // The data set name comes from DataSetName, else DataSet.
                t.dataSetNames << item.attribute(QStringLiteral("DataSetName"),
                                                 item.attribute(QStringLiteral("DataSet")));
            }
        } else if (child.name == QLatin1String("Variables")) {
            XmlNode m = marker(kMarkerVariables);
            m.attributes = child.attributes;
            m.source = child.source;
            children.append(m);
            for (const auto& item : child.children)
                t.variables.push_back(
                    {item.attribute(QStringLiteral("Name")), item.attribute(QStringLiteral("Value")), item});
        } else if (child.name == QLatin1String("Styles") || child.name == QLatin1String("Style")) {
            children.append(child);
            for (const auto& item : child.children) t.styles.push_back({item.attribute(QStringLiteral("Name")), item});
        } else if (child.name == QLatin1String("TfrxReportPage")) {
            // One marker at the first page's place; pages standing apart in the file are all
            // written back there together.
            if (!pagesMarked) children.append(marker(kMarkerPages));
            pagesMarked = true;
            t.pages.push_back(readPage(child));
        } else {
            children.append(child);
        }
    }
    // Without pages the marker goes to the end, so pages added later have a place.
    if (!pagesMarked) children.append(marker(kMarkerPages));
    root.children = children;
    t.m_root = root;
    // Applied only after the whole root has been read, since styles may come after the pages.
    t.applyStyles();
    // Variables are compiled only to catch nesting that is too deep; the result is discarded and
    // other errors are ignored.
    for (const auto& v : t.variables) {
        try {
            Expression::compile(v.value);
        } catch (const ExpressionTooDeep& e) {
            throw ExpressionTooDeep(QStringLiteral("the variable \"%1\": %2").arg(v.name, e.message()));
        } catch (const ReportError&) {
            // Variables may hold any text (a query, for one); only what is used must compile.
        }
    }
    return t;
}

ReportTemplate ReportTemplate::fromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Cannot open the report template \"%1\": %2").arg(path, file.errorString()));
    return fromXml(file.readAll());
}

QByteArray ReportTemplate::toXml() const {
    XmlNode root = m_root;
    if (root.name.isEmpty()) root.name = QStringLiteral("TfrxReport");
    // A template made here rather than read has no place marked for its pages yet.
    const bool marked = std::any_of(root.children.cbegin(), root.children.cend(),
                                    [](const XmlNode& child) { return child.name == kMarkerPages; });
    if (!marked) root.children.append(marker(kMarkerPages));
    QList<XmlNode> children;
    bool hasDatasets = false, hasVariables = false;
    for (const auto& child : root.children) {
        if (child.name == kMarkerDatasets) {
            hasDatasets = true;
            XmlNode n = child;
            n.name = QStringLiteral("Datasets");
            // Each name reuses the stored item at the same index, else a new "item"; both name
            // attributes are rewritten only when the stored name differs. Stored items beyond the
            // current names are dropped.
            for (int i = 0; i < dataSetNames.size(); ++i) {
                XmlNode item =
                    i < m_dataSetNodes.size() ? m_dataSetNodes[i] : XmlNode{QStringLiteral("item"), {}, {}, {}};
                const QString stored =
                    item.attribute(QStringLiteral("DataSetName"), item.attribute(QStringLiteral("DataSet")));
                if (stored != dataSetNames[i]) {
                    item.setAttribute(QStringLiteral("DataSet"), dataSetNames[i]);
                    item.setAttribute(QStringLiteral("DataSetName"), dataSetNames[i]);
                }
                n.children.append(item);
            }
            children.append(n);
        } else if (child.name == kMarkerVariables) {
            hasVariables = true;
            XmlNode n = child;
            n.name = QStringLiteral("Variables");
            for (const auto& v : variables) {
                XmlNode item = v.node;
                if (item.name.isEmpty()) item.name = QStringLiteral("item");
                putText(item, QStringLiteral("Name"), v.name);
                // A variable whose name starts with a space gets only its name written; its stored
                // Value stays as read.
                if (!v.name.startsWith(QLatin1Char(' '))) putText(item, QStringLiteral("Value"), v.value);
                n.children.append(item);
            }
            children.append(n);
        } else if (child.name == kMarkerPages) {
            // When the file had no Datasets or Variables section but there are now entries, the
            // new sections are put just before the pages.
            if (!hasDatasets && !dataSetNames.isEmpty()) {
                hasDatasets = true;
                XmlNode n{QStringLiteral("Datasets"), {}, {}, {}};
                for (const auto& name : dataSetNames)
                    n.children.append(
                        XmlNode{QStringLiteral("item"),
                                {{QStringLiteral("DataSet"), name}, {QStringLiteral("DataSetName"), name}},
                                {},
                                {}});
                children.append(n);
            }
            if (!hasVariables && !variables.empty()) {
                hasVariables = true;
                XmlNode n{QStringLiteral("Variables"), {}, {}, {}};
                for (const auto& v : variables)
                    n.children.append(XmlNode{QStringLiteral("item"),
                                              {{QStringLiteral("Name"), v.name}, {QStringLiteral("Value"), v.value}},
                                              {},
                                              {}});
                children.append(n);
            }
            // Every page is written where the first one stood.
            for (const auto& p : pages) children.append(writePage(p));
        } else {
            children.append(child);
        }
    }
    root.children = children;
    return root.serialize();
}

// Templates live in a folder every workstation reads: the new text goes to a temporary file beside
// the old one and replaces it only once it is wholly written and reads back as a template.
void ReportTemplate::saveToFile(const QString& path) const {
    const QByteArray xml = toXml();
    try {
        // The text about to be written is read back first; a ReportError here leaves the file
        // untouched.
        fromXml(xml);
    } catch (const ReportError& e) {
        throw ReportError(
            QStringLiteral("The report template \"%1\" is not saved: what would be written could not be opened again (%2)")
                .arg(path, e.message()));
    }
    // The buffer is flushed and checked before the commit: a failed flush must not put a short file
    // in the old one's place.
    QSaveFile file(path);
    // Written, flushed and checked for errors before the commit.
    const bool written = file.open(QIODevice::WriteOnly) && file.write(xml) == xml.size() && file.flush() &&
                         file.error() == QFileDevice::NoError;
    // QSaveFile replaces the old file only on commit; after a failure cancelWriting discards the
    // temporary file and the old one remains.
    if (!written || !file.commit()) {
        const QString why = file.errorString();
        file.cancelWriting();
        throw ReportError(QStringLiteral("Cannot write the report template \"%1\": %2").arg(path, why));
    }
}

}  // namespace reportengine
