/*
 * Reads XML bytes into a tree of XmlNode and writes such a tree back, keeping the file's own text
 * wherever nothing changed. parse first decides whether the bytes can be read as UTF-8. Only then
 * does readElement cut each element's start tag, the text between its children, its end tag and
 * the root's prolog and epilog into an XmlSource that the node shares. writeElement reuses those
 * slices for elements whose name, attributes and text still match, and builds fresh, escaped,
 * indented markup for the rest.
 */
#include "reportengine/XmlNode.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

#include "reportengine/ReportError.h"

namespace reportengine {

bool XmlNode::hasAttribute(const QString& key) const {
    for (const auto& a : attributes)
        if (a.first == key) return true;
    return false;
}

QString XmlNode::attribute(const QString& key, const QString& fallback) const {
    for (const auto& a : attributes)
        if (a.first == key) return a.second;
    return fallback;
}

// An existing key keeps its place and takes the new value; a new key goes to the end, so the
// written order stays stable.
void XmlNode::setAttribute(const QString& key, const QString& value) {
    for (auto& a : attributes) {
        if (a.first == key) {
            a.second = value;
            return;
        }
    }
    attributes.append({key, value});
}

// Only the first pair with the key is removed.
void XmlNode::removeAttribute(const QString& key) {
    for (int i = 0; i < attributes.size(); ++i) {
        if (attributes[i].first == key) {
            attributes.removeAt(i);
            return;
        }
    }
}

namespace {

// The element that holds the ones nested too deeply, named as the user knows it.
QString describe(const XmlNode& node) {
    // An element "TfrxReportPage" with Name "Page1" gives "Page1 (TfrxReportPage)"; without a
    // Name, just the element name.
    const QString name = node.attribute(QStringLiteral("Name"));
    return name.isEmpty() ? node.name : QStringLiteral("%1 (%2)").arg(name, node.name);
}

// Reads elements from a decoded text, noting where each token ends so that every element can keep
// the text it was written with. Without a text (a file in another encoding) nothing is kept.
struct Reader {
    // With a text, the reader parses that same QString, so characterOffset counts positions that
    // slice can cut from it. With no text it parses the raw bytes, and slice must not be called.
    explicit Reader(const QString* text, const QByteArray& data)
        : xml(text ? QXmlStreamReader(*text) : QXmlStreamReader(data)), source(text) {}
    QXmlStreamReader xml;
    const QString* source = nullptr;

