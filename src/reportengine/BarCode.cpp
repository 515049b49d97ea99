/*
 * Turns a bar-code kind name and its text into drawing primitives. Linear codes (Code 39, Code
 * 128, EAN-13) are first encoded as a list of widths in modules. The widths alternate bar and
 * space, starting with a bar, and barCodePrimitives stretches them across the box with an optional
 * caption below. Two-dimensional codes become a ModuleMatrix of dark and light modules from
 * libqrencode or zint, which matrixPrimitives scales and centres. Any encoder returns an empty
 * result for text it cannot encode, which leaves the drawing without bars.
 */
#include "reportengine/BarCode.h"

#include <qrencode.h>
#include <zint.h>

#include <QFontMetricsF>
#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>

namespace reportengine {

namespace barcode {

namespace {

// Code 39: every character is five bars and four spaces, three of them wide. The characters fall
// into four groups of ten by which space is wide; within a group the pair of wide bars follows
// one order. The last four characters have three wide spaces and no wide bar.
const char* const kCode39Groups[] = {"1234567890", "ABCDEFGHIJ", "KLMNOPQRST", "UVWXYZ-. *"};
// Indexed by group: the position of that group's wide space among the nine elements, where bars
// sit at even positions and spaces at odd ones.
const int kCode39WideSpace[] = {3, 5, 7, 1};
// Indexed by a character's position within its group: the positions of its two wide bars.
const int kCode39WideBars[][2] = {{0, 8}, {2, 8}, {0, 2}, {4, 8}, {0, 4}, {2, 4}, {6, 8}, {0, 6}, {2, 6}, {4, 6}};
const char kCode39Extra[] = "$/+%";
// For each character of kCode39Extra, the one space left narrow; the other three spaces are wide.
const int kCode39NarrowSpace[] = {7, 5, 3, 1};

// Fills wide[0..8] for one character and returns false when Code 39 cannot encode it. Characters
// found in a group are tried first; the four extra characters follow.
bool code39Pattern(QChar c, bool wide[9]) {
    std::fill(wide, wide + 9, false);
    for (int g = 0; g < 4; ++g) {
        const char* at = std::strchr(kCode39Groups[g], c.toLatin1());
        // Two kinds of character are rejected after the search. strchr matches a NUL against the
        // terminator of every group string. toLatin1 gives no usable byte for non-ASCII
        // characters.
        if (c.unicode() == 0 || c.unicode() > 127 || !at) continue;
        const int i = int(at - kCode39Groups[g]);
        wide[kCode39WideSpace[g]] = true;
        wide[kCode39WideBars[i][0]] = wide[kCode39WideBars[i][1]] = true;
        return true;
    }
    for (int i = 0; i < 4; ++i) {
        if (c != QLatin1Char(kCode39Extra[i])) continue;
        // Only the four spaces are set here, so these characters have no wide bar.
        for (int s : {1, 3, 5, 7}) wide[s] = s != kCode39NarrowSpace[i];
        return true;
    }
    return false;
}

// Code 128 symbols 0 to 105 as widths of bar, space, bar, space, bar, space.
const char* const kCode128[] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213", "221312",
    "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212",
    "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121",
    "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
    "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131", "311123",
    "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
    "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114",
    "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232"};
// The stop pattern has seven widths, so the run list ends on a bar rather than a space.
const char kCode128Stop[] = "2331112";
constexpr int kStartB = 104;
constexpr int kStartC = 105;

// Each digit of the width string becomes one run of that many modules.
void appendWidths(std::vector<int>& runs, const char* widths) {
    for (const char* w = widths; *w; ++w) runs.push_back(*w - '0');
}

// EAN-13: the left half's digits in set A or B as the first digit says, the right half in set C.
const char* const kEanSetA[] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                "0110001", "0101111", "0111011", "0110111", "0001011"};
// Indexed by the first digit, which is never drawn itself: it only picks set A or B for each of
// the six left-half digits.
const char* const kEanParity[] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                  "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};

// Collapses modules into run lengths that alternate dark and light. It returns empty when the
// first module is light, because callers draw even-indexed runs as bars.
std::vector<int> runsOf(const std::vector<bool>& modules) {
    if (modules.empty() || !modules.front()) return {};
    std::vector<int> runs;
    bool current = true;
    for (bool m : modules) {
        if (runs.empty() || m != current) {
            runs.push_back(0);
            current = m;
        }
        ++runs.back();
    }
    return runs;
}

// Accepts only ASCII digits; empty text counts as not all digits.
bool allDigits(const QString& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

// Upper-cases the text because only capitals are in the tables. A '*' is refused since it frames
// the code. "A" is framed as "*A*", giving 3×9 elements plus 2 gaps, so 29 runs. Each character
// spans 3×3+6 = 15 modules, so the whole is 45+2 = 47 modules.
std::vector<int> code39(const QString& input) {
    const QString text = input.toUpper();
    if (text.contains(QLatin1Char('*'))) return {};
    std::vector<int> runs;
    const QString framed = QLatin1Char('*') + text + QLatin1Char('*');
    for (qsizetype i = 0; i < framed.size(); ++i) {
        bool wide[9];
        if (!code39Pattern(framed[i], wide)) return {};
        // A single narrow space separates adjacent characters but comes neither before the first
        // nor after the last.
        if (i > 0) runs.push_back(1);  // the gap between characters
        for (bool w : wide) runs.push_back(w ? 3 : 1);
    }
    return runs;
}

// An even-length run of digits uses Start C, packing two digits into each symbol, so "1234"
// becomes 12 and 34. Any other text uses Start B with value = code − 32, which limits it to
// characters 32 to 127. Text outside that range yields nothing.
std::vector<int> code128(const QString& text) {
    if (text.isEmpty()) return {};
    std::vector<int> symbols;
    if (allDigits(text) && text.size() % 2 == 0) {
        symbols.push_back(kStartC);
        for (qsizetype i = 0; i < text.size(); i += 2) symbols.push_back(text.mid(i, 2).toInt());
    } else {
        symbols.push_back(kStartB);
        for (QChar c : text) {
            if (c.unicode() < 32 || c.unicode() > 127) return {};
            symbols.push_back(int(c.unicode()) - 32);
        }
    }
    // The check symbol is the start value plus each data symbol times its position, modulo 103.
    // For "AB": 104 + 1×33 + 2×34 = 205, and 205 % 103 = 102.
    int check = symbols.front();
    for (size_t i = 1; i < symbols.size(); ++i) check += int(i) * symbols[i];
    symbols.push_back(check % 103);
    std::vector<int> runs;
    for (int s : symbols) appendWidths(runs, kCode128[s]);
    appendWidths(runs, kCode128Stop);
    return runs;
}

// Returns 13 digits with a computed check digit, or empty. From 12 digits the check digit is
// added. For 13 digits the last must match the computed one. Surrounding blanks are trimmed first.
QString ean13Digits(const QString& text) {
    const QString digits = text.trimmed();
    if (!allDigits(digits) || (digits.size() != 12 && digits.size() != 13)) return {};
    int sum = 0;
    // Weights alternate 1 and 3 from the left. For "012345678901" the weights give 20 + 3×26 = 98,
    // so the check digit is (10 − 8) % 10 = 2.
    for (int i = 0; i < 12; ++i) sum += digits[i].digitValue() * (i % 2 ? 3 : 1);
    const QChar check = QChar(u'0' + (10 - sum % 10) % 10);
    if (digits.size() == 13 && digits[12] != check) return {};
    return digits.left(12) + check;
}

// Lays out 3 guard + 6×7 + 5 centre + 6×7 + 3 guard = 95 modules. The leading guard starts with a
// bar, so runsOf never returns empty for valid digits.
std::vector<int> ean13(const QString& text) {
    const QString digits = ean13Digits(text);
    if (digits.isEmpty()) return {};
    std::vector<bool> modules;
    auto add = [&modules](const QString& bits) {
        for (QChar b : bits) modules.push_back(b == QLatin1Char('1'));
    };
    add(QStringLiteral("101"));
    const char* parity = kEanParity[digits[0].digitValue()];
    for (int i = 1; i <= 6; ++i) {
        QString bits = QLatin1String(kEanSetA[digits[i].digitValue()]);
        if (parity[i - 1] == 'B') {
            // Set B is set C read backwards; set C is set A with bars and spaces swapped.
            for (QChar& b : bits) b = b == QLatin1Char('1') ? QLatin1Char('0') : QLatin1Char('1');
            std::reverse(bits.begin(), bits.end());
        }
        add(bits);
    }
    add(QStringLiteral("01010"));
    // The right half always uses set C, which is set A with every module inverted.
    for (int i = 7; i <= 12; ++i) {
        QString bits = QLatin1String(kEanSetA[digits[i].digitValue()]);
        for (QChar& b : bits) b = b == QLatin1Char('1') ? QLatin1Char('0') : QLatin1Char('1');
        add(bits);
    }
    add(QStringLiteral("101"));
    return runsOf(modules);
}

namespace {

// Links a kind name to a zint symbology, with the margin and default row height used when drawing.
struct MatrixKind {
    const char* name;
    int symbology;
    int quietZone;     // in modules, as each code's standard asks
    double rowHeight;  // in modules where the encoder leaves it open
};
// Names are compared after lower-casing, so the kind names in a template may use any case.
const MatrixKind kMatrixKinds[] = {{"bccodeqr", BARCODE_QRCODE, 4, 1.0},
                                   {"bccodedatamatrix", BARCODE_DATAMATRIX, 1, 1.0},
                                   {"bccodepdf417", BARCODE_PDF417, 2, 3.0},
                                   {"bccodeaztec", BARCODE_AZTEC, 1, 1.0}};

const MatrixKind* matrixKind(const QString& barType) {
    const QByteArray name = barType.toLower().toLatin1();
    for (const MatrixKind& kind : kMatrixKinds)
        if (name == kind.name) return &kind;
    return nullptr;
}

// zint packs each row's modules as bits, with column c in bit c & 7 of byte c >> 3.
bool moduleIsSet(const zint_symbol& symbol, int row, int column) {
    return (symbol.encoded_data[row][column >> 3] >> (column & 7)) & 1;
}

}  // namespace

// Returns an empty matrix for an unknown kind, empty text or a failed encoding. For every kind
// except QR the text is given to zint as UTF-8.
ModuleMatrix matrixCode(const QString& barType, const QString& text) {
    const MatrixKind* kind = matrixKind(barType);
    const QByteArray utf8 = text.toUtf8();
    if (!kind || utf8.isEmpty()) return {};
    // QR goes through qrCode rather than zint, and every row gets height 1 module.
    if (kind->symbology == BARCODE_QRCODE) {
        ModuleMatrix matrix{qrCode(text), {}, kind->quietZone};
        matrix.rowHeights.assign(matrix.rows.size(), 1.0);
        return matrix;
    }
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol) return {};
    symbol->symbology = kind->symbology;
    symbol->input_mode = UNICODE_MODE;
    // Forces Data Matrix to square symbols instead of leaving the shape to zint.
    if (kind->symbology == BARCODE_DATAMATRIX) symbol->option_3 = DM_SQUARE;
    const int status = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(utf8.constData()), int(utf8.size()));
    // A status below ZINT_ERROR is only a warning and still yields a symbol.
    if (status >= ZINT_ERROR || symbol->rows <= 0 || symbol->width <= 0) return {};
    ModuleMatrix matrix;
    matrix.quietZone = kind->quietZone;
    for (int y = 0; y < symbol->rows; ++y) {
        std::vector<bool> row(size_t(symbol->width));
        for (int x = 0; x < symbol->width; ++x) row[size_t(x)] = moduleIsSet(*symbol, y, x);
        matrix.rows.push_back(std::move(row));
        // A row height that zint leaves at zero takes the kind's default, so PDF417 rows are 3
        // modules high.
        matrix.rowHeights.push_back(symbol->row_height[y] > 0 ? double(symbol->row_height[y]) : kind->rowHeight);
    }
    return matrix;
}

