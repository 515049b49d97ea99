/*
 * Turns a band's objects into drawing primitives for the prepared pages. render evaluates and
 * formats each text, measures how far stretching texts must grow, pushes the objects below them
 * down and settles the band's height. It then passes every item to addObject, which builds one
 * primitive per kind and hands check boxes and bar codes to their own builders. A text that needs
 * the total page count keeps its evaluated pieces on the primitive as pending text. shared keeps
 * one copy of short repeated texts for the whole run.
 */
#include "reportengine/Paginator.h"

#include <algorithm>

#include "reportengine/BarCode.h"
#include "reportengine/PaginatorSteps.h"
#include "reportengine/ReportError.h"
#include "reportengine/RichText.h"
#include "reportengine/Values.h"

namespace reportengine {

using namespace pagination;

QString Paginator::formatValue(const ReportObject& o, const QVariant& v) const {
    const QLocale loc = locale();
    // With hideZeros, a zero number or a string that parses as zero after trimming prints as
    // nothing; for example "0.00" gives an empty text.
    if (o.hideZeros && (values::isNumeric(v) || v.typeId() == QMetaType::QString) && !values::isNull(v)) {
        bool numeric = values::isNumeric(v);
        if (!numeric) v.toString().trimmed().toDouble(&numeric);
        if (numeric && values::toNumber(v) == 0.0) return {};
    }
    switch (o.formatKind) {
        case FormatKind::Numeric: {
            if (values::isNull(v)) return {};
            // A string that does not parse as a number is printed unformatted.
            if (v.typeId() == QMetaType::QString) {
                bool ok = false;
                v.toString().trimmed().toDouble(&ok);
                if (!ok) return v.toString();
            }
            // A '%' in the format string selects printf-style formatting; otherwise the format
            // goes to formatFloat.
            if (o.formatString.contains(QLatin1Char('%'))) return values::formatPrintf(o.formatString, v, loc);
            return values::formatFloat(o.formatString, values::toNumber(v), loc);
        }
        case FormatKind::DateTime: {
            if (values::isNull(v)) return {};
            const QDateTime dt = values::toDateTime(v);
            // A value that cannot be read as a date falls back to its plain text.
            return dt.isValid() ? values::formatDateTime(o.formatString, dt, loc) : values::toText(v, loc);
        }
        case FormatKind::Boolean: {
            // The format lists the false word first, then the true word. For example, "No,Yes"
            // prints "Yes" for true, and a missing word falls back to "False" or "True".
            const QStringList words = o.formatString.split(QLatin1Char(','));
            return values::toBool(v) ? words.value(1, QStringLiteral("True")) : words.value(0, QStringLiteral("False"));
        }
        case FormatKind::Text: break;
    }
    return values::toText(v, loc);
}

QString Paginator::evaluateText(const ReportObject& o, QStringList* pieces) {
    if (!o.compiledText) return {};
    auto format = [&](const QVariant& v) { return formatValue(o, v); };
    return namingObject(o.name, "text", o.text, [&] {
        // Only when the caller asks for pieces is the TotalPages part left open. The joined pieces
        // then serve as the text until the page count is known.
        if (pieces && o.compiledText->usesTotalPages()) {
            *pieces = o.compiledText->evaluateAllButTotalPages(*this, format);
            return pieces->join(QString());
        }
        return o.compiledText->evaluate(*this, format);
    });
}

// The same text as an earlier object's, if there was one, so the prepared pages keep one copy of
// the dates, names and figures they repeat.
QString Paginator::shared(const QString& text) {
    constexpr qsizetype kLongestShared = 80;
    constexpr qsizetype kSharedTexts = 50000;
    // Texts longer than 80 characters are not pooled. When the pool reaches 50000 entries, it is
    // emptied whole rather than trimmed.
    if (text.isEmpty() || text.size() > kLongestShared) return text;
    // Returning the pooled QString lets equal texts share one buffer through Qt's implicit
    // sharing.
    if (const auto it = m_sharedTexts.constFind(text); it != m_sharedTexts.cend()) return *it;
    if (m_sharedTexts.size() >= kSharedTexts) m_sharedTexts.clear();
    m_sharedTexts.insert(text);
    return text;
}

Paginator::TextItem Paginator::placedAt(const ReportObject& object, const QRectF& rect) {
    TextItem item;
    item.object = &object;
    item.rect = item.designed = rect;
    return item;
}

Paginator::BandOutput Paginator::render(const Band& band) {
    std::vector<TextItem> items;
    items.reserve(band.objects.size());
    // Each text gets its evaluated text plus the extra height (grow) it needs beyond its designed
    // rect; grow stays 0 when the text cannot stretch.
    auto addText = [&](const ReportObject& o, const QRectF& rect, bool canStretch) {
        TextItem item = placedAt(o, rect);
        const ObjectLook look = o.look();
        item.text = shared(evaluateText(o, &item.pieces));
        const double width = rect.width() - 2.0 * o.gapX;
        item.stretches = canStretch;
        if (o.allowHtml && hasFormattingTags(item.text)) {
            item.rich = richTextFromTags(item.text, o.hAlign);
            if (item.stretches)
                item.grow = std::max(0.0, richTextHeight(item.rich, look.font, width) + 2.0 * o.gapY - rect.height());
        } else {
            item.lines = m_layout.breakLines(item.text, look.font, width, o.wordWrap);
            if (item.stretches) {
                TextLayout::Box box{rect, o.hAlign, o.vAlign, o.wordWrap, o.gapX, o.gapY, o.lineSpacing};
                item.grow = std::max(0.0, m_layout.neededHeight(item.lines, look.font, box) - rect.height());
            }
        }
        items.push_back(std::move(item));
    };
    for (const auto& o : band.objects) {
        if (!o.visible || o.kind == ObjectKind::Unsupported) continue;
        if (o.kind == ObjectKind::Table) {
            for (const auto& cell : o.cells)
                if (cell.visible) addText(cell, cell.geometry.translated(o.geometry.topLeft()), false);
        } else if (o.kind == ObjectKind::Memo || o.kind == ObjectKind::SysMemo) {
            // A memo stretches only if both the band can grow and the memo's stretch mode is not
            // None.
            addText(o, o.geometry, band.canGrow && o.stretch != StretchMode::None);
        } else {
            items.push_back(placedAt(o, o.geometry));
        }
    }
    double height = band.height;
    if (band.canGrow) {
        // Objects below a growing text move down by as much as it grew.
        std::vector<double> shifts(items.size(), 0.0);
        for (size_t i = 0; i < items.size(); ++i) {
            for (const auto& s : items) {
                if (&s == &items[i] || s.grow <= 0.0) continue;
                // The shift is the largest grow among items ending above this one's designed top,
                // not their sum. For example, if A grows 5 and B below it grows 3, C below both
                // moves 5.
                if (s.designed.bottom() <= items[i].designed.top() + kEpsilon) shifts[i] = std::max(shifts[i], s.grow);
            }
        }
        for (size_t i = 0; i < items.size(); ++i) {
            items[i].rect.translate(0.0, shifts[i]);
            items[i].rect.setHeight(items[i].rect.height() + items[i].grow);
            // The band's height becomes the designed height or the lowest moved bottom, whichever
            // is larger.
            height = std::max(height, items[i].rect.bottom());
        }
        for (auto& item : items)
            if (item.stretches && item.object->stretch == StretchMode::MaxHeight) item.rect.setBottom(height);
    }
    BandOutput out;
    out.band = &band;
    out.height = height;
    out.prims.reserve(items.size());
    // Objects are designed relative to the margin, so every rect moves right by the left margin,
    // converted from millimetres.
    const double left = m_page->leftMargin * kUnitsPerMm;
    for (auto& item : items) {
        item.rect.translate(left, 0.0);
        addObject(item, out);
    }
    return out;
}

void Paginator::addObject(const TextItem& item, BandOutput& out) {
    const ReportObject& o = *item.object;
    const QRectF& rect = item.rect;
    const ObjectLook look = o.look();
    Primitive p;
    p.rect = rect;
    p.stroke = look.frame.color;
    p.strokeWidth = look.frame.width;
    p.strokeStyle = look.frame.style;
    switch (o.kind) {
        case ObjectKind::Memo:
        case ObjectKind::SysMemo:
        case ObjectKind::Table: {
            p.kind = Primitive::Kind::Text;
            p.fill = look.fill;
            p.frameSides = look.frame.sides;
            p.font = look.font;
            p.textColor = look.fontColor;
            // Alignment is coded 1 for right, 2 for center and 0 for anything else.
            p.hAlign = o.hAlign == HAlign::Right ? 1 : (o.hAlign == HAlign::Center ? 2 : 0);
            if (!item.rich.isEmpty()) {
                // Rich text keeps a plain copy in text, while placeRichText lays it out.
                p.text = plainTextFromTags(item.text);
                placeRichText(p, item.rich, o);
            } else {
                p.text = item.text;
                TextLayout::Box box{rect, o.hAlign, o.vAlign, o.wordWrap, o.gapX, o.gapY, o.lineSpacing};
                p.lines = m_layout.place(item.lines, look.font, box, item.stretches);
            }
            if (o.compiledText && o.compiledText->usesTotalPages()) {
                // The object and its pieces are kept, so the text can be completed once the total
                // page count is known.
                p.pending.edit() = PendingText{&o, item.pieces};
            }
            break;
        }
        case ObjectKind::Line:
            p.kind = Primitive::Kind::Line;
            if (!o.diagonal) {
                // A line is as wide or as high as its frame; the other extent is zero.
                if (rect.width() < rect.height())
                    p.rect.setWidth(0.0);
                else
                    p.rect.setHeight(0.0);
            }
            break;
        case ObjectKind::Shape:
            p.kind = o.shape == ShapeKind::Ellipse          ? Primitive::Kind::Ellipse
                     : o.shape == ShapeKind::RoundRectangle ? Primitive::Kind::RoundRect
                                                            : Primitive::Kind::Rect;
            p.fill = look.fill;
            // Without an explicit curve, the corner radius is an eighth of the shorter side; an 80
            // by 40 shape gets 5.
            p.radius = o.curve > 0 ? o.curve * 2.0 : std::min(rect.width(), rect.height()) / 8.0;
            break;
        case ObjectKind::Picture: {
            // A template picture with no image adds no primitive.
            if (o.picture.isNull()) return;
            p.kind = Primitive::Kind::Image;
            p.image.edit() = o.picture;
            QSizeF size = o.stretchPicture ? rect.size() : QSizeF(o.picture.size());
            // Keeping the aspect ratio fits the image inside the rect and centers it. For example,
            // a 200 by 100 image in a 100 by 100 rect draws at 100 by 50, starting 25 down.
            if (o.stretchPicture && o.keepAspectRatio)
                size = QSizeF(o.picture.size()).scaled(rect.size(), Qt::KeepAspectRatio);
            p.rect = QRectF(rect.left() + (rect.width() - size.width()) / 2.0,
                            rect.top() + (rect.height() - size.height()) / 2.0, size.width(), size.height());
            // An unstretched picture keeps its natural size at the rect's top-left, replacing the
            // centered position computed above.
            if (!o.stretchPicture) p.rect.moveTopLeft(rect.topLeft());
            break;
        }
        // These kinds add their own primitives and return before the shared push below.
        case ObjectKind::CheckBox: addCheckBox(o, rect, out); return;
        case ObjectKind::BarCode: addBarCode(o, rect, out); return;
        case ObjectKind::Unsupported: return;
    }
    out.prims.push_back(std::move(p));
}

void Paginator::addBarCode(const ReportObject& o, const QRectF& rect, BandOutput& out) {
    QString code;
    const QString hexData = o.node.attribute(QStringLiteral("HexData"));
    // The code comes first from the check expression, then from the HexData attribute, then from
    // the text. With none of them, an empty code is passed on.
    if (o.compiledCheck)
        code = namingObject(o.name, "expression", o.compiledCheck->source(),
                            [&] { return values::toText(o.compiledCheck->evaluate(*this), locale()); });
    else if (!hexData.isEmpty())
        code = barcode::fromHexData(hexData);
    else if (o.compiledText)
        code = evaluateText(o);
    const ObjectLook look = o.look();
    for (Primitive& p : barCodePrimitives(o.barType, code, rect, o.showText, look.font, look.fontColor))
        out.prims.push_back(std::move(p));
}

void Paginator::addCheckBox(const ReportObject& o, const QRectF& rect, BandOutput& out) {
    bool checked = o.checked;
    // A check expression overrides the checked state stored in the template.
    if (o.compiledCheck)
        checked = namingObject(o.name, "expression", o.compiledCheck->source(),
                               [&] { return values::toBool(o.compiledCheck->evaluate(*this)); });
    Primitive frame;
    frame.kind = Primitive::Kind::Text;
    frame.rect = rect;
    frame.frameSides = o.frame.sides;
    frame.stroke = o.frame.color;
    frame.strokeWidth = o.frame.width;
    // The frame is a text primitive carrying "X" when checked, and it is added even when
    // unchecked.
    frame.text = checked ? QStringLiteral("X") : QString();
    out.prims.push_back(frame);
    if (!checked) return;
    // The mark is 60% of the shorter side, centered, with a stroke of one eighth of that size but
    // at least 1. A 20 by 30 box gives a 12-wide mark and a 1.5 stroke.
    const double side = std::min(rect.width(), rect.height()) * 0.6;
    const QRectF mark(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    auto line = [&](QPointF a, QPointF b) {
        Primitive p;
        p.kind = Primitive::Kind::Line;
        p.rect = QRectF(a, b);
        p.stroke = o.checkColor;
        p.strokeWidth = std::max(1.0, side / 8.0);
        out.prims.push_back(p);
    };
    if (o.checkIsCross) {
        line(mark.topLeft(), mark.bottomRight());
        line(mark.bottomLeft(), mark.topRight());
    } else {
        // The tick runs from 55% down the left edge to a knee 40% across the bottom, then up to
        // the top-right corner.
        const QPointF knee(mark.left() + side * 0.4, mark.bottom());
        line(QPointF(mark.left(), mark.top() + side * 0.55), knee);
        line(knee, mark.topRight());
    }
}

}  // namespace reportengine