    void next() { xml.readNext(); }
    // Offset just past the token last read.
    qint64 tokenEnd() const { return xml.characterOffset(); }
    QString slice(qint64 from, qint64 to) const { return source->mid(from, to - from); }
};

// Each attribute of a start tag as written, with the blanks before it.
QStringList rawAttributesOf(const QString& tag) {
    // Skips the element name from index 1, just past "<". Each attribute then takes its blanks,
    // name, "=" and quoted value. Example: <A Name="x"  Top='1'/> gives ` Name="x"` and `
    // Top='1'`. Stops at "/" or ">", or when no "=" or closing quote follows.
    QStringList raw;
    qsizetype i = 1;
    while (i < tag.size() && !tag[i].isSpace() && tag[i] != QLatin1Char('/') && tag[i] != QLatin1Char('>')) ++i;
    while (i < tag.size()) {
        qsizetype j = i;
        while (j < tag.size() && tag[j].isSpace()) ++j;
        if (j >= tag.size() || tag[j] == QLatin1Char('/') || tag[j] == QLatin1Char('>')) break;
        qsizetype k = tag.indexOf(QLatin1Char('='), j);
        if (k < 0) break;
        ++k;
        while (k < tag.size() && tag[k].isSpace()) ++k;
        if (k >= tag.size()) break;
        // The quote character that opens the value also ends it.
        const qsizetype close = tag.indexOf(tag[k], k + 1);
        if (close < 0) break;
        raw << tag.mid(i, close + 1 - i);
        i = close + 1;
    }
    return raw;
}

// Called with the reader on a start element; reads the whole subtree and returns with the reader
// on the element's end token, or at the end of input on error. depth is 1 at the root. parent is
// the nearest ancestor with a Name, or the root, and is used only to name the place in the depth
// error. tagStart is where the element's "<" stands in the text.
XmlNode readElement(Reader& reader, int depth, const XmlNode* parent, qint64 tagStart) {
    QXmlStreamReader& xml = reader.xml;
    XmlNode node;
    node.name = xml.name().toString();
    for (const auto& a : xml.attributes()) node.attributes.append({a.qualifiedName().toString(), a.value().toString()});
    // An element at depth kMaxDepth + 1 throws before its children are read, which bounds the
    // recursion. An element without a Name is reported through its named ancestor.
    if (depth > XmlNode::kMaxDepth) {
        const XmlNode& named = node.attribute(QStringLiteral("Name")).isEmpty() && parent ? *parent : node;
        throw ReportError(
            QStringLiteral("The template is nested too deeply: %1 at line %2 holds elements more than %3 levels deep.")
                .arg(describe(named), QString::number(xml.lineNumber()), QString::number(XmlNode::kMaxDepth)));
    }
    std::shared_ptr<XmlSource> src;
    // mark is where the next unclaimed slice of text starts: first just after the start tag, then
    // after each child's end.
    qint64 mark = reader.tokenEnd();
    if (reader.source) {
        src = std::make_shared<XmlSource>();
        src->startTag = reader.slice(tagStart, mark);
        // Built from the start tag just cut, index for index with the parsed attributes.
        src->rawAttributes = rawAttributesOf(src->startTag);
    }
    while (!xml.atEnd()) {
        reader.next();
        if (xml.isStartElement()) {
            qint64 childStart = 0;
            if (src) {
                // Attribute values cannot hold a bare "<", so the last one before the token's end opens it.
                childStart = reader.source->lastIndexOf(QLatin1Char('<'), reader.tokenEnd() - 1);
                src->beforeChild << reader.slice(mark, childStart);
            }
            // The node becomes the named reference for its children when it has a Name or is the
            // root; otherwise they inherit this element's own reference.
            node.children.append(readElement(
                reader, depth + 1, node.hasAttribute(QStringLiteral("Name")) || !parent ? &node : parent, childStart));
            // After the child returns, the reader stands on the child's end token, so mark moves
            // past it.
            if (src) mark = reader.tokenEnd();
        } else if (xml.isCharacters() && !xml.isWhitespace()) {
            node.text += xml.text();
        } else if (xml.isEndElement()) {
            // A self-closing tag still yields an end element from the reader but has no end tag in
            // the text. endTag then stays empty, which writeElement reads as the <name/> form.
            if (src && !src->startTag.endsWith(QLatin1String("/>"))) {
                const qint64 end = reader.tokenEnd();
                const qint64 endStart = reader.source->lastIndexOf(QLatin1String("</"), end - 1);
                src->beforeEnd = reader.slice(mark, endStart);
                src->endTag = reader.slice(endStart, end);
            }
            break;
        }
    }
    // The name, attributes and text as read are what writeElement compares against to decide
    // whether the slices still apply.
    if (src) {
        src->name = node.name;
        src->attributes = node.attributes;
        src->text = node.text;
        node.source = src;
    }
    return node;
}

// Whether the bytes are UTF-8 (as the designer writes templates), so that positions in the decoded
// text can stand for the file's own text.
bool decodeUtf8(const QByteArray& data, QString& text) {
    // UTF-16 text is valid UTF-8 byte for byte but not XML; the reader finds its encoding itself.
    if (data.contains('\0')) return false;
    // Only the first 200 bytes are searched for a declared encoding.
    const QByteArray head = data.left(200);
    const qsizetype at = head.indexOf("encoding=");
    if (at >= 0) {
        // Skips "encoding=" and its opening quote, then compares the next five bytes lowercased.
        // "UTF-8" and "utf-8" pass; any other declared name sends the file to the byte reader.
        // With no declaration, UTF-8 is tried.
        const QByteArray declared = head.mid(at + 10, 5).toLower();
        if (declared != "utf-8") return false;
    }
    // The whole buffer is decoded at once; any invalid sequence sets hasError and the text is not
    // kept as source.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    text = decoder.decode(data);
    return !decoder.hasError();
}

// Whether every name and text of the tree is valid Unicode. A file in another encoding may decode
// to broken text (a UTF-7 shift sequence inside a name), which could be written but never read again.
bool holdsOnlyUnicode(const XmlNode& node) {
    // isValidUtf16 rejects unpaired surrogates.
    if (!node.name.isValidUtf16() || !node.text.isValidUtf16()) return false;
    for (const auto& [key, value] : node.attributes)
        if (!key.isValidUtf16() || !value.isValidUtf16()) return false;
    for (const XmlNode& child : node.children)
        if (!holdsOnlyUnicode(child)) return false;
    return true;
}

// Any XML reader turns a literal CR into LF and, inside attributes, tabs and newlines into spaces.
// So those become character references wherever a literal would not read back the same; in text,
// quotes, tabs and newlines stay literal.
QString escaped(const QString& value, bool attribute) {
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
            case '<': out += QLatin1String("&lt;"); break;
            case '>': out += QLatin1String("&gt;"); break;
            case '&': out += QLatin1String("&amp;"); break;
            case '"': out += attribute ? QLatin1String("&quot;") : QLatin1String("\""); break;
            case '\t': out += attribute ? QLatin1String("&#9;") : QLatin1String("\t"); break;
            case '\n': out += attribute ? QLatin1String("&#10;") : QLatin1String("\n"); break;
            case '\r': out += QLatin1String("&#13;"); break;
            default: out += c;
        }
    }
    return out;
}

