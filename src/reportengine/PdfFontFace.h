#pragma once

#include <QByteArray>
#include <QHash>
#include <QRawFont>
#include <QString>
#include <optional>
#include <vector>

namespace reportengine {

// A TrueType face as a PDF file embeds it: glyphs are addressed by their index in the font (two
// bytes each in the text), and only the outlines of the glyphs the file uses are kept.
class PdfFontFace {
public:
    // Empty when the face has no TrueType outlines (the glyf table) to embed.
    static std::optional<PdfFontFace> from(const QRawFont& font);

    // Width of a glyph in whole thousandths of the font size, as the file's widths say.
    double advance(quint32 glyph) const;
    // Marks a glyph as used.
    void use(quint32 glyph);
    // Works out what each glyph of a shaped text stands for, from the face's character map.
    void learnMeanings(const QString& text, const QList<quint32>& glyphs);
    // The same for a text only partly drawn in this face: each character the face maps to one
    // of `glyphs`.
    void learnCharacters(const QString& text, const QList<quint32>& glyphs);

    // The font program with the outlines of unused glyphs left empty.
    QByteArray subsetProgram() const;
    // The PDF's /W array of the used glyphs.
    QByteArray widthsArray() const;
    // The ToUnicode character map of the used glyphs.
    QByteArray toUnicodeMap() const;
    // The font descriptor's entries (without the font file reference and name).
    QByteArray descriptorEntries() const;
    // A PostScript name made of the family and style: letters, digits and hyphens.
    QByteArray postScriptName() const;
    const QRawFont& rawFont() const { return m_font; }

private:
    PdfFontFace() = default;
    bool read(const QRawFont& font);
    // What a glyph stands for, for copying and searching the file; the first meaning found stays.
    void meaning(quint32 glyph, const QString& text);
    void useComponents(quint32 glyph);
    QByteArray glyphData(quint32 glyph) const;

    QRawFont m_font;
    QHash<QByteArray, QByteArray> m_tables;
    std::vector<quint32> m_offsets;  // numGlyphs + 1 offsets into glyf
    std::vector<quint16> m_advances;
    std::vector<bool> m_used;
    QHash<quint32, QString> m_meanings;
    int m_unitsPerEm = 1000;
    qint16 m_bbox[4] = {0, 0, 0, 0};
    qint16 m_ascent = 0;
    qint16 m_descent = 0;
    qint16 m_capHeight = 0;
    double m_italicAngle = 0.0;
    bool m_fixedPitch = false;
};

}  // namespace reportengine
