/*
 * Keeps one report template open for editing, together with its file, an undo stack, a grid and a
 * selection of object names or one band name. Every edit first changes m_template in place and
 * then pushes a QUndoCommand whose first redo does nothing. change() snapshots pages, variables
 * and data set names whole in a DesignCommand; the other commands record only the objects touched,
 * by page, band and object index. After each step, notifyChanged prunes selected names that no
 * longer exist and emits changed.
 */
#include "reportengine/designer/DesignDocument.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUndoCommand>
#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "reportengine/ReportError.h"

namespace reportengine::designer {

namespace {

// Used for a new document, as the page set for a loaded template without pages, and as the
// container the clipboard is written into and read from.
const char* kEmptyTemplate = R"(<?xml version="1.0" encoding="utf-8"?>
<TfrxReport Version="4.9" DotMatrixReport="False" ScriptLanguage="PascalScript" ScriptText.Text="begin&#13;&#10;&#13;&#10;end.">
  <TfrxReportPage Name="Page1" PaperWidth="210" PaperHeight="297" PaperSize="9" LeftMargin="10" RightMargin="10" TopMargin="10" BottomMargin="10" Orientation="poPortrait"/>
</TfrxReport>
)";

// Height of the strip above each band where its caption sits; bandAt counts that strip as part of
// the band.
constexpr double kCaptionHeight = 18.0;

// Rank of a kind in top-to-bottom order, used only to place a new band. Kinds sharing a rank, such
// as Overlay with ReportTitle, go after any band of that rank. Example: a Footer (7) added to
// bands ranked 0, 4 and 9 lands after the one ranked 4.
int bandRank(BandKind kind) {
    switch (kind) {
        case BandKind::ReportTitle: return 0;
        case BandKind::PageHeader: return 1;
        case BandKind::Header: return 2;
        case BandKind::GroupHeader: return 3;
        case BandKind::MasterData: return 4;
        case BandKind::DetailData: return 5;
        case BandKind::GroupFooter: return 6;
        case BandKind::Footer: return 7;
        case BandKind::ReportSummary: return 8;
        case BandKind::PageFooter: return 9;
        case BandKind::Overlay: return 0;
        case BandKind::ColumnHeader: return 2;
        case BandKind::ColumnFooter: return 7;
        case BandKind::Child:
        case BandKind::Unsupported: return 4;
    }
    return 4;
}

double defaultBandHeight(BandKind kind) {
    switch (kind) {
        case BandKind::ReportTitle: return 40;
        case BandKind::PageHeader:
        case BandKind::Header:
        case BandKind::GroupHeader: return 24;
        default: return 20;
    }
}

QString objectPrefix(ObjectKind kind) {
    switch (kind) {
        case ObjectKind::Memo: return QStringLiteral("Memo");
        case ObjectKind::SysMemo: return QStringLiteral("SysMemo");
        case ObjectKind::Line: return QStringLiteral("Line");
        case ObjectKind::Shape: return QStringLiteral("Shape");
        case ObjectKind::Picture: return QStringLiteral("Picture");
        case ObjectKind::CheckBox: return QStringLiteral("CheckBox");
        case ObjectKind::BarCode: return QStringLiteral("BarCode");
        case ObjectKind::Table: return QStringLiteral("Table");
        case ObjectKind::Unsupported: break;
    }
    return QStringLiteral("Object");
}

// Font for new objects, sized in pixels from kDefaultFontPixels.
QFont defaultFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(int(DesignDocument::kDefaultFontPixels));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Only ReportError is swallowed; any other exception reaches the caller.
void compileQuietly(ReportObject& o) {
    try {
        o.compile();
    } catch (const ReportError&) {
        // The run reports it; the designer keeps the text as typed.
    }
}

// Returns the first match in page, band, object order, or a default ObjectPlace that callers test
// with valid().
ObjectPlace locate(const ReportTemplate& t, const QString& name) {
    for (int p = 0; p < int(t.pages.size()); ++p)
        for (int b = 0; b < int(t.pages[p].bands.size()); ++b) {
            const auto& objects = t.pages[p].bands[b].objects;
            for (int o = 0; o < int(objects.size()); ++o)
                if (objects[o].name == name) return {p, b, o};
        }
    return {};
}

BandPlace locateBand(const ReportTemplate& t, const QString& name) {
    for (int p = 0; p < int(t.pages.size()); ++p)
        for (int b = 0; b < int(t.pages[p].bands.size()); ++b)
            if (t.pages[p].bands[b].name == name) return {p, b};
    return {};
}

// Keeps data set names unique, compared case-sensitively, and never adds an empty one.
void addDataSetName(ReportTemplate& t, const QString& name) {
    if (!name.isEmpty() && !t.dataSetNames.contains(name)) t.dataSetNames << name;
}

}  // namespace

// Band indices by rising top; stable_sort keeps list order for bands with equal tops.
std::vector<int> bandOrder(const ReportPage& page) {
    std::vector<int> order(page.bands.size());
    for (int i = 0; i < int(order.size()); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return page.bands[a].top < page.bands[b].top; });
    return order;
}

// One change of the template: the state before and after it.
class DesignCommand : public QUndoCommand {
public:
    // before is taken by change() ahead of the edit, after once the edit is made.
    DesignCommand(DesignDocument* doc, const QString& text, DesignState before, DesignState after, int mergeId)
        : QUndoCommand(text), m_doc(doc), m_before(std::move(before)), m_after(std::move(after)), m_id(mergeId) {}
    void undo() override { m_doc->restore(m_before); }
    // QUndoStack::push calls redo at once, but the edit is already applied, so that first call is
    // skipped. Later redos restore the after state.
    void redo() override {
        if (m_first) {
            m_first = false;
            return;
        }
        m_doc->restore(m_after);
    }
    int id() const override { return m_id; }
    // QUndoStack offers merging only when id() is not -1 and equals the id of the command on top.
    // The merged step keeps its own before and takes the newer after, so a drag sent as many steps
    // undoes in one.
    bool mergeWith(const QUndoCommand* other) override {
        const auto* next = dynamic_cast<const DesignCommand*>(other);
        if (!next || next->m_id != m_id) return false;
        m_after = next->m_after;
        return true;
    }

private:
    DesignDocument* m_doc;
    DesignState m_before, m_after;
    int m_id;
    bool m_first = true;
};

