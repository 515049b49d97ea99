#pragma once

#include <QRawFont>
#include <utility>
#include <vector>

typedef struct _cairo_scaled_font cairo_scaled_font_t;
typedef struct _cairo_font_face cairo_font_face_t;

namespace reportengine {

// The faces a PDF file draws its texts with: for each face and size the layout shaped texts in,
// the same font file opened for cairo (found through fontconfig by the face's family and style,
// and checked against the face the layout used), so that the layout's glyph numbers stand. One per
// file.
class PdfFontFaces {
public:
    PdfFontFaces() = default;
    PdfFontFaces(const PdfFontFaces&) = delete;
    PdfFontFaces& operator=(const PdfFontFaces&) = delete;
    ~PdfFontFaces();

    // The face at its size, drawn on pages scaled by `pageScale`; nullptr when the layout's font
    // file cannot be found (its texts are then drawn as outlines).
    cairo_scaled_font_t* scaledFont(const QRawFont& font, double pageScale);

private:
    cairo_font_face_t* faceOf(const QRawFont& font);

    std::vector<std::pair<QRawFont, cairo_scaled_font_t*>> m_scaled;
    std::vector<std::pair<QRawFont, cairo_font_face_t*>> m_faces;
};

}  // namespace reportengine
