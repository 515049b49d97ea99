#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

namespace reportengine {

struct ReportObject;

struct TextLine {
    QString text;
    QPointF origin;  // left end of the base line
};

// One drawing primitive of a prepared page, in screen units (96 per inch) from the paper's
// top-left corner.
struct Primitive {
    enum class Kind { Text, Line, Rect, RoundRect, Ellipse, Image };

    Primitive() = default;
    Primitive(const Primitive&) = default;
    Primitive& operator=(const Primitive&) = default;
    // QFont has no move, which would make vectors of primitives copy every page as they grow.
    Primitive(Primitive&&) noexcept = default;
    Primitive& operator=(Primitive&&) noexcept = default;

    Kind kind = Kind::Text;
    QRectF rect;  // a line runs from rect.topLeft() to rect.bottomRight()
    QColor fill;  // invalid: none
    QColor stroke = Qt::black;
    double strokeWidth = 1.0;
    Qt::PenStyle strokeStyle = Qt::SolidLine;
    int frameSides = 0;  // texts: which sides of the rectangle get a frame line
    double radius = 0.0;

    QString text;  // the whole text, for search and the text exports
    QFont font;
    QColor textColor = Qt::black;
    std::vector<TextLine> lines;
    int hAlign = 0;  // 0 left, 1 right, 2 centre, as the exports need it

    QImage image;

    // A text with formatting tags, drawn as rich text in its box (the lines stay empty); `text`
    // holds it without the tags. richOrigin is where its first line starts.
    QString richText;
    QPointF richOrigin;
    double richWidth = 0.0;

    // Set while the report is prepared for texts that wait for the page count, with the text's
    // pieces as far as they could be worked out when it was placed.
    const ReportObject* pending = nullptr;
    QStringList pendingPieces;

    // The lower part of a text cut at the end of a page: the same text again, so exports that
    // take whole texts skip it.
    bool continued = false;
};

// A band as it was placed, so the exports can tell data rows from headings.
struct PlacedBand {
    QString bandName;
    bool dataRow = false;
    int firstPrimitive = 0;
    int primitiveCount = 0;
    double top = 0.0;
    double height = 0.0;
    // A later piece of a band cut at the end of a page.
    bool continued = false;
};

struct PreparedPage {
    QSizeF size;  // paper size in screen units
    std::vector<Primitive> primitives;
    std::vector<PlacedBand> bands;
};

struct PreparedReport {
    QString title;
    std::vector<PreparedPage> pages;
    // What the user should know about the run: data sources the program does not provide (their
    // bands printed nothing) and objects that could not be drawn.
    QStringList warnings;
    bool isEmpty() const { return pages.empty(); }
};

}  // namespace reportengine