// New places and sizes of objects that stay in their bands: only those are kept.
class GeometryCommand : public QUndoCommand {
public:
    struct Entry {
        ObjectPlace at;
        QRectF before, after;
    };
    // Entries address objects by index; undoing and redoing in stack order keeps those indices on
    // the same objects.
    GeometryCommand(DesignDocument* doc, const QString& text, std::vector<Entry> entries, int mergeId)
        : QUndoCommand(text), m_doc(doc), m_entries(std::move(entries)), m_id(mergeId) {}
    void undo() override { apply(false); }
    void redo() override {
        // std::exchange returns the old flag and clears it, so only the redo that push makes is
        // skipped.
        if (std::exchange(m_first, false)) return;
        apply(true);
    }
    int id() const override { return m_id; }
    // Entries for the same page, band and index combine: the earlier before stays and the later
    // after wins. A move from r0 to r1 merged with one from r1 to r2 undoes back to r0. Objects
    // new to the later step are appended.
    bool mergeWith(const QUndoCommand* other) override {
        const auto* next = dynamic_cast<const GeometryCommand*>(other);
        if (!next || next->m_id != m_id) return false;
        for (const Entry& e : next->m_entries) {
            auto mine = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& m) {
                return m.at.page == e.at.page && m.at.band == e.at.band && m.at.object == e.at.object;
            });
            if (mine != m_entries.end())
                mine->after = e.after;
            else
                m_entries.push_back(e);
        }
        return true;
    }

private:
    void apply(bool after) {
        for (const Entry& e : m_entries) m_doc->objectIn(e.at).geometry = after ? e.after : e.before;
        m_doc->notifyChanged();
    }
    DesignDocument* m_doc;
    std::vector<Entry> m_entries;
    int m_id;
    bool m_first = true;
};

// Objects changed in place: each one before and after, nothing else of the template.
class ObjectsCommand : public QUndoCommand {
public:
    // Whole copies of the object before and after the edit.
    struct Entry {
        ObjectPlace at;
        ReportObject before, after;
    };
    ObjectsCommand(DesignDocument* doc, const QString& text, std::vector<Entry> entries)
        : QUndoCommand(text), m_doc(doc), m_entries(std::move(entries)) {}
    void undo() override { apply(false); }
    void redo() override {
        if (std::exchange(m_first, false)) return;
        apply(true);
    }

private:
    void apply(bool after) {
        for (const Entry& e : m_entries) m_doc->objectIn(e.at) = after ? e.after : e.before;
        m_doc->notifyChanged();
    }
    DesignDocument* m_doc;
    std::vector<Entry> m_entries;
    bool m_first = true;
};

// Objects put in (or, when removing, taken out): each with its place, in the order of their places.
class PlacementCommand : public QUndoCommand {
public:
    struct Entry {
        ObjectPlace at;
        ReportObject object;
    };
    // Sorted by page, band and index, so putIn and takeOut can walk the list in order.
    PlacementCommand(DesignDocument* doc, const QString& text, std::vector<Entry> entries, bool removing)
        : QUndoCommand(text), m_doc(doc), m_entries(std::move(entries)), m_removing(removing) {
        std::sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) {
            return std::tie(a.at.page, a.at.band, a.at.object) < std::tie(b.at.page, b.at.band, b.at.object);
        });
    }
    void undo() override {
        m_removing ? putIn() : takeOut();
        m_doc->notifyChanged();
    }
    void redo() override {
        if (std::exchange(m_first, false)) return;
        makeChange();
        m_doc->notifyChanged();
    }
    // The change itself, for a step made before it is recorded.
    void makeChange() { m_removing ? takeOut() : putIn(); }

private:
    std::vector<ReportObject>& objectsOf(const ObjectPlace& at) {
        return m_doc->m_template.pages[at.page].bands[at.band].objects;
    }
    // Inserts in rising index order, so each object lands where it stood once the earlier ones are
    // back; an index past the end appends.
    void putIn() {
        for (const Entry& e : m_entries) {
            auto& objects = objectsOf(e.at);
            objects.insert(objects.begin() + std::min<qsizetype>(e.at.object, objects.size()), e.object);
        }
    }
    // Removes in falling order, so indices not yet handled still point at their objects. Taking
    // out 1 and 3 of one band erases 3 first; erasing 1 first would shift the object at 3 to 2. An
    // index past the end is skipped.
    void takeOut() {
        for (auto e = m_entries.rbegin(); e != m_entries.rend(); ++e) {
            auto& objects = objectsOf(e->at);
            if (e->at.object < int(objects.size())) objects.erase(objects.begin() + e->at.object);
        }
    }
    DesignDocument* m_doc;
    std::vector<Entry> m_entries;
    bool m_removing;
    bool m_first = true;
};

// An empty path or a file that cannot be opened gives the default state with exists false.
// Otherwise it records size, modification time in UTC and a SHA-256 of the whole content.
FileState FileState::of(const QString& path) {
    FileState state;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return state;
    state.exists = true;
    state.size = file.size();
    state.modified = QFileInfo(file).lastModified().toUTC();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    state.hash = hash.result();
    return state;
}

// The limit is set while the stack is still empty, since QUndoStack refuses a new limit once it
// holds commands.
DesignDocument::DesignDocument(QObject* parent) : QObject(parent) {
    m_undo.setUndoLimit(kUndoLimit);
    newTemplate();
}

void DesignDocument::newTemplate() { loadTemplate(ReportTemplate::fromXml(kEmptyTemplate), QString()); }

void DesignDocument::load(const QString& path) {
    // Taken before reading: a write in between shows as a change when saving, never the reverse.
    const FileState state = FileState::of(path);
    // loadTemplate records its own file state after reading; the next line puts back the one taken
    // before.
    loadTemplate(ReportTemplate::fromFile(path), path);
    m_fileState = state;
}

