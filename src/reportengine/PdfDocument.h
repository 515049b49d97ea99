#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QString>
#include <string>
#include <vector>

#include "reportengine/PdfFontFaces.h"
#include "reportengine/PdfTextRuns.h"
#include "reportengine/PreparedReport.h"
#include "reportengine/TextsPerFont.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace reportengine {

// A PDF file written through cairo: every page of a file, texts as runs of glyphs of the font files
// the layout used (embedded as subsets, with what each glyph stands for), lines, shapes, pictures,
// formatted texts and translucent colours. Throws ReportError when the file cannot be written.
class PdfDocument {
public:
    PdfDocument(const QString& path, const QString& title, const QString& creator);
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;
    ~PdfDocument();

    void addPage(const PreparedPage& page);
    // Completes the file.
    void finish();

private:
    // Glyphs of one face and colour, drawn together: a page draws each face once per colour
    // instead of once per text. Glyphs the face's character map explains are drawn without their
    // characters, which the viewer finds from the map.
    struct GatheredText {
        cairo_scaled_font_t* font = nullptr;
        QRgb colour = 0;
        bool withText = false;  // drawn with the characters each glyph stands for
        std::vector<double> glyphs;  // glyph, x, y, ...
        std::string utf8;
        std::vector<int> clusters;  // bytes, glyphs, ...
        std::vector<QRectF> bars;
    };
    // Frame lines of one pen, stroked together.
    struct GatheredLines {
        QRgb colour = 0;
        double width = 0.0;
        Qt::PenStyle style = Qt::SolidLine;
        std::vector<QLineF> lines;
        std::vector<QRectF> boxes;
    };
    struct Picture {
        QImage pixels;
        cairo_surface_t* surface = nullptr;
    };

    void text(const Primitive& p);
    void richText(const Primitive& p);
    void textRuns(const PdfTextRuns& runs, const QPointF& origin, const QColor& colour);
    void outlines(const PdfTextRun& run, const QPointF& origin, const QColor& colour);
    void frame(const Primitive& p);
    void line(const Primitive& p);
    void shape(const Primitive& p);
    void image(const Primitive& p);
    GatheredLines& linesOf(const Primitive& p);
    // Draws what was gathered when `area` would cover some of it, or always without an area.
    void drawGathered(const QRectF& area = QRectF());
    void setColour(const QColor& colour);
    void setPen(QRgb colour, double width, Qt::PenStyle style);
    cairo_surface_t* pictureOf(const QImage& image);

    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cr = nullptr;
    QString m_path;
    PdfFontFaces m_faces;
    TextsPerFont<PdfTextRuns> m_runs;
    std::vector<GatheredText> m_texts;
    std::vector<GatheredLines> m_lines;
    QRectF m_gatheredArea;
    QHash<qint64, Picture> m_pictures;
};

}  // namespace reportengine
