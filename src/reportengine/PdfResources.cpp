/*
 * Collects the fonts and pictures that pages draw with and writes them as PDF objects through
 * PdfObjects. A font request goes through fontOf, which caches each QRawFont it has seen, then
 * faceOf, which merges requests for the same face into one PdfFontFace. Each new face reserves its
 * font object at once but is written only in finish. Pictures are written as soon as imageOf first
 * meets them. Both kinds get numbers that are indices, so finish can name them /F<i> and /I<i> in
 * the one dictionary whose object the constructor reserved.
 */
#include "reportengine/PdfResources.h"

#include <algorithm>

namespace reportengine {

// The dictionary's object number is reserved here, before any page exists, so pages can refer to
// it long before finish writes it.
PdfResources::PdfResources(PdfObjects& objects) : m_objects(objects), m_dictionary(objects.reserve()) {}

// Linear search of every font seen. A -1 from faceOf is cached too, so a face that cannot be
// embedded is tried only once.
int PdfResources::fontOf(const QRawFont& font) {
    for (const auto& [known, number] : m_known)
        if (known == font) return number;
    const int number = faceOf(font);
    m_known.emplace_back(font, number);
    return number;
}

// One font per face, whatever sizes it is drawn at.
int PdfResources::faceOf(const QRawFont& font) {
    // Faces are told apart by family, style name, weight and style; the size is not compared, so
    // every size shares one face.
    const QString family = font.familyName(), style = font.styleName();
    for (size_t i = 0; i < m_faces.size(); ++i) {
        const QRawFont& other = m_faces[i]->rawFont();
        if (other.familyName() == family && other.styleName() == style && other.weight() == font.weight() &&
            other.style() == font.style())
            return int(i);
    }
    auto face = PdfFontFace::from(font);
    // A face PdfFontFace cannot build yields -1 and reserves nothing, so m_faces and m_fontObjects
    // stay the same length and index i means the same font in both.
    if (!face) return -1;
    m_faces.push_back(std::make_unique<PdfFontFace>(std::move(*face)));
    m_fontObjects.push_back(m_objects.reserve());
    return int(m_faces.size() - 1);
}

// Keyed by QImage::cacheKey, so copies sharing the same data reuse one object, while a modified
// copy gets a new key and is written again.
int PdfResources::imageOf(const QImage& image) {
    auto it = m_images.constFind(image.cacheKey());
    if (it != m_images.cend()) return *it;
    // The number is the image's index in m_imageObjects, which finish names /I<number>.
    const int number = int(m_imageObjects.size());
    m_imageObjects.push_back(m_objects.reserve());
    writeImage(image, m_imageObjects.back());
    m_images.insert(image.cacheKey(), number);
    return number;
}

void PdfResources::writeImage(const QImage& image, int object) {
    // After conversion every pixel is four bytes, red, green, blue, alpha: the first three go to
    // colours and the fourth to alpha, so a 2 by 1 picture gives 6 colour bytes and 2 alpha bytes.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    QByteArray colours, alpha;
    colours.reserve(rgba.width() * rgba.height() * 3);
    bool anyTransparent = false;
    for (int y = 0; y < rgba.height(); ++y) {
        const uchar* row = rgba.constScanLine(y);
        for (int x = 0; x < rgba.width(); ++x) {
            colours.append(reinterpret_cast<const char*>(row + 4 * x), 3);
            alpha.append(char(row[4 * x + 3]));
            anyTransparent |= row[4 * x + 3] != 255;
        }
    }
    const QByteArray size =
        "/Width " + QByteArray::number(rgba.width()) + " /Height " + QByteArray::number(rgba.height());
    QByteArray mask;
    // A soft mask is written only when some pixel's alpha is below 255; an opaque picture carries
    // no /SMask.
    if (anyTransparent) {
        const int maskObject = m_objects.reserve();
        m_objects.writeStream(maskObject,
                              "/Type /XObject /Subtype /Image " + size + " /ColorSpace /DeviceGray /BitsPerComponent 8",
                              alpha);
        mask = " /SMask " + QByteArray::number(maskObject) + " 0 R";
    }
    m_objects.writeStream(object,
                          "/Type /XObject /Subtype /Image " + size + " /ColorSpace /DeviceRGB /BitsPerComponent 8" + mask,
                          colours);
}

void PdfResources::writeFont(int font, int object) {
    // font must be an index faceOf returned, not -1.
    const PdfFontFace& face = *m_faces[size_t(font)];
    // Six capital letters mark a font that holds only some of its face's glyphs.
    QByteArray tag = "PZAAAA+";
    // Writes the font number in base 26 into positions 5 down to 2. For font 27: 27 % 26 = 1 gives
    // 'B' at 5, then 1 gives 'B' at 4, then 'A' at 3 and 2, so "PZAABB+".
    for (int i = 5, n = font; i >= 2; --i, n /= 26) tag[i] = char('A' + n % 26);
    const QByteArray name = '/' + tag + face.postScriptName();
    const int descendant = m_objects.reserve(), descriptor = m_objects.reserve(), program = m_objects.reserve();
    const int toUnicode = m_objects.reserve();
    // Taken only now, when the pages have told the face which glyphs they used.
    const QByteArray file = face.subsetProgram();
    m_objects.writeStream(program, "/Length1 " + QByteArray::number(file.size()), file);
    m_objects.write(descriptor, "<< /Type /FontDescriptor /FontName " + name + ' ' + face.descriptorEntries() +
                                    " /FontFile2 " + QByteArray::number(program) + " 0 R >>");
    m_objects.write(descendant, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + name +
                                    " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                                    " /FontDescriptor " +
                                    QByteArray::number(descriptor) + " 0 R /CIDToGIDMap /Identity /W " +
                                    face.widthsArray() + " >>");
    m_objects.writeStream(toUnicode, {}, face.toUnicodeMap());
    m_objects.write(object, "<< /Type /Font /Subtype /Type0 /BaseFont " + name +
                                " /Encoding /Identity-H /DescendantFonts [" + QByteArray::number(descendant) +
                                " 0 R] /ToUnicode " + QByteArray::number(toUnicode) + " 0 R >>");
}

// Must run once, after the last page has asked for its fonts; each font is written into the object
// reserved when its face was first seen.
void PdfResources::finish() {
    QByteArray fonts, images;
    for (size_t i = 0; i < m_faces.size(); ++i) {
        writeFont(int(i), m_fontObjects[i]);
        fonts += "/F" + QByteArray::number(qulonglong(i)) + ' ' + QByteArray::number(m_fontObjects[i]) + " 0 R ";
    }
    for (size_t i = 0; i < m_imageObjects.size(); ++i)
        images += "/I" + QByteArray::number(qulonglong(i)) + ' ' + QByteArray::number(m_imageObjects[i]) + " 0 R ";
    // Fills the object reserved in the constructor, which every page already names as its
    // resources.
    m_objects.write(m_dictionary, "<< /ProcSet [/PDF /Text /ImageC] /Font << " + fonts + ">> /XObject << " + images +
                                      ">> >>");
}

}  // namespace reportengine