bool isMatrixKind(const QString& barType) { return matrixKind(barType) != nullptr; }

// True for the matrix kinds and the three linear kinds barCodePrimitives handles. It matches in
// any case.
bool drawsKind(const QString& barType) {
    const QString kind = barType.toLower();
    return isMatrixKind(kind) || kind == QLatin1String("bccode39") || kind == QLatin1String("bccode128") ||
           kind == QLatin1String("bccodeean13");
}

// Encodes the UTF-8 bytes at error-correction level M. Version 0 leaves the symbol size to
// libqrencode, and the result is a square of width × width modules.
std::vector<std::vector<bool>> qrCode(const QString& text) {
    if (text.isEmpty()) return {};
    const QByteArray utf8 = text.toUtf8();
    std::unique_ptr<QRcode, void (*)(QRcode*)> code(QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M),
                                                    QRcode_free);
    if (!code || code->width <= 0) return {};
    std::vector<std::vector<bool>> rows(size_t(code->width), std::vector<bool>(size_t(code->width)));
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x) rows[size_t(y)][size_t(x)] = code->data[y * code->width + x] & 1;
    return rows;
}

// Reads hex as bytes and joins each pair, low byte first, into one UTF-16 unit. "41004200" gives
// "AB". A last unpaired byte is dropped.
QString fromHexData(const QString& hex) {
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(char16_t(quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8)));
    return text;
}

}  // namespace barcode

