/*
 * Reads a TrueType face's tables through QRawFont and prepares what a PDF needs to embed it as a
 * subset. read checks the required tables and loads metrics, and from yields nothing when they are
 * missing or inconsistent. While pages are drawn, use marks glyphs, including the parts of
 * composite glyphs, and meaning, learnMeanings and learnCharacters record which characters each
 * glyph stands for. Afterwards subsetProgram, widthsArray, toUnicodeMap and descriptorEntries turn
 * that state into the font program with unused outlines dropped, the widths, the character map and
 * the descriptor.
 */
#include "reportengine/PdfFontFace.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace reportengine {

namespace {

// The tables a PDF viewer needs from an embedded TrueType program.
const char* const kEmbeddedTables[] = {"OS/2", "cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "prep"};

// Reads big-endian values; a read past the data gives 0 rather than reading beyond it.
quint16 u16(const QByteArray& data, qsizetype at) {
    if (at < 0 || at + 2 > data.size()) return 0;
    return qFromBigEndian<quint16>(data.constData() + at);
}
qint16 s16(const QByteArray& data, qsizetype at) { return qint16(u16(data, at)); }
quint32 u32(const QByteArray& data, qsizetype at) {
    if (at < 0 || at + 4 > data.size()) return 0;
    return qFromBigEndian<quint32>(data.constData() + at);
}

void put16(QByteArray& out, quint16 value) {
    out.append(char(value >> 8));
    out.append(char(value & 0xff));
}
void put32(QByteArray& out, quint32 value) {
    put16(out, quint16(value >> 16));
    put16(out, quint16(value & 0xffff));
}

// Adds the table's big-endian 32-bit words, padding the last with zeros, and wraps modulo 2^32.
// Example: bytes 00 00 00 01 00 02 give 1 + 0x00020000 = 0x00020001.
quint32 checksum(const QByteArray& table) {
    quint32 sum = 0;
    for (qsizetype i = 0; i < table.size(); i += 4) {
        quint32 word = 0;
        for (int b = 0; b < 4; ++b) word = (word << 8) | quint8(i + b < table.size() ? table[i + b] : 0);
        sum += word;
    }
    return sum;
}

// At least four upper-case hex digits: 0x3a gives "003A".
QByteArray hex4(quint32 value) { return QByteArray::number(value, 16).rightJustified(4, '0').toUpper(); }

// Written in UTF-16 code units, so a character outside the basic plane becomes two groups.
QByteArray utf16Hex(const QString& text) {
    QByteArray out;
    for (QChar c : text) out += hex4(c.unicode());
    return out;
}

}  // namespace

std::optional<PdfFontFace> PdfFontFace::from(const QRawFont& font) {
    PdfFontFace face;
    if (!face.read(font)) return std::nullopt;
    return face;
}

bool PdfFontFace::read(const QRawFont& font) {
    m_font = font;
    for (const char* tag : kEmbeddedTables) {
        const QByteArray table = font.fontTable(tag);
        if (!table.isEmpty()) m_tables.insert(QByteArray(tag), table);
    }
    const QByteArray head = m_tables.value("head"), hhea = m_tables.value("hhea"), maxp = m_tables.value("maxp");
    const QByteArray loca = m_tables.value("loca"), glyf = m_tables.value("glyf"), hmtx = m_tables.value("hmtx");
    // The minimum sizes cover the fixed fields read below: head's indexToLocFormat at 50, hhea's
    // numberOfHMetrics at 34 and maxp's glyph count at 4.
    if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6 || loca.isEmpty() || glyf.isEmpty() || hmtx.isEmpty())
        return false;
    const quint16 glyphs = u16(maxp, 4);
    const bool longOffsets = s16(head, 50) != 0;
    // loca needs one entry past the last glyph, as the end of that glyph's data.
    if (loca.size() < (glyphs + 1) * (longOffsets ? 4 : 2)) return false;
    m_offsets.resize(glyphs + 1);
    for (quint32 g = 0; g <= glyphs; ++g) {
        // Short offsets are stored halved: a stored 0x0010 means byte 32.
        m_offsets[g] = longOffsets ? u32(loca, g * 4) : quint32(u16(loca, g * 2)) * 2;
        // Offsets must not decrease and must stay within glyf, so glyphData never reads outside
        // it.
        if (m_offsets[g] > quint32(glyf.size()) || (g > 0 && m_offsets[g] < m_offsets[g - 1])) return false;
    }
    // unitsPerEm is at least 16, which keeps the divisions in advance and descriptorEntries
    // finite.
    m_unitsPerEm = std::max<int>(16, u16(head, 18));
    for (int i = 0; i < 4; ++i) m_bbox[i] = s16(head, 36 + 2 * i);
    m_ascent = s16(hhea, 4);
    m_descent = s16(hhea, 6);
    const quint16 metrics = std::max<quint16>(1, u16(hhea, 34));
    m_advances.resize(glyphs);
    // Glyphs past numberOfHMetrics share the last advance. Example: metrics 3 and glyph 10 read at
    // 4 * 2 = 8.
    for (quint32 g = 0; g < glyphs; ++g) m_advances[g] = u16(hmtx, 4 * std::min<quint32>(g, metrics - 1));
    const QByteArray os2 = m_tables.value("OS/2");
    // OS/2 version 2 and later holds sCapHeight at 88; otherwise the ascent stands in.
    m_capHeight = u16(os2, 0) >= 2 ? s16(os2, 88) : m_ascent;
    const QByteArray post = font.fontTable("post");
    // The italic angle is 16.16 fixed point: 0xFFF40000 gives -12.0.
    m_italicAngle = double(qint32(u32(post, 4))) / 65536.0;
    m_fixedPitch = u32(post, 12) != 0;
    m_used.assign(glyphs, false);
    // Glyph 0 is always kept.
    if (glyphs > 0) m_used[0] = true;
    return true;
}

