#include "reportengine/XmlNode.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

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

void XmlNode::setAttribute(const QString& key, const QString& value) {
    for (auto& a : attributes) {
        if (a.first == key) {
            a.second = value;
            return;
        }
    }
    attributes.append({key, value});
}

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
    const QString name = node.attribute(QStringLiteral("Name"));
    return name.isEmpty() ? node.name : QStringLiteral("%1 (%2)").arg(name, node.name);
}

XmlNode readElement(QXmlStreamReader& reader, int depth, const XmlNode* parent) {
    XmlNode node;
    node.name = reader.name().toString();
    for (const auto& a : reader.attributes())
        node.attributes.append({a.qualifiedName().toString(), a.value().toString()});
    if (depth > XmlNode::kMaxDepth) {
        const XmlNode& named = node.attribute(QStringLiteral("Name")).isEmpty() && parent ? *parent : node;
        throw ReportError(
            QStringLiteral("The template is nested too deeply: %1 at line %2 holds elements more than %3 levels deep.")
                .arg(describe(named), QString::number(reader.lineNumber()), QString::number(XmlNode::kMaxDepth)));
    }
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            node.children.append(
                readElement(reader, depth + 1, node.hasAttribute(QStringLiteral("Name")) || !parent ? &node : parent));
        } else if (reader.isCharacters() && !reader.isWhitespace()) {
            node.text += reader.text();
        } else if (reader.isEndElement()) {
            break;
        }
    }
    return node;
}

void writeElement(QXmlStreamWriter& writer, const XmlNode& node) {
    writer.writeStartElement(node.name);
    for (const auto& a : node.attributes) writer.writeAttribute(a.first, a.second);
    if (!node.text.isEmpty()) writer.writeCharacters(node.text);
    for (const auto& child : node.children) writeElement(writer, child);
    writer.writeEndElement();
}

}  // namespace

XmlNode XmlNode::parse(const QByteArray& data) {
    QXmlStreamReader reader(data);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            XmlNode root = readElement(reader, 1, nullptr);
            if (reader.hasError())
                throw ReportError(QStringLiteral("The template is not valid XML: %1 (line %2)")
                                      .arg(reader.errorString())
                                      .arg(reader.lineNumber()));
            return root;
        }
    }
    if (reader.hasError())
        throw ReportError(QStringLiteral("The template is not valid XML: %1 (line %2)")
                              .arg(reader.errorString())
                              .arg(reader.lineNumber()));
    throw ReportError(QStringLiteral("The template is empty."));
}

QByteArray XmlNode::serialize() const {
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    writer.writeStartDocument();
    writeElement(writer, *this);
    writer.writeEndDocument();
    return out;
}

}  // namespace reportengine
