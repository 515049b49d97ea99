#include "reportengine/PdfFontFaces.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <memory>

namespace reportengine {

namespace {

using Pattern = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;

// A table of a font file as FreeType reads it; empty where the file has none.
QByteArray sfntTable(FT_Face face, FT_ULong tag) {
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) != 0 || length == 0) return {};
    QByteArray table(qsizetype(length), Qt::Uninitialized);
    if (FT_Load_Sfnt_Table(face, tag, 0, reinterpret_cast<FT_Byte*>(table.data()), &length) != 0) return {};
    return table;
}

// Whether the file holds the face the layout drew with: the same font header (which carries the
// face's revision and dates) and the same outlines' kind; for faces without one, the same number of
// glyphs as far as the layout knows it.
// `synthesize` is set to what the layout made up that the file lacks: bold strokes, a slant.
bool sameFace(FT_Library library, const QByteArray& file, int index, const QRawFont& font, unsigned& synthesize) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.constData(), index, &face) != 0) return false;
    const QByteArray head = font.fontTable("head");
    bool same = sfntTable(face, FT_MAKE_TAG('h', 'e', 'a', 'd')) == head;
    if (same && head.isEmpty())
        same = QString::fromUtf8(face->family_name) == font.familyName() &&
               (font.styleName().isEmpty() || QString::fromUtf8(face->style_name) == font.styleName());
    synthesize = 0;
    if (font.weight() >= QFont::DemiBold && !(face->style_flags & FT_STYLE_FLAG_BOLD))
        synthesize |= CAIRO_FT_SYNTHESIZE_BOLD;
    if (font.style() != QFont::StyleNormal && !(face->style_flags & FT_STYLE_FLAG_ITALIC))
        synthesize |= CAIRO_FT_SYNTHESIZE_OBLIQUE;
    FT_Done_Face(face);
    return same;
}

QByteArray fileOf(FcPattern* pattern, int& index) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch) return {};
    if (FcPatternGetInteger(pattern, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    return QByteArray(reinterpret_cast<const char*>(file));
}

// The fonts fontconfig offers for the face's family and style, the best match first.
Pattern candidatesPattern(const QRawFont& font) {
    Pattern pattern(FcPatternCreate(), FcPatternDestroy);
    const QByteArray family = font.familyName().toUtf8();
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FcWeightFromOpenType(font.weight()));
    FcPatternAddInteger(pattern.get(), FC_SLANT, font.style() == QFont::StyleNormal ? FC_SLANT_ROMAN : FC_SLANT_ITALIC);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    return pattern;
}

// The file (and face within it) the layout's face came from.
Pattern patternOf(const QRawFont& font, unsigned& synthesize) {
    Pattern wanted = candidatesPattern(font);
    FcResult result = FcResultNoMatch;
    FcFontSet* sorted = FcFontSort(nullptr, wanted.get(), FcFalse, nullptr, &result);
    Pattern found(nullptr, FcPatternDestroy);
    if (!sorted) return found;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) == 0) {
        for (int i = 0; i < sorted->nfont && !found; ++i) {
            int index = 0;
            const QByteArray file = fileOf(sorted->fonts[i], index);
            if (file.isEmpty() || !sameFace(library, file, index, font, synthesize)) continue;
            found.reset(FcPatternCreate());
            FcPatternAddString(found.get(), FC_FILE, reinterpret_cast<const FcChar8*>(file.constData()));
            FcPatternAddInteger(found.get(), FC_INDEX, index);
        }
        FT_Done_FreeType(library);
    }
    FcFontSetDestroy(sorted);
    return found;
}

}  // namespace

PdfFontFaces::~PdfFontFaces() {
    for (auto& [font, scaled] : m_scaled) cairo_scaled_font_destroy(scaled);
    for (auto& [font, face] : m_faces) cairo_font_face_destroy(face);
}

cairo_scaled_font_t* PdfFontFaces::scaledFont(const QRawFont& font, double pageScale) {
    for (const auto& [known, scaled] : m_scaled)
        if (known == font) return scaled;
    cairo_scaled_font_t* scaled = nullptr;
    if (cairo_font_face_t* face = faceOf(font)) {
        cairo_matrix_t size, page;
        cairo_matrix_init_scale(&size, font.pixelSize(), font.pixelSize());
        cairo_matrix_init_scale(&page, pageScale, pageScale);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        scaled = cairo_scaled_font_create(face, &size, &page, options);
        cairo_font_options_destroy(options);
        if (cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS) {
            cairo_scaled_font_destroy(scaled);
            scaled = nullptr;
        }
    }
    m_scaled.emplace_back(font, scaled);
    return scaled;
}

cairo_font_face_t* PdfFontFaces::faceOf(const QRawFont& font) {
    // Characters no installed font covers come as boxes drawn by a font without a file, a style
    // or a family (whose name Qt then cannot give): there is no face to embed.
    if (font.styleName().isEmpty()) return nullptr;
    const auto sameFile = [&](const std::pair<QRawFont, cairo_font_face_t*>& known) {
        return known.first.familyName() == font.familyName() && known.first.styleName() == font.styleName() &&
               known.first.weight() == font.weight() && known.first.style() == font.style() &&
               known.first.fontTable("head") == font.fontTable("head");
    };
    const auto it = std::find_if(m_faces.begin(), m_faces.end(), sameFile);
    if (it != m_faces.end()) return it->second;
    cairo_font_face_t* face = nullptr;
    unsigned synthesize = 0;
    if (Pattern pattern = patternOf(font, synthesize)) {
        face = cairo_ft_font_face_create_for_pattern(pattern.get());
        if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
            cairo_font_face_destroy(face);
            face = nullptr;
        } else if (synthesize != 0) {
            cairo_ft_font_face_set_synthesize(face, synthesize);
        }
    }
    m_faces.emplace_back(font, face);
    return face;
}

}  // namespace reportengine