namespace {

// A filled rectangle with no outline, used for bars and for matrix modules.
Primitive bar(const QRectF& rect, const QColor& color) {
    Primitive p;
    p.kind = Primitive::Kind::Rect;
    p.rect = rect;
    p.fill = color;
    p.strokeWidth = 0.0;
    return p;
}

// The dark modules as rectangles (dark modules side by side in a row make one), scaled to fit the
// box with the quiet zone around them and centred in it.
std::vector<Primitive> matrixPrimitives(const barcode::ModuleMatrix& matrix, const QRectF& box, const QColor& color) {
    std::vector<Primitive> prims;
    if (matrix.rows.empty()) return prims;
    // The quiet zone is added on both sides. For a QR code of width 21 with a quiet zone of 4 in a
    // 58×87 box, columns = rows = 29 and module = min(2, 3) = 2. The code is then centred
    // vertically with 14.5 to spare above, and the first module starts 8 further in.
    const double margin = 2.0 * matrix.quietZone;
    const double columns = double(matrix.rows.front().size()) + margin;
    const double rows = std::accumulate(matrix.rowHeights.begin(), matrix.rowHeights.end(), 0.0) + margin;
    const double module = std::min(box.width() / columns, box.height() / rows);
    const QPointF origin(box.left() + (box.width() - columns * module) / 2.0 + matrix.quietZone * module,
                         box.top() + (box.height() - rows * module) / 2.0 + matrix.quietZone * module);
    double top = origin.y();
    for (size_t y = 0; y < matrix.rows.size(); ++y) {
        const std::vector<bool>& row = matrix.rows[y];
        const double height = matrix.rowHeights[y] * module;
        size_t x = 0;
        while (x < row.size()) {
            if (!row[x]) {
                ++x;
                continue;
            }
            const size_t from = x;
            while (x < row.size() && row[x]) ++x;
            prims.push_back(bar(QRectF(origin.x() + double(from) * module, top, double(x - from) * module, height), color));
        }
        top += height;
    }
    return prims;
}

}  // namespace