// An empty string counts as blank.
bool isBlank(const QString& s) {
    for (const QChar c : s)
        if (!c.isSpace()) return false;
    return true;
}

// indent is a newline plus the spaces that stand before this element's end tag, and children get
// two more. The root gets "\n", its children "\n  ", grandchildren "\n    ".
void writeElement(QString& out, const XmlNode& node, const QString& indent) {
    const XmlSource* src = node.source.get();
    const bool wasEmpty = src && src->endTag.isEmpty();
    // An element read as <name></name> keeps that form while it stays empty.
    const bool hasContent = !node.children.isEmpty() || !node.text.isEmpty() || (src && !wasEmpty);
    // The start tag is copied verbatim only when name, attributes and empty-or-not form all match.
    // Example: an element read as <X/> that gains a child is rebuilt to end in ">".
    if (src && src->name == node.name && src->attributes == node.attributes && wasEmpty == !hasContent) {
        out += src->startTag;
    } else {
        out += QLatin1Char('<') + node.name;
        for (const auto& a : node.attributes) {
            // An attribute whose key and value both match one read keeps its raw text, spacing and
            // quote style. Changed or new ones are written with double quotes and escaping.
            const qsizetype kept = src ? src->attributes.indexOf(a) : -1;
            if (kept >= 0 && kept < src->rawAttributes.size())
                out += src->rawAttributes[kept];
            else
                out += QLatin1Char(' ') + a.first + QLatin1String("=\"") + escaped(a.second, true) + QLatin1Char('"');
        }
        out += hasContent ? QLatin1String(">") : QLatin1String("/>");
    }
    if (!hasContent) return;
    // Unchanged text already lies inside the kept beforeChild and beforeEnd slices, so it is not
    // written again.
    const bool keepText = src && !wasEmpty && src->text == node.text;
    if (!keepText) out += escaped(node.text, false);
    // As in any indented XML: inside an element that has text of its own, no blanks are added.
    const bool mixed = !keepText && !node.text.isEmpty();
    const QString childIndent = indent + QLatin1String("  ");
    for (int i = 0; i < node.children.size(); ++i) {
        QString before = mixed ? QString() : childIndent;
        // Kept gaps are used per child index. A child past the old count reuses the last gap if it
        // is blank, otherwise the plain indent, so a comment in that gap is not repeated.
        if (keepText && !src->beforeChild.isEmpty())
            before =
                src->beforeChild.value(i, isBlank(src->beforeChild.last()) ? src->beforeChild.last() : childIndent);
        out += before;
        // A child after a kept blank gap indents from that gap, so its own children follow the
        // file's indentation.
        writeElement(out, node.children[i], !before.isEmpty() && isBlank(before) ? before : childIndent);
    }
    // Without kept text, a parent with children and no text of its own closes on a new line at its
    // own indent.
    if (keepText)
        out += src->beforeEnd;
    else if (!node.children.isEmpty() && !mixed)
        out += indent;
    // The end tag as read is reused only while the name is unchanged.
    out +=
        src && !wasEmpty && src->name == node.name ? src->endTag : QLatin1String("</") + node.name + QLatin1Char('>');
}

}  // namespace

