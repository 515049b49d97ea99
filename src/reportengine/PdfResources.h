#pragma once

#include <QHash>
#include <QImage>
#include <QRawFont>
#include <memory>
#include <vector>

#include "reportengine/PdfFontFace.h"
#include "reportengine/PdfObjects.h"

namespace reportengine {

// The fonts and pictures the pages of one PDF file draw with, named /F0, /F1, ... and /I0, /I1,
// ... in one resource dictionary all pages share. Pictures are written when first drawn, fonts
// at the end, when it is known which glyphs they need.
class PdfResources {
public:
    explicit PdfResources(PdfObjects& objects);

    // The number of the face's font, or -1 when the face cannot be embedded.
    int fontOf(const QRawFont& font);
    PdfFontFace& face(int font) { return *m_faces[size_t(font)]; }
    int imageOf(const QImage& image);
    int dictionary() const { return m_dictionary; }
    // Writes the fonts and the resource dictionary.
    void finish();

private:
    int faceOf(const QRawFont& font);
    void writeFont(int font, int object);
    void writeImage(const QImage& image, int object);

    PdfObjects& m_objects;
    int m_dictionary;
    std::vector<std::unique_ptr<PdfFontFace>> m_faces;
    std::vector<int> m_fontObjects;
    std::vector<std::pair<QRawFont, int>> m_known;  // every size of a face seen, with its font
    QHash<qint64, int> m_images;                      // picture's cache key: its number
    std::vector<int> m_imageObjects;
};

}  // namespace reportengine