double PdfFontFace::advance(quint32 glyph) const {
    const quint16 units = glyph < m_advances.size() ? m_advances[glyph] : 0;
    // Scaled to 1000 units per em: 1229 units at 2048 per em gives 600.
    return std::round(units * 1000.0 / m_unitsPerEm);
}

void PdfFontFace::use(quint32 glyph) {
    // The glyph is marked before its components are followed, so a glyph reached again is not
    // walked twice.
    if (glyph >= m_used.size() || m_used[glyph]) return;
    m_used[glyph] = true;
    useComponents(glyph);
}

void PdfFontFace::meaning(quint32 glyph, const QString& text) {
    // A glyph keeps the first characters recorded for it.
    if (!text.isEmpty() && !m_meanings.contains(glyph)) m_meanings.insert(glyph, text);
}

// Pairs the shaped glyphs with the characters the face maps them from; a glyph that stands for
// several characters (a ligature) takes all of them up to the next glyph that matches.
void PdfFontFace::learnMeanings(const QString& text, const QList<quint32>& glyphs) {
    std::vector<quint32> mapped(size_t(text.size()), 0);
    int count = int(mapped.size());
    if (!m_font.glyphIndexesForChars(text.constData(), int(text.size()), mapped.data(), &count)) return;
    const qsizetype chars = text.size();
    qsizetype c = 0;
    for (qsizetype g = 0; g < glyphs.size() && c < chars; ++g) {
        if (mapped[size_t(c)] == glyphs[g]) {
            qsizetype end = c + 1;
            // A surrogate pair stays together as one character. Example: "fix" shaped as a
            // ligature glyph and x: the first glyph does not match f's glyph, so the text runs on
            // until x's glyph and gives "fi"; then x matches.
            if (text[c].isHighSurrogate() && end < chars) ++end;
            meaning(glyphs[g], text.mid(c, end - c));
            c = end;
            continue;
        }
        qsizetype end = c + 1;
        const quint32 next = g + 1 < glyphs.size() ? glyphs[g + 1] : quint32(-1);
        while (end < chars && mapped[size_t(end)] != next) ++end;
        meaning(glyphs[g], text.mid(c, end - c));
        c = end;
    }
}

// Records, for each character whose mapped glyph occurs among the shaped glyphs, that single
// character.
void PdfFontFace::learnCharacters(const QString& text, const QList<quint32>& glyphs) {
    std::vector<quint32> mapped(size_t(text.size()), 0);
    int count = int(mapped.size());
    if (!m_font.glyphIndexesForChars(text.constData(), int(text.size()), mapped.data(), &count)) return;
    for (qsizetype c = 0; c < text.size(); ++c)
        if (mapped[size_t(c)] != 0 && glyphs.contains(mapped[size_t(c)])) meaning(mapped[size_t(c)], text.mid(c, 1));
}

QByteArray PdfFontFace::glyphData(quint32 glyph) const {
    // A glyph's data lies between its loca offset and the next; a glyph past the table gets none.
    if (glyph + 1 >= m_offsets.size()) return {};
    const QByteArray& glyf = m_tables["glyf"];
    return glyf.mid(m_offsets[glyph], m_offsets[glyph + 1] - m_offsets[glyph]);
}

// A composite glyph is drawn from other glyphs, which must be kept as well.
void PdfFontFace::useComponents(quint32 glyph) {
    const QByteArray data = glyphData(glyph);
    // A composite glyph has a negative contour count, and its component records follow the 10-byte
    // header.
    if (data.size() < 10 || s16(data, 0) >= 0) return;
    enum : quint16 { WordArgs = 0x1, Scale = 0x8, More = 0x20, XYScale = 0x40, TwoByTwo = 0x80 };
    qsizetype at = 10;
    quint16 flags = More;
    while ((flags & More) && at + 4 <= data.size()) {
        flags = u16(data, at);
        use(u16(data, at + 2));
        // Each record is flags and glyph index (4 bytes), then two arguments of 1 or 2 bytes each,
        // then 0, 2, 4 or 8 bytes of transform.
        at += 4 + ((flags & WordArgs) ? 4 : 2);
        if (flags & Scale)
            at += 2;
        else if (flags & XYScale)
            at += 4;
        else if (flags & TwoByTwo)
            at += 8;
    }
}

