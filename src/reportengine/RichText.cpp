/*
 * Turns report texts with a small set of formatting tags into Qt rich text, and also into plain
 * text, then lays that rich text out and paints it. One scanner, walk with readTag, splits a text
 * into recognised tags and single characters. Each public function supplies its own handlers for
 * these, so all three conversions agree on what counts as a tag. Layout always goes through
 * layoutDocument, so measuring and painting wrap the text the same way.
 */
#include "reportengine/RichText.h"

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QPainter>
#include <QRegularExpression>
#include <QTextDocument>

#include "reportengine/PreparedReport.h"

namespace reportengine {

namespace {

const QStringList kSimpleTags{QStringLiteral("b"), QStringLiteral("i"),   QStringLiteral("u"),
                              QStringLiteral("s"), QStringLiteral("sub"), QStringLiteral("sup")};

struct Tag {
    bool closing = false;
    QString name;    // lower case
    QString colour;  // font tags: the colour as Qt reads it, or empty
};

// The formatting tag that starts at `at`, if one does; `end` is set past its '>'.
bool readTag(const QString& text, qsizetype at, qsizetype& end, Tag& tag) {
    // The caller must pass an index inside the text. A '<' with no later '>' is never a tag.
    if (text[at] != QLatin1Char('<')) return false;
    const qsizetype close = text.indexOf(QLatin1Char('>'), at + 1);
    if (close < 0) return false;
    QString inner = text.mid(at + 1, close - at - 1).trimmed();
    tag.closing = inner.startsWith(QLatin1Char('/'));
    if (tag.closing) inner = inner.mid(1).trimmed();
    const QString lower = inner.toLower();
    if (kSimpleTags.contains(lower)) {
        tag.name = lower;
    } else if (lower == QLatin1String("font") && tag.closing) {
        tag.name = lower;
    } else if (lower.startsWith(QLatin1String("font ")) && !tag.closing) {
        tag.name = QStringLiteral("font");
        static const QRegularExpression colour(QStringLiteral("color\\s*=\\s*[\"']?([^\"'\\s>]+)"),
                                               QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = colour.match(inner);
        if (m.hasMatch()) {
            QString value = m.captured(1);
            // Strips a leading "cl", in any case, before QColor parses the value.
            if (value.startsWith(QLatin1String("cl"), Qt::CaseInsensitive)) value = value.mid(2);
            const QColor c(value);
            // name() gives the "#rrggbb" form, so "<FONT color=red>" stores "#ff0000". A colour Qt
            // cannot read leaves the field empty, and the tag still counts.
            if (c.isValid()) tag.colour = c.name();
        }
    } else {
        return false;
    }
    end = close + 1;
    return true;
}

QString escapedText(QChar c) {
    switch (c.unicode()) {
        case '<': return QStringLiteral("&lt;");
        case '>': return QStringLiteral("&gt;");
        case '&': return QStringLiteral("&amp;");
        case '\n': return QStringLiteral("<br/>");
        case '\r': return {};
        default: return QString(c);
    }
}

// Tags are not paired, so unbalanced or crossed tags are passed on as they come. The index lets a
// character handler look ahead.
template <typename OnTag, typename OnChar>
void walk(const QString& text, OnTag&& onTag, OnChar&& onChar) {
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype end = 0;
        Tag tag;
        if (readTag(text, i, end, tag)) {
            onTag(tag);
            i = end;
        } else {
            onChar(text[i], i);
            ++i;
        }
    }
}

QTextDocument* layoutDocument(QTextDocument& doc, const QString& richText, const QFont& font, double width) {
    // Setting the margin to zero makes the measured height the text's own. The default font is set
    // before the HTML so that it applies to the parsed text. The width is set last and sets where
    // lines wrap.
    doc.setDocumentMargin(0);
    doc.setDefaultFont(font);
    doc.setHtml(richText);
    doc.setTextWidth(width);
    return &doc;
}

}  // namespace

bool hasFormattingTags(const QString& text) {
    bool found = false;
    walk(
        text, [&](const Tag&) { found = true; }, [](QChar, qsizetype) {});
    return found;
}

QString richTextFromTags(const QString& text, HAlign align) {
    const char* alignment = align == HAlign::Right    ? "right"
                            : align == HAlign::Center ? "center"
                            : align == HAlign::Block  ? "justify"
                                                      : "left";
    // pre-wrap keeps runs of spaces as typed while still wrapping at the box width. For example,
    // "a<b>x</b>" with Left becomes `<div align="left" ...>a<b>x</b></div>`.
    QString out = QStringLiteral("<div align=\"%1\" style=\"white-space: pre-wrap\">").arg(QLatin1String(alignment));
    walk(
        text,
        [&](const Tag& tag) {
            if (tag.closing)
                out += QStringLiteral("</%1>").arg(tag.name);
            else if (tag.name == QLatin1String("font"))
                out += tag.colour.isEmpty() ? QStringLiteral("<font>")
                                            : QStringLiteral("<font color=\"%1\">").arg(tag.colour);
            else
                out += QStringLiteral("<%1>").arg(tag.name);
        },
        [&](QChar c, qsizetype i) {
            // For "\r\n" the '\r' is skipped and the following '\n' yields the single "<br/>". A
            // lone '\r' becomes a break of its own.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) return;
            out += c == QLatin1Char('\r') ? QStringLiteral("<br/>") : escapedText(c);
        });
    return out + QStringLiteral("</div>");
}

QString plainTextFromTags(const QString& text) {
    QString out;
    walk(
        text, [](const Tag&) {}, [&](QChar c, qsizetype) { out += c; });
    return out;
}

double richTextHeight(const QString& richText, const QFont& font, double width) {
    QTextDocument doc;
    // A fresh document is built for each call, so nothing is reused between measurements.
    return layoutDocument(doc, richText, font, width)->size().height();
}

void layoutRichText(QTextDocument& doc, const Primitive& p) { layoutDocument(doc, p.tagged->text, p.font, p.tagged->width); }

void paintRichText(QPainter& painter, const Primitive& p) {
    QTextDocument doc;
    layoutRichText(doc, p);
    painter.save();
    painter.translate(p.tagged->origin);
    QAbstractTextDocumentLayout::PaintContext context;
    // The palette colour applies to text that no font tag colours.
    context.palette.setColor(QPalette::Text, p.textColor);
    doc.documentLayout()->draw(&painter, context);
    // The restore undoes the translation, so the painter's caller sees it unchanged.
    painter.restore();
}

}  // namespace reportengine