// With no file name, or a file that could not be read when loaded or saved, nothing is watched.
// Gone requires the file to be both unreadable and absent; an existing file that cannot be opened
// goes to the content comparison.
DiskChange DesignDocument::diskChange() const {
    if (m_fileName.isEmpty() || !m_fileState.exists) return DiskChange::None;
    const FileState now = FileState::of(m_fileName);
    if (!now.exists && !QFileInfo::exists(m_fileName)) return DiskChange::Gone;
    return now.sameContentAs(m_fileState) ? DiskChange::None : DiskChange::Changed;
}

// A template without pages gets the empty template's page. The stack is cleared and marked clean,
// so the loaded state counts as unmodified. The selection is emptied because its names belong to
// the old template.
void DesignDocument::loadTemplate(ReportTemplate tpl, const QString& path) {
    if (tpl.pages.empty()) tpl.pages = ReportTemplate::fromXml(kEmptyTemplate).pages;
    m_template = std::move(tpl);
    m_fileName = path;
    m_fileState = FileState::of(path);
    m_undo.clear();
    m_undo.setClean();
    m_selection.clear();
    m_selectedBand.clear();
    emit fileNameChanged();
    emit changed();
    emit selectionChanged();
}

// If saveToFile throws, the lines below do not run, so the file name, file state and clean mark
// stay as they were.
void DesignDocument::saveAs(const QString& path) {
    m_template.saveToFile(path);
    m_fileName = path;
    m_fileState = FileState::of(path);
    m_undo.setClean();
    emit fileNameChanged();
}

// Only pages, variables and data set names take part in undo; other template fields are not
// captured.
DesignState DesignDocument::state() const { return {m_template.pages, m_template.variables, m_template.dataSetNames}; }

// Restored pages may no longer hold the selected names, so the selection is pruned before changed
// is emitted.
void DesignDocument::restore(const DesignState& s) {
    m_template.pages = s.pages;
    m_template.variables = s.variables;
    m_template.dataSetNames = s.dataSetNames;
    dropStaleSelection();
    emit changed();
}

// The affected template parts are copied twice per step, before and after the edit; mergeId goes
// to DesignCommand for merging.
void DesignDocument::change(const QString& text, const std::function<void(ReportTemplate&)>& edit, int mergeId) {
    DesignState before = state();
    edit(m_template);
    pushStep(new DesignCommand(this, text, std::move(before), state(), mergeId));
}

// The change is made already; the step is kept for undo.
void DesignDocument::pushStep(QUndoCommand* step) {
    // push calls the step's redo, which skips its first run, and may merge the step into the one
    // on top.
    m_undo.push(step);
    notifyChanged();
}

void DesignDocument::notifyChanged() {
    dropStaleSelection();
    emit changed();
}

// Maps each object name on every page to its place; with duplicate names the last one found is
// kept, because insert replaces.
QHash<QString, ObjectPlace> DesignDocument::placesByName() const {
    QHash<QString, ObjectPlace> places;
    for (int p = 0; p < int(m_template.pages.size()); ++p)
        for (int b = 0; b < int(m_template.pages[p].bands.size()); ++b) {
            const auto& objects = m_template.pages[p].bands[b].objects;
            for (int o = 0; o < int(objects.size()); ++o) places.insert(objects[o].name, {p, b, o});
        }
    return places;
}

// Removes selected names that match no object and clears a selected band that is gone.
// selectionChanged is emitted only when one of these happened, judged by the count taken first.
void DesignDocument::dropStaleSelection() {
    const qsizetype count = m_selection.size();
    if (!m_selection.isEmpty()) {
        const QHash<QString, ObjectPlace> places = placesByName();
        m_selection.erase(std::remove_if(m_selection.begin(), m_selection.end(),
                                         [&](const QString& n) { return !places.contains(n); }),
                          m_selection.end());
    }
    const bool bandGone = !m_selectedBand.isEmpty() && !findBand(m_selectedBand).valid();
    if (bandGone) m_selectedBand.clear();
    if (bandGone || count != m_selection.size()) emit selectionChanged();
}

ObjectPlace DesignDocument::findObject(const QString& name) const { return locate(m_template, name); }

BandPlace DesignDocument::findBand(const QString& name) const { return locateBand(m_template, name); }

const ReportObject* DesignDocument::object(const QString& name) const {
    const ObjectPlace at = findObject(name);
    return at.valid() ? &m_template.pages[at.page].bands[at.band].objects[at.object] : nullptr;
}

const Band* DesignDocument::band(const QString& name) const {
    const BandPlace at = findBand(name);
    return at.valid() ? &m_template.pages[at.page].bands[at.band] : nullptr;
}

QString DesignDocument::bandOfObject(const QString& name) const {
    const ObjectPlace at = findObject(name);
    return at.valid() ? m_template.pages[at.page].bands[at.band].name : QString();
}

// Compares case-insensitively against every band and object name on every page and returns the
// prefix with the first free number from 1. With "memo1" and "Memo2" taken, "Memo" yields "Memo3".
QString DesignDocument::freeName(const QString& prefix) const {
    QSet<QString> used;
    for (const auto& p : m_template.pages)
        for (const auto& b : p.bands) {
            used.insert(b.name.toLower());
            for (const auto& o : b.objects) used.insert(o.name.toLower());
        }
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!used.contains(name.toLower())) return name;
    }
}

// Names are not checked here; the next notifyChanged prunes unknown ones. Choosing objects clears
// the band, so the two are never selected together.
void DesignDocument::select(const QStringList& objects) {
    m_selection = objects;
    m_selectedBand.clear();
    emit selectionChanged();
}

void DesignDocument::selectBand(const QString& band) {
    m_selection.clear();
    m_selectedBand = band;
    emit selectionChanged();
}

void DesignDocument::clearSelection() {
    m_selection.clear();
    m_selectedBand.clear();
    emit selectionChanged();
}

void DesignDocument::selectAll() { select(objectsInReadingOrder()); }