// Matrix kinds are drawn with no caption. Linear kinds get bars over the full width, with a
// caption under them when showText is set. Unknown kinds draw nothing.
std::vector<Primitive> barCodePrimitives(const QString& barType, const QString& code, const QRectF& box, bool showText,
                                         const QFont& font, const QColor& color) {
    std::vector<Primitive> prims;
    const QString kind = barType.toLower();
    QString caption = code;
    if (barcode::isMatrixKind(kind)) return matrixPrimitives(barcode::matrixCode(kind, code), box, color);
    std::vector<int> runs;
    if (kind == QLatin1String("bccode39")) {
        runs = barcode::code39(code);
    } else if (kind == QLatin1String("bccode128")) {
        runs = barcode::code128(code);
    } else if (kind == QLatin1String("bccodeean13")) {
        runs = barcode::ean13(code);
        // The caption shows the check digit even when only 12 digits were given.
        if (!runs.empty()) caption = barcode::ean13Digits(code);
    } else {
        return prims;  // a kind of code this engine does not draw; the template lists it
    }
    const QFontMetricsF metrics(font);
    const double textHeight = showText ? metrics.height() : 0.0;
    // The caption's line height comes off the bars' height, which never goes below zero.
    const double barHeight = std::max(0.0, box.height() - textHeight);
    const int modules = std::accumulate(runs.begin(), runs.end(), 0);
    if (modules > 0) {
        // Every module gets the same width. EAN-13's 95 modules in a 190-wide box are 2 units
        // each. A wide Code 39 element then takes 3 modules, or 6 units.
        const double width = box.width() / double(modules);
        double x = box.left();
        for (size_t i = 0; i < runs.size(); ++i) {
            const double w = double(runs[i]) * width;
            // Even-indexed runs are bars and odd-indexed runs are spaces, which only advance x.
            if (i % 2 == 0) prims.push_back(bar(QRectF(x, box.top(), w, barHeight), color));
            x += w;
        }
    }
    if (showText && !caption.isEmpty()) {
        Primitive text;
        text.kind = Primitive::Kind::Text;
        text.rect = QRectF(box.left(), box.top() + barHeight, box.width(), textHeight);
        text.text = caption;
        text.font = font;
        text.textColor = color;
        text.hAlign = 2;
        const double w = metrics.horizontalAdvance(caption);
        // The line is centred by its measured advance, and its point is the baseline, one ascent
        // below the top of the caption box.
        text.lines.push_back(
            {caption, QPointF(box.left() + (box.width() - w) / 2.0, text.rect.top() + metrics.ascent())});
        prims.push_back(std::move(text));
    }
    return prims;
}

}  // namespace reportengine
