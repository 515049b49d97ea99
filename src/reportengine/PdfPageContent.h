#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <optional>
#include <vector>

#include "reportengine/PdfResources.h"
#include "reportengine/PreparedReport.h"
#include "reportengine/TextsPerFont.h"

namespace reportengine {

// Turns prepared pages into the drawing operators of a PDF page: texts as runs of glyphs placed
// as the layout placed them, lines, shapes and pictures. One per file, for all its pages: a text
// drawn again is encoded once.
class PdfPageContent {
public:
    explicit PdfPageContent(PdfResources& resources) : m_resources(resources) {}

    // Empty when the page holds something only the general PDF writer draws (formatted text, a
    // face without TrueType outlines, translucent colours).
    std::optional<QByteArray> of(const PreparedPage& page);

private:
    // A text's glyphs in one font, from `offset` to its origin on.
    struct Piece {
        int font = 0;
        double size = 0.0;
        QPointF offset;
        QByteArray glyphs;  // the operand of TJ
    };
    // A text line as drawn: its glyphs, and the bars of underlined, struck-out or overlined fonts.
    struct Encoded {
        std::vector<Piece> pieces;
        std::vector<QRectF> bars;
    };
    // The colour the page's drawing is set to, once it is set.
    struct Colour {
        QRgb rgb = 0;
        bool set = false;
    };

    bool text(const Primitive& p);
    bool textLine(const TextLine& line, const QFont& font, const QColor& color);
    std::optional<Encoded> encode(const QString& text, const QFont& font);
    static void addBars(const QGlyphRun& run, double left, double right, double baseline, std::vector<QRectF>& bars);
    void shape(const Primitive& p);
    void frame(const Primitive& p);
    void image(const Primitive& p);
    void stroke(const Primitive& p);
    void endText();
    void fillColour(const QColor& colour);
    void strokeColour(const QColor& colour);
    void setColour(const QColor& colour, Colour& current, const char* op);
    void number(double value);
    void point(const QPointF& at);
    void rectangle(const QRectF& r);

    PdfResources& m_resources;
    TextsPerFont<Encoded> m_encoded;

    // The page being written and the drawing state it has reached.
    QByteArray m_out;
    bool m_inText = false;
    int m_font = -1;
    double m_size = 0.0;
    Colour m_fill, m_stroke;
    double m_width = -1.0;
    Qt::PenStyle m_dash = Qt::SolidLine;
};

}  // namespace reportengine