// Bands of page() from top to bottom. Within a band, objects sort by the top-left corner of their
// shown box, top first then left, and ties keep list order.
QStringList DesignDocument::objectsInReadingOrder() const {
    QStringList names;
    for (int i : bandOrder(page())) {
        const Band& b = page().bands[i];
        std::vector<std::pair<QPointF, QString>> places;
        places.reserve(b.objects.size());
        for (const auto& o : b.objects) places.emplace_back(shownGeometry(b, o).normalized().topLeft(), o.name);
        std::stable_sort(places.begin(), places.end(), [](const auto& a, const auto& c) {
            return a.first.y() != c.first.y() ? a.first.y() < c.first.y() : a.first.x() < c.first.x();
        });
        for (const auto& place : places) names << place.second;
    }
    return names;
}

void DesignDocument::selectNextInReadingOrder(bool forward) {
    const QStringList names = objectsInReadingOrder();
    if (names.isEmpty()) return;
    // With no selection, or one whose first name is not on this page, forward starts at the first
    // name and backward at the last.
    const qsizetype at = m_selection.isEmpty() ? -1 : names.indexOf(m_selection.first());
    qsizetype next = forward ? at + 1 : at - 1;
    if (at < 0) next = forward ? 0 : names.size() - 1;
    // Steps wrap around: backward from index 0 of 3 names gives (-1 + 3) % 3 = 2.
    select({names[(next + names.size()) % names.size()]});
}

// Page coordinates are millimetres times kUnitsPerMm, with the origin at the paper's top-left
// corner.
QRectF DesignDocument::paperRect() const {
    return QRectF(0, 0, page().paperWidth * kUnitsPerMm, page().paperHeight * kUnitsPerMm);
}

// A band spans the printable width; its top lies band.top below the top margin, and top and height
// are already in design units.
QRectF DesignDocument::bandRect(const Band& b) const {
    const ReportPage& p = page();
    return QRectF(p.leftMargin * kUnitsPerMm, p.topMargin * kUnitsPerMm + b.top,
                  (p.paperWidth - p.leftMargin - p.rightMargin) * kUnitsPerMm, b.height);
}

QRectF DesignDocument::bandCaptionRect(const Band& b) const {
    const QRectF r = bandRect(b);
    return QRectF(r.left(), r.top() - kCaptionHeight, r.width(), kCaptionHeight);
}

// Where the object is drawn on the page: its shown box moved by the band's top-left corner.
QRectF DesignDocument::objectRect(const Band& b, const ReportObject& o) const {
    return shownGeometry(b, o).translated(bandRect(b).topLeft());
}

// True only when the normalized box lies wholly beyond one edge; a box that touches or overlaps
// the band counts as inside.
bool DesignDocument::isOutside(const Band& b, const ReportObject& o) const {
    const QRectF r = o.geometry.normalized();
    return r.right() < 0 || r.bottom() < 0 || r.left() > bandRect(b).width() || r.top() > b.height;
}

bool DesignDocument::isOutside(const QString& name) const {
    const ReportObject* o = object(name);
    const Band* b = band(bandOfObject(name));
    return o && b && isOutside(*b, *o);
}

// An object wholly outside is drawn clamped into the band, while its stored geometry stays as
// read.
QRectF DesignDocument::shownGeometry(const Band& b, const ReportObject& o) const {
    return isOutside(b, o) ? keptInside(b, o.kind, o.geometry.normalized()) : o.geometry;
}

// Width is kept between least and the band width, and height up to the larger of printable page
// height and band height. Left keeps the box's right edge inside. Top lets the whole box fit when
// wholly is set, otherwise only keeps it at most band height minus least. Example: band 500 wide
// and 40 high, box (480, 30, 50, 20): left becomes 450, top stays 30, or becomes 20 with wholly.
QRectF DesignDocument::keptInside(const Band& b, ObjectKind kind, const QRectF& rect, bool wholly) const {
    const double width = bandRect(b).width();
    const double pageHeight = (page().paperHeight - page().topMargin - page().bottomMargin) * kUnitsPerMm;
    const bool line = kind == ObjectKind::Line;
    const double least = line ? 0.0 : 1.0;
    // A line keeps its direction (a template may draw one with a negative width or height); its box
    // stays inside.
    const QRectF box = line ? rect.normalized() : rect;
    const double w = std::clamp(box.width(), least, std::max(least, width));
    const double h = std::clamp(box.height(), least, std::max({least, pageHeight, b.height}));
    const double left = std::clamp(box.left(), 0.0, std::max(0.0, width - w));
    const double top = std::clamp(box.top(), 0.0, std::max(0.0, b.height - (wholly ? h : least)));
    // The line's direction is restored on the clamped box: (100, 0, -50, 0) clamps as (50, 0, 50,
    // 0) and returns as (100, 0, -50, 0).
    const bool backwards = line && rect.width() < 0, upwards = line && rect.height() < 0;
    return QRectF(backwards ? left + w : left, upwards ? top + h : top, backwards ? -w : w, upwards ? -h : h);
}

// Height the design view needs: the paper's, or more when bands reach past the bottom margin.
double DesignDocument::designHeight() const {
    double bottom = paperRect().height();
    for (const auto& b : page().bands)
        bottom = std::max(bottom, bandRect(b).bottom() + page().bottomMargin * kUnitsPerMm);
    return bottom;
}

// Searches from the lowest band and from the last object in each band, the one drawn on top, so
// the topmost object wins.
QString DesignDocument::objectAt(const QPointF& point) const {
    const ReportPage& p = page();
    const std::vector<int> order = bandOrder(p);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const Band& b = p.bands[*it];
        // Boxes widen by 2 units on each side, so a line of zero height can still be hit.
        for (auto o = b.objects.rbegin(); o != b.objects.rend(); ++o)
            if (objectRect(b, *o).normalized().adjusted(-2, -2, 2, 2).contains(point)) return o->name;
    }
    return {};
}

// The caption strip above a band counts as the band; the first band in list order that matches
// wins.
QString DesignDocument::bandAt(const QPointF& point) const {
    for (const auto& b : page().bands)
        if (bandRect(b).contains(point) || bandCaptionRect(b).contains(point)) return b.name;
    return {};
}

