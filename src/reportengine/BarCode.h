#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <vector>

#include "reportengine/PreparedReport.h"

namespace reportengine {

// Bar codes as runs of modules: widths alternate bar, space, bar..., starting with a bar. An empty
// result means the text cannot be written in that code.
namespace barcode {

// Code 39 with its start and stop characters; narrow elements are one module, wide ones three.
std::vector<int> code39(const QString& text);
// Code 128: set C for an even number of digits, set B otherwise; with its check symbol.
std::vector<int> code128(const QString& text);
// EAN-13 from 12 digits (the check digit is added) or 13 (the check digit must be right).
std::vector<int> ean13(const QString& text);
// The 13 digits an EAN-13 code prints, or an empty text.
QString ean13Digits(const QString& text);
// QR code modules, row by row (true: dark); empty when the text does not fit a QR code.
std::vector<std::vector<bool>> qrCode(const QString& text);

// A two-dimensional code: its modules row by row (true: dark), each row's height in modules
// (PDF417's rows are taller than wide), and the light margin around it that readers need.
struct ModuleMatrix {
    std::vector<std::vector<bool>> rows;
    std::vector<double> rowHeights;
    int quietZone = 0;
};
// The code of a two-dimensional kind ("bcCodeQR", "bcCodeDataMatrix", "bcCodePDF417",
// "bcCodeAztec"); no rows when the text does not fit or the kind is not one of them.
ModuleMatrix matrixCode(const QString& barType, const QString& text);
bool isMatrixKind(const QString& barType);
// Whether barCodePrimitives draws codes of this kind.
bool drawsKind(const QString& barType);
// Data given as the hexadecimal digits of UTF-16LE code units ("3100320033" is "123").
QString fromHexData(const QString& hex);

}  // namespace barcode

// The bars (filled rectangles) of a code of the given kind ("bcCode39", "bcCode128", "bcCodeEAN13",
// or a two-dimensional kind) filling the box, with the text below when asked for (one-dimensional
// codes). Two-dimensional codes are square modules centred in the box, with their quiet zone
// inside it. A code that cannot be written in its kind leaves only its text; another kind draws
// nothing.
std::vector<Primitive> barCodePrimitives(const QString& barType, const QString& code, const QRectF& box, bool showText,
                                         const QFont& font, const QColor& color);

}  // namespace reportengine