// Every glyph keeps its index. Unused glyphs get empty entries, where two equal loca offsets
// follow each other, and used ones keep their outlines padded to 4 bytes.
QByteArray PdfFontFace::subsetProgram() const {
    QByteArray glyf, loca;
    for (size_t g = 0; g < m_used.size(); ++g) {
        put32(loca, quint32(glyf.size()));
        if (!m_used[g]) continue;
        glyf += glyphData(quint32(g));
        while (glyf.size() % 4) glyf.append('\0');
    }
    put32(loca, quint32(glyf.size()));
    QHash<QByteArray, QByteArray> tables = m_tables;
    tables["glyf"] = glyf;
    tables["loca"] = loca;
    QByteArray& head = tables["head"];
    head.replace(8, 4, QByteArray(4, '\0'));  // checksum adjustment
    // indexToLocFormat is set to long, matching the 32-bit loca written above.
    head.replace(50, 2, QByteArray("\0\1", 2));  // long loca offsets

    QList<QByteArray> tags = tables.keys();
    std::sort(tags.begin(), tags.end());
    const quint16 count = quint16(tags.size());
    quint16 power = 1, log2 = 0;
    // Finds the largest power of two not above the table count. Example: 10 tables give power 8
    // and log2 3, so searchRange is 128 and rangeShift 32.
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    QByteArray out;
    put32(out, 0x00010000);
    put16(out, count);
    put16(out, power * 16);
    put16(out, log2);
    put16(out, count * 16 - power * 16);
    // Table data starts after the 12-byte header and one 16-byte directory entry per table, and
    // each table is padded to 4 bytes.
    quint32 offset = 12 + 16 * count;
    for (const QByteArray& tag : tags) {
        const QByteArray& table = tables[tag];
        out += tag;
        put32(out, checksum(table));
        put32(out, offset);
        put32(out, quint32(table.size()));
        offset += quint32((table.size() + 3) / 4 * 4);
    }
    for (const QByteArray& tag : tags) {
        out += tables[tag];
        while (out.size() % 4) out.append('\0');
    }
    return out;
}

// Writes each run of consecutive used glyphs as its first index followed by their widths. Example:
// used glyphs 3, 4 and 7 give "[3 [w3 w4 ]\n7 [w7 ]\n]".
QByteArray PdfFontFace::widthsArray() const {
    QByteArray out = "[";
    size_t g = 0;
    while (g < m_used.size()) {
        if (!m_used[g]) {
            ++g;
            continue;
        }
        out += QByteArray::number(quint64(g)) + " [";
        for (; g < m_used.size() && m_used[g]; ++g) out += QByteArray::number(advance(quint32(g))) + ' ';
        out += "]\n";
    }
    return out + "]";
}

// Only used glyphs with meanings are listed, sorted, in blocks of at most 100 entries as the CMap
// format allows.
QByteArray PdfFontFace::toUnicodeMap() const {
    QList<quint32> glyphs;
    for (auto it = m_meanings.cbegin(); it != m_meanings.cend(); ++it)
        if (it.key() < m_used.size() && m_used[it.key()]) glyphs.append(it.key());
    std::sort(glyphs.begin(), glyphs.end());
    QByteArray out =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    for (qsizetype from = 0; from < glyphs.size(); from += 100) {
        const qsizetype n = std::min<qsizetype>(100, glyphs.size() - from);
        out += QByteArray::number(n) + " beginbfchar\n";
        for (qsizetype i = from; i < from + n; ++i)
            out += '<' + hex4(glyphs[i]) + "> <" + utf16Hex(m_meanings.value(glyphs[i])) + ">\n";
        out += "endbfchar\n";
    }
    return out + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

QByteArray PdfFontFace::descriptorEntries() const {
    // Values are scaled to 1000 units per em: a box edge of -200 at 2048 per em gives -98.
    const auto scaled = [this](double units) { return QByteArray::number(qRound(units * 1000.0 / m_unitsPerEm)); };
    int flags = 32;  // uses characters outside the standard Latin set's names
    if (m_fixedPitch) flags |= 1;
    if (m_italicAngle != 0.0) flags |= 64;
    return "/Flags " + QByteArray::number(flags) + " /FontBBox [" + scaled(m_bbox[0]) + ' ' + scaled(m_bbox[1]) + ' ' +
           scaled(m_bbox[2]) + ' ' + scaled(m_bbox[3]) + "] /ItalicAngle " + QByteArray::number(m_italicAngle, 'f', 1) +
           " /Ascent " + scaled(m_ascent) + " /Descent " + scaled(m_descent) + " /CapHeight " + scaled(m_capHeight) +
           " /StemV 80";
}

// Only ASCII letters, digits and hyphens are kept: family "My Face" with style "Bold Italic" gives
// "MyFace-BoldItalic", and nothing left gives "Font".
QByteArray PdfFontFace::postScriptName() const {
    QByteArray name;
    for (QChar c : m_font.familyName() + '-' + m_font.styleName())
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') name += char(c.unicode());
    return name.isEmpty() ? QByteArray("Font") : name;
}

}  // namespace reportengine