// Matches within tolerance of a band's bottom edge and inside its width; the first band in list
// order wins.
QString DesignDocument::bandEdgeAt(const QPointF& point, double tolerance) const {
    for (const auto& b : page().bands) {
        const QRectF r = bandRect(b);
        if (point.x() >= r.left() && point.x() <= r.right() && std::fabs(point.y() - r.bottom()) <= tolerance)
            return b.name;
    }
    return {};
}

// A grid of 0 or less leaves values unchanged; with grid 8, 13 snaps to round(1.625) * 8 = 16.
double DesignDocument::snap(double v) const { return m_grid > 0 ? std::round(v / m_grid) * m_grid : v; }

QStringList DesignDocument::bandNamesInOrder() const {
    QStringList names;
    for (int i : bandOrder(page())) names << page().bands[i].name;
    return names;
}

QString DesignDocument::bandCaption(BandKind kind) {
    switch (kind) {
        case BandKind::ReportTitle: return tr("Report Title");
        case BandKind::PageHeader: return tr("Page Header");
        case BandKind::Header: return tr("Header");
        case BandKind::MasterData: return tr("Master Data");
        case BandKind::DetailData: return tr("Detail Data");
        case BandKind::Footer: return tr("Footer");
        case BandKind::GroupHeader: return tr("Group Header");
        case BandKind::GroupFooter: return tr("Group Footer");
        case BandKind::ReportSummary: return tr("Report Summary");
        case BandKind::PageFooter: return tr("Page Footer");
        case BandKind::Child: return tr("Child");
        case BandKind::ColumnHeader: return tr("Column Header");
        case BandKind::ColumnFooter: return tr("Column Footer");
        case BandKind::Overlay: return tr("Overlay");
        case BandKind::Unsupported: break;
    }
    return tr("Band");
}

QString DesignDocument::bandPrefix(BandKind kind) {
    switch (kind) {
        case BandKind::ReportTitle: return QStringLiteral("ReportTitle");
        case BandKind::PageHeader: return QStringLiteral("PageHeader");
        case BandKind::Header: return QStringLiteral("Header");
        case BandKind::MasterData: return QStringLiteral("MasterData");
        case BandKind::DetailData: return QStringLiteral("DetailData");
        case BandKind::Footer: return QStringLiteral("Footer");
        case BandKind::GroupHeader: return QStringLiteral("GroupHeader");
        case BandKind::GroupFooter: return QStringLiteral("GroupFooter");
        case BandKind::ReportSummary: return QStringLiteral("ReportSummary");
        case BandKind::PageFooter: return QStringLiteral("PageFooter");
        case BandKind::Child: return QStringLiteral("Child");
        case BandKind::ColumnHeader: return QStringLiteral("ColumnHeader");
        case BandKind::ColumnFooter: return QStringLiteral("ColumnFooter");
        case BandKind::Overlay: return QStringLiteral("Overlay");
        case BandKind::Unsupported: break;
    }
    return QStringLiteral("Band");
}

// Keeps the order of the previous tops and gives new ones with kBandGap above each band. Heights
// 40 and 20 get tops kBandGap and 40 + 2 * kBandGap. So a band only needs a provisional top that
// sorts into the right place.
void DesignDocument::restack(ReportPage& page) {
    // The bands are kept in the order they stand, so a saved template lists them that way too.
    std::vector<Band> ordered;
    ordered.reserve(page.bands.size());
    for (int i : bandOrder(page)) ordered.push_back(std::move(page.bands[i]));
    page.bands = std::move(ordered);
    double y = kBandGap;
    for (Band& band : page.bands) {
        band.top = y;
        y += band.height + kBandGap;
    }
}

namespace {

// Puts a new band where its kind belongs: after the last band of the same or an earlier kind.
void insertBandInPlace(ReportPage& page, Band band) {
    const std::vector<int> order = bandOrder(page);
    double top = 0.0;
    // The new top is half a unit below the top of the last band ranked at or before the new kind,
    // so sorting puts it right after that band. With no such band it gets top 0.
    for (int i : order)
        if (bandRank(page.bands[i].kind) <= bandRank(band.kind)) top = page.bands[i].top + 0.5;
    band.top = top;
    page.bands.push_back(std::move(band));
}

// A band as wide as the page's printing area; its place and size are written as the engine keeps them.
Band makeBand(BandKind kind, const QString& name, const ReportPage& page) {
    Band b;
    b.kind = kind;
    b.name = name;
    b.height = defaultBandHeight(kind);
    const double width = (page.paperWidth - page.leftMargin - page.rightMargin) * kUnitsPerMm;
    // Left, Top and Height are written as 0, and Width in design units to ten significant digits.
    b.node.attributes = {{QStringLiteral("Name"), name},
                         {QStringLiteral("Left"), QStringLiteral("0")},
                         {QStringLiteral("Top"), QStringLiteral("0")},
                         {QStringLiteral("Width"), QString::number(width, 'g', 10)},
                         {QStringLiteral("Height"), QStringLiteral("0")}};
    // New data bands get a data set name, which addBand registers in the template.
    if (kind == BandKind::MasterData) b.dataSetName = QStringLiteral("frxDBDataset1");
    if (kind == BandKind::DetailData) b.dataSetName = QStringLiteral("frxDBDataset2");
    return b;
}

}  // namespace

// The name is chosen before the edit, so the lambda and selectBand use the same one.
QString DesignDocument::addBand(BandKind kind) {
    const QString name = freeName(bandPrefix(kind));
    change(tr("Add %1").arg(bandCaption(kind)), [&](ReportTemplate& t) {
        Band b = makeBand(kind, name, editablePage(t));
        addDataSetName(t, b.dataSetName);
        insertBandInPlace(editablePage(t), std::move(b));
        restack(editablePage(t));
    });
    selectBand(name);
    return name;
}