// A leading UTF-8 byte order mark is removed before decoding and put back into the prolog as
// U+FEFF, which toUtf8 writes as the same three bytes. Only the first start element is read, as
// the root.
XmlNode XmlNode::parse(const QByteArray& data) {
    QString text;
    const bool bom = data.startsWith("\xEF\xBB\xBF");
    const bool keepSource = decodeUtf8(bom ? data.mid(3) : data, text);
    Reader reader(keepSource ? &text : nullptr, data);
    QXmlStreamReader& xml = reader.xml;
    while (!xml.atEnd()) {
        reader.next();
        if (xml.isStartElement()) {
            // Without a kept source, this offset is not used.
            const qint64 start = keepSource ? text.lastIndexOf(QLatin1Char('<'), reader.tokenEnd() - 1) : 0;
            XmlNode root = readElement(reader, 1, nullptr, start);
            // Errors are checked after the whole root is read, because readElement's loops stop at
            // atEnd when the reader fails.
            if (xml.hasError())
                throw ReportError(QStringLiteral("The template is not valid XML: %1 (line %2)")
                                      .arg(xml.errorString())
                                      .arg(xml.lineNumber()));
            // Only the byte-reader path can yield text that is not valid Unicode; decoded UTF-8
            // text was already checked by the decoder.
            if (!keepSource && !holdsOnlyUnicode(root))
                throw ReportError(QStringLiteral("The template's text cannot be read in its encoding; save it as UTF-8."));
            if (keepSource) {
                const qint64 rootEnd = reader.tokenEnd();
                // The root's XmlSource is const behind its pointer, so it is copied to add the
                // prolog (everything before the root's "<") and the epilog (everything after its
                // end tag).
                auto src = std::make_shared<XmlSource>(*root.source);
                src->prolog = (bom ? QStringLiteral("\uFEFF") : QString()) + text.left(start);
                src->epilog = text.mid(rootEnd);
                root.source = src;
            }
            return root;
        }
    }
    // Reached only when no start element was found: either a parse error or a text without
    // elements.
    if (xml.hasError())
        throw ReportError(
            QStringLiteral("The template is not valid XML: %1 (line %2)").arg(xml.errorString()).arg(xml.lineNumber()));
    throw ReportError(QStringLiteral("The template is empty."));
}

// A tree made here, or read through the byte reader, gets a UTF-8 declaration and a trailing
// newline. A tree read as UTF-8 gets its own prolog and epilog back, whose declaration, if any,
// parse already required to be utf-8.
QByteArray XmlNode::serialize() const {
    QString out;
    if (source) {
        out += source->prolog;
    } else {
        out += QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    }
    // The root's indent is "\n", so its children start on new lines indented by two spaces.
    writeElement(out, *this, QStringLiteral("\n"));
    out += source ? source->epilog : QStringLiteral("\n");
    return out.toUtf8();
}

}  // namespace reportengine
