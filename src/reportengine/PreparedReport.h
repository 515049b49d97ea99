#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace reportengine {

struct ReportObject;

struct TextLine {
    QString text;
    QPointF origin;  // left end of the base line
};
using TextLines = std::vector<TextLine>;

// A part few primitives have, on the heap only where present, so that a page of plain texts stays
// small. Copied with its owner; reading an absent part gives an empty one.
template <typename T>
class RarePart {
public:
    RarePart() = default;
    RarePart(const RarePart& other) : m_part(other.m_part ? std::make_unique<T>(*other.m_part) : nullptr) {}
    RarePart& operator=(const RarePart& other) {
        m_part = other.m_part ? std::make_unique<T>(*other.m_part) : nullptr;
        return *this;
    }
    RarePart(RarePart&&) noexcept = default;
    RarePart& operator=(RarePart&&) noexcept = default;

    explicit operator bool() const { return m_part != nullptr; }
    const T* operator->() const { return m_part ? m_part.get() : &none(); }
    const T& operator*() const { return *operator->(); }
    T& edit() {
        if (!m_part) m_part = std::make_unique<T>();
        return *m_part;
    }
    void reset() { m_part.reset(); }

private:
    static const T& none() {
        static const T empty{};
        return empty;
    }
    std::unique_ptr<T> m_part;
};

// A text with formatting tags, drawn as rich text in its box (the primitive's lines stay empty and
// its text holds it without the tags). origin is where its first line starts.
struct TaggedText {
    QString text;
    QPointF origin;
    double width = 0.0;
};

// A text that waits for the page count, with its pieces as far as they could be worked out when
// it was placed.
struct PendingText {
    const ReportObject* object = nullptr;
    QStringList pieces;
};

// One drawing primitive of a prepared page, in screen units (96 per inch) from the paper's
// top-left corner.
struct Primitive {
    enum class Kind : quint8 { Text, Line, Rect, RoundRect, Ellipse, Image };

    Primitive() = default;
    Primitive(const Primitive&) = default;
    Primitive& operator=(const Primitive&) = default;
    // QFont has no move, which would make vectors of primitives copy every page as they grow.
    Primitive(Primitive&&) noexcept = default;
    Primitive& operator=(Primitive&&) noexcept = default;

    // A report holds hundreds of thousands of these: the members are ordered and sized to keep
    // each small.
    QRectF rect;  // a line runs from rect.topLeft() to rect.bottomRight()
    QColor fill;  // invalid: none
    QColor stroke = Qt::black;
    QColor textColor = Qt::black;
    double strokeWidth = 1.0;
    double radius = 0.0;

    QString text;  // the whole text, for search and the text exports
    QFont font;
    TextLines lines;

    RarePart<QImage> image;
    RarePart<TaggedText> tagged;
    // Set only while the report is prepared.
    RarePart<PendingText> pending;

    Qt::PenStyle strokeStyle = Qt::SolidLine;
    Kind kind = Kind::Text;
    quint8 frameSides = 0;  // texts: which sides of the rectangle get a frame line
    qint8 hAlign = 0;       // 0 left, 1 right, 2 centre, as the exports need it
    // The lower part of a text cut at the end of a page: the same text again, so exports that
    // take whole texts skip it.
    bool continued = false;
};

// A band as it was placed, so the exports can tell data rows from headings.
struct PlacedBand {
    QString bandName;
    bool dataRow = false;
    int firstPrimitive = 0;
    int primitiveCount = 0;
    double top = 0.0;
    double height = 0.0;
    // A later piece of a band cut at the end of a page.
    bool continued = false;
};

struct PreparedPage {
    QSizeF size;  // paper size in screen units
    std::vector<Primitive> primitives;
    std::vector<PlacedBand> bands;
};

struct PreparedReport {
    QString title;
    std::vector<PreparedPage> pages;
    // What the user should know about the run: data sources the program does not provide (their
    // bands printed nothing) and objects that could not be drawn.
    QStringList warnings;
    bool isEmpty() const { return pages.empty(); }
};

}  // namespace reportengine