// The band's objects go with it; restack closes the gap.
void DesignDocument::removeBand(const QString& name) {
    const BandPlace at = findBand(name);
    if (!at.valid()) return;
    change(tr("Remove band"), [&](ReportTemplate& t) {
        auto& bands = t.pages[at.page].bands;
        bands.erase(bands.begin() + at.band);
        restack(t.pages[at.page]);
    });
}

void DesignDocument::resizeBand(const QString& name, double height) {
    const BandPlace at = findBand(name);
    if (!at.valid()) return;
    change(tr("Resize band"), [&](ReportTemplate& t) {
        // Heights below 4 units become 4; restack moves the bands below.
        t.pages[at.page].bands[at.band].height = std::max(4.0, height);
        restack(t.pages[at.page]);
    });
}

ReportObject DesignDocument::makeObject(ObjectKind kind, const QString& name, const QRectF& rect) const {
    ReportObject o;
    o.kind = kind;
    o.name = name;
    o.geometry = rect;
    o.font = defaultFont();
    switch (kind) {
        case ObjectKind::Line:
            // A line starts flat and is drawn by its top frame side.
            o.geometry.setHeight(0);
            o.frame.sides = Frame::Top;
            break;
        case ObjectKind::Shape: o.frame.sides = 0; break;
        case ObjectKind::SysMemo: o.text = QStringLiteral("[Page#]"); break;
        default: break;
    }
    return o;
}

// Returns an empty name when the band does not exist. init may set any field before the object is
// compiled and clamped.
QString DesignDocument::insertObject(ObjectKind kind, const QString& bandName, const QRectF& rectInBand,
                                     const std::function<void(ReportObject&)>& init) {
    const BandPlace at = findBand(bandName);
    if (!at.valid()) return {};
    const QString name = freeName(objectPrefix(kind));
    ReportObject o = makeObject(kind, name, rectInBand);
    if (init) init(o);
    compileQuietly(o);
    auto& objects = m_template.pages[at.page].bands[at.band].objects;
    // Clamped with only its top required inside, as placeObjects does by default.
    o.geometry = keptInside(m_template.pages[at.page].bands[at.band], kind, o.geometry);
    objects.push_back(o);
    // The object is already appended, so the step records the last index and skips its first redo;
    // undo takes it out again.
    const ObjectPlace place{at.page, at.band, int(objects.size()) - 1};
    pushStep(new PlacementCommand(this, tr("Insert %1").arg(objectPrefix(kind)), {{place, std::move(o)}}, false));
    select({name});
    return name;
}

// Objects change band only through entries in bandOf; every box is clamped with only its top
// required inside.
void DesignDocument::setGeometries(const std::map<QString, QRectF>& rects, const QString& text, int mergeId,
                                   const std::map<QString, QString>& bandOf) {
    placeObjects(rects, text, mergeId, bandOf, false);
}

// When no object goes to another existing band, only geometry changes and a mergeable
// GeometryCommand records it. Otherwise the whole state goes through change(). bandOf entries
// naming a missing band are ignored.
void DesignDocument::placeObjects(const std::map<QString, QRectF>& rects, const QString& text, int mergeId,
                                  const std::map<QString, QString>& bandOf, bool wholly) {
    const bool movesBand = std::any_of(bandOf.cbegin(), bandOf.cend(), [this](const auto& entry) {
        return bandOfObject(entry.first) != entry.second && findBand(entry.second).valid();
    });
    if (!movesBand) {
        std::vector<GeometryCommand::Entry> entries;
        entries.reserve(rects.size());
        const QHash<QString, ObjectPlace> places = placesByName();
        for (const auto& [name, rect] : rects) {
            const ObjectPlace at = places.value(name);
            if (!at.valid()) continue;
            ReportObject& o = objectIn(at);
            const QRectF inside = keptInside(m_template.pages[at.page].bands[at.band], o.kind, rect, wholly);
            // Unchanged boxes are left out, and no step is pushed when nothing changed.
            if (inside == o.geometry) continue;
            entries.push_back({at, o.geometry, inside});
            o.geometry = inside;
        }
        if (!entries.empty()) pushStep(new GeometryCommand(this, text, std::move(entries), mergeId));
        return;
    }
    change(
        text,
        [&](ReportTemplate& t) {
            for (const auto& [name, rect] : rects) {
                // Looked up on every pass, because moving an earlier object shifts the indices in
                // its old band.
                const ObjectPlace at = locate(t, name);
                if (!at.valid()) continue;
                auto& objects = t.pages[at.page].bands[at.band].objects;
                const auto target = bandOf.find(name);
                const BandPlace to = target == bandOf.end() ? BandPlace{at.page, at.band} : locateBand(t, target->second);
                // Clamped against the band the object ends in; it is appended there, so it is
                // drawn above that band's objects.
                const Band& destination = t.pages[to.valid() ? to.page : at.page].bands[to.valid() ? to.band : at.band];
                objects[at.object].geometry = keptInside(destination, objects[at.object].kind, rect, wholly);
                if (!to.valid() || (to.page == at.page && to.band == at.band)) continue;
                ReportObject moved = objects[at.object];
                objects.erase(objects.begin() + at.object);
                t.pages[to.page].bands[to.band].objects.push_back(std::move(moved));
            }
        },
        mergeId);
}

// Each stored box is edited, then clamped wholly inside its band; mergeId -1 keeps each such step
// separate.
void DesignDocument::setObjectGeometry(const QStringList& names, const QString& text,
                                       const std::function<void(QRectF&)>& edit) {
    std::map<QString, QRectF> rects;
    for (const QString& name : names) {
        const ReportObject* o = object(name);
        if (!o) continue;
        QRectF r = o->geometry;
        edit(r);
        rects[name] = r;
    }
    if (!rects.empty()) placeObjects(rects, text, -1, {}, true);
}

void DesignDocument::moveSelection(double dx, double dy, int mergeId) {
    std::map<QString, QRectF> rects;
    const QHash<QString, ObjectPlace> places = placesByName();
    for (const QString& name : m_selection) {
        const ObjectPlace at = places.value(name);
        if (!at.valid()) continue;
        const Band& b = m_template.pages[at.page].bands[at.band];
        // Starts from the shown box, so an object drawn clamped moves from where it appears.
        rects[name] = shownGeometry(b, b.objects[at.object]).translated(dx, dy);
    }
    if (!rects.empty()) setGeometries(rects, tr("Move"), mergeId);
}

