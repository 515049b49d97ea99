#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>

namespace reportengine {

struct XmlSource;

// A plain element tree. Templates keep every attribute and child they were read with, in the order
// they were read, so a template saved again loses nothing this engine does not understand.
struct XmlNode {
    QString name;
    QList<QPair<QString, QString>> attributes;
    QList<XmlNode> children;
    QString text;
    // How the element was written in the file it was read from; null for one made here. An element
    // whose name, attributes and text are unchanged is written back exactly as it was read.
    std::shared_ptr<const XmlSource> source = nullptr;

    bool hasAttribute(const QString& key) const;
    QString attribute(const QString& key, const QString& fallback = {}) const;
    void setAttribute(const QString& key, const QString& value);
    void removeAttribute(const QString& key);

    // Templates nest a few levels (report, page, band, object); anything deeper than this is
    // refused, so a crafted file cannot exhaust the stack.
    static constexpr int kMaxDepth = 64;
    // Throws ReportError for text that is not well-formed XML or nests too deeply.
    static XmlNode parse(const QByteArray& data);
    QByteArray serialize() const;
};

// The text of an element as it stood in its file: start tag (each attribute with the blanks before
// it), what came before each child (blanks, comments), what came before the end tag, and the end
// tag itself; the root also keeps what came before and after it.
struct XmlSource {
    QString name;
    QList<QPair<QString, QString>> attributes;
    QString text;
    QString startTag;
    QStringList rawAttributes;
    QStringList beforeChild;
    QString beforeEnd;
    QString endTag;  // empty for an element written as <name/>
    QString prolog;
    QString epilog;
};

}  // namespace reportengine
