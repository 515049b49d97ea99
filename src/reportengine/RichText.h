#pragma once

#include <QFont>
#include <QString>

#include "reportengine/ReportTemplate.h"

class QPainter;
class QTextDocument;

namespace reportengine {

struct Primitive;

// Texts of objects that allow formatting tags: <b>, <i>, <u>, <s>, <sub>, <sup> and
// <font color=...> with their closing tags. Everything else, other tags included, is text.
bool hasFormattingTags(const QString& text);
// The text as Qt rich text, aligned in its box as the object says.
QString richTextFromTags(const QString& text, HAlign align);
// The text without its formatting tags, for search and the text exports.
QString plainTextFromTags(const QString& text);
double richTextHeight(const QString& richText, const QFont& font, double width);
void paintRichText(QPainter& painter, const Primitive& p);
// Lays out the primitive's formatted text in `doc` as paintRichText draws it, from the text's origin.
void layoutRichText(QTextDocument& doc, const Primitive& p);

}  // namespace reportengine