void DesignDocument::resizeSelection(double dw, double dh, int mergeId) {
    std::map<QString, QRectF> rects;
    for (const QString& name : m_selection) {
        if (const ReportObject* o = object(name)) {
            QRectF r = o->geometry;
            // Before clamping, sizes never drop below 1 unit, or 0 for a line.
            r.setWidth(std::max(o->kind == ObjectKind::Line ? 0.0 : 1.0, r.width() + dw));
            r.setHeight(std::max(o->kind == ObjectKind::Line ? 0.0 : 1.0, r.height() + dh));
            rects[name] = r;
        }
    }
    if (!rects.empty()) setGeometries(rects, tr("Resize"), mergeId);
}

// With no objects selected, the selected band, if any, is removed instead.
void DesignDocument::deleteSelection() {
    if (m_selection.isEmpty()) {
        if (!m_selectedBand.isEmpty()) removeBand(m_selectedBand);
        return;
    }
    std::vector<PlacementCommand::Entry> entries;
    for (const QString& name : m_selection)
        if (const ObjectPlace at = findObject(name); at.valid()) entries.push_back({at, objectIn(at)});
    if (entries.empty()) return;
    auto* step = new PlacementCommand(this, tr("Delete"), std::move(entries), true);
    // The removal is made before the push, since the step's first redo is skipped.
    step->makeChange();
    pushStep(step);
}

void DesignDocument::align(Alignment how) {
    if (m_selection.isEmpty()) return;
    const ReportObject* first = object(m_selection.first());
    const Band* firstBand = band(bandOfObject(m_selection.first()));
    if (!first || !firstBand) return;
    // One object lines up with its band; several with the first one chosen.
    const QRectF ref =
        m_selection.size() == 1 ? QRectF(0, 0, bandRect(*firstBand).width(), firstBand->height) : first->geometry;
    std::map<QString, QRectF> rects;
    for (const QString& name : m_selection) {
        const ReportObject* o = object(name);
        if (!o) continue;
        QRectF r = o->geometry;
        switch (how) {
            case Alignment::Left: r.moveLeft(ref.left()); break;
            case Alignment::Right: r.moveRight(ref.right()); break;
            case Alignment::Top: r.moveTop(ref.top()); break;
            case Alignment::Bottom: r.moveBottom(ref.bottom()); break;
            // Centres each box on the reference: left 10 and width 100 give centre 60, so a box 40
            // wide gets left 40.
            case Alignment::CenterHorizontally: r.moveLeft(ref.center().x() - r.width() / 2); break;
            case Alignment::CenterVertically: r.moveTop(ref.center().y() - r.height() / 2); break;
        }
        rects[name] = r;
    }
    setGeometries(rects, tr("Align"));
}

namespace {

// stable_partition moves objects for which the predicate holds to the front and keeps order within
// each group. Bringing to front puts unselected objects first and selected ones last, where they
// are drawn on top and hit first.
void reorderSelected(ReportTemplate& t, const QStringList& selected, bool front) {
    for (auto& p : t.pages)
        for (auto& b : p.bands)
            std::stable_partition(b.objects.begin(), b.objects.end(),
                                  [&](const ReportObject& o) { return selected.contains(o.name) != front; });
}

}  // namespace

void DesignDocument::bringToFront() {
    if (m_selection.isEmpty()) return;
    change(tr("Bring to front"), [this](ReportTemplate& t) { reorderSelected(t, m_selection, true); });
}

void DesignDocument::sendToBack() {
    if (m_selection.isEmpty()) return;
    change(tr("Send to back"), [this](ReportTemplate& t) { reorderSelected(t, m_selection, false); });
}

// The first selected object sets the size. Any choice but Height sets the width, and any but Width
// sets the height.
void DesignDocument::makeSameSize(SameSize how) {
    if (m_selection.size() < 2) return;
    const ReportObject* first = object(m_selection.first());
    if (!first) return;
    std::map<QString, QRectF> rects;
    for (const QString& name : m_selection) {
        const ReportObject* o = object(name);
        if (!o) continue;
        QRectF r = o->geometry;
        if (how != SameSize::Height) r.setWidth(first->geometry.width());
        if (how != SameSize::Width) r.setHeight(first->geometry.height());
        rects[name] = r;
    }
    setGeometries(rects, tr("Same size"));
}

namespace {

// A text that would make the template one that cannot be opened again is refused.
template <typename T>
void compileAsOpeningDoes(T& item) {
    // ExpressionTooDeep is caught before the general ReportError and turned into a refusal; other
    // ReportErrors pass silently.
    try {
        item.compile();
    } catch (const ExpressionTooDeep& e) {
        throw ReportError(
            DesignDocument::tr("This is not taken: a template holding it could not be opened again, as it is nested "
                               "too deeply (%1).")
                .arg(e.message()));
    } catch (const ReportError&) {
        // The run reports it; the designer keeps the text as typed.
    }
}

}  // namespace

// A refused text throws out of the loop before the template is touched, so no object changes.
// Missing names are skipped, and no step is pushed when none is found.
void DesignDocument::editObjects(const QStringList& names, const QString& text,
                                 const std::function<void(ReportObject&)>& edit) {
    std::vector<ObjectsCommand::Entry> entries;
    for (const QString& name : names) {
        const ObjectPlace at = findObject(name);
        if (!at.valid()) continue;
        ReportObject after = objectIn(at);
        edit(after);
        compileAsOpeningDoes(after);
        entries.push_back({at, objectIn(at), std::move(after)});
    }
    if (entries.empty()) return;
    // Written only after every edited copy compiled; the pushed step then skips its first redo.
    for (const auto& e : entries) objectIn(e.at) = e.after;
    pushStep(new ObjectsCommand(this, text, std::move(entries)));
}

