#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace reportengine {

// A plain element tree. Templates keep every attribute and child they were read with, in the order
// they were read, so a template saved again loses nothing this engine does not understand.
struct XmlNode {
    QString name;
    QList<QPair<QString, QString>> attributes;
    QList<XmlNode> children;
    QString text;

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

}  // namespace reportengine