void DesignDocument::editBand(const QString& name, const QString& text, const std::function<void(Band&)>& edit) {
    const BandPlace at = findBand(name);
    if (!at.valid()) return;
    Band edited = m_template.pages[at.page].bands[at.band];
    edit(edited);
    // The band is edited as a copy and compiled first, so a refused text leaves the template and
    // the stack untouched.
    compileAsOpeningDoes(edited);
    change(text, [&](ReportTemplate& t) {
        Band& b = t.pages[at.page].bands[at.band];
        const double height = b.height;
        b = std::move(edited);
        addDataSetName(t, b.dataSetName);
        // Bands are restacked only when the edit changed the height.
        if (b.height != height) restack(t.pages[at.page]);
    });
}

void DesignDocument::setVariable(const QString& name, const QString& value) {
    change(tr("Set variable %1").arg(name), [&](ReportTemplate& t) { t.setVariable(name, value); });
}

// Every variable with the name is removed, in any letter case.
void DesignDocument::removeVariable(const QString& name) {
    change(tr("Remove variable %1").arg(name), [&](ReportTemplate& t) {
        auto& vars = t.variables;
        vars.erase(
            std::remove_if(vars.begin(), vars.end(),
                           [&](const ReportVariable& v) { return v.name.compare(name, Qt::CaseInsensitive) == 0; }),
            vars.end());
    });
}

// Inserts a memo bound to the field at the drop point, all in one undo step. On a master data band
// it also adds a bold caption with the field name: in the first Header band, else the first
// PageHeader, else in a new page header.
QString DesignDocument::dropField(const QString& dataSet, const QString& field, const QString& bandName,
                                  const QPointF& atInBand) {
    const Band* target = band(bandName);
    if (!target) return {};
    const bool master = target->kind == BandKind::MasterData;
    const QString memoName = freeName(QStringLiteral("Memo"));
    // Height is 18, or the band height if smaller, but never below 4. The top is snapped and kept
    // so the memo fits: a band 10 high gives height 10 and top 0.
    const double height = std::min(18.0, std::max(4.0, target->height));
    const QRectF rect(snap(atInBand.x()), std::clamp(snap(atInBand.y()), 0.0, std::max(0.0, target->height - height)),
                      120, height);
    change(tr("Insert field %1").arg(field), [&](ReportTemplate& t) {
        addDataSetName(t, dataSet);
        ReportPage& p = editablePage(t);
        ReportObject memo = makeObject(ObjectKind::Memo, memoName, rect);
        // Text in the form [DataSet."field"], e.g. [frxDBDataset1."hours"].
        memo.text = QStringLiteral("[%1.\"%2\"]").arg(dataSet, field);
        memo.dataSetName = dataSet;
        memo.dataField = field;
        compileQuietly(memo);
        const BandPlace at = locateBand(t, bandName);
        p.bands[at.band].objects.push_back(std::move(memo));
        if (!master) return;
        auto header =
            std::find_if(p.bands.begin(), p.bands.end(), [](const Band& b) { return b.kind == BandKind::Header; });
        if (header == p.bands.end())
            header = std::find_if(p.bands.begin(), p.bands.end(),
                                  [](const Band& b) { return b.kind == BandKind::PageHeader; });
        if (header == p.bands.end()) {
            const QString name = freeName(bandPrefix(BandKind::PageHeader));
            insertBandInPlace(p, makeBand(BandKind::PageHeader, name, p));
            restack(p);
            header = std::find_if(p.bands.begin(), p.bands.end(), [&](const Band& b) { return b.name == name; });
        }
        ReportObject caption = makeObject(ObjectKind::Memo, QString(), rect);
        caption.name = memoName + QStringLiteral("Caption");
        // The caption sits 2 units above the header's bottom: a header 24 high and a memo 18 high
        // give top 4.
        caption.geometry.moveTop(std::max(0.0, header->height - height - 2));
        caption.text = field;
        caption.font.setBold(true);
        compileQuietly(caption);
        header->objects.push_back(std::move(caption));
    });
    select({memoName});
    return memoName;
}

// Copies the selected objects into a band of an empty template and returns its XML; with nothing
// selected the data is empty.
QByteArray DesignDocument::copySelection() const {
    ReportTemplate clip = ReportTemplate::fromXml(kEmptyTemplate);
    Band holder;
    holder.kind = BandKind::ReportTitle;
    holder.name = QStringLiteral("Clipboard");
    for (const QString& name : m_selection)
        if (const ReportObject* o = object(name)) holder.objects.push_back(*o);
    if (holder.objects.empty()) return {};
    clip.pages.front().bands.push_back(std::move(holder));
    return clip.toXml();
}

// Invalid data, a clipboard without objects or an unknown band returns an empty list and pushes no
// step.
QStringList DesignDocument::paste(const QByteArray& data, const QString& bandName) {
    std::vector<ReportObject> objects;
    try {
        ReportTemplate clip = ReportTemplate::fromXml(data);
        if (clip.pages.empty() || clip.pages.front().bands.empty()) return {};
        objects = clip.pages.front().bands.front().objects;
    } catch (const ReportError&) {
        return {};
    }
    const BandPlace at = findBand(bandName);
    if (!at.valid() || objects.empty()) return {};
    QStringList names;
    change(tr("Paste"), [&](ReportTemplate& t) {
        auto& target = t.pages[at.page].bands[at.band].objects;
        for (ReportObject& o : objects) {
            // A name already in the template is replaced by the prefix with the first number free
            // in the template and among the names pasted so far.
            o.name = locate(t, o.name).valid() ? QString() : o.name;
            if (o.name.isEmpty()) {
                // freeName looks at the document, which does not hold the pasted ones yet.
                QString name;
                for (int n = 1; name.isEmpty() || locate(t, name).valid() || names.contains(name); ++n)
                    name = objectPrefix(o.kind) + QString::number(n);
                o.name = name;
            }
            // Shifted by two grid steps so the copy does not sit exactly on the original; with
            // grid 0 it stays in place.
            o.geometry.translate(m_grid * 2, m_grid * 2);
            names << o.name;
            target.push_back(std::move(o));
        }
    });
    select(names);
    return names;
}

}  // namespace reportengine::designer
