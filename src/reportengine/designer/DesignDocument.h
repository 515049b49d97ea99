#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUndoStack>
#include <functional>
#include <map>
#include <vector>

#include "reportengine/ReportTemplate.h"

namespace reportengine::designer {

// What an edit can change; every command keeps this state before and after, so undo and redo are
// exact whatever the edit did.
struct DesignState {
    std::vector<ReportPage> pages;
    std::vector<ReportVariable> variables;
    QStringList dataSetNames;
};

// Where a band or an object is in the template.
struct ObjectPlace {
    int page = -1;
    int band = -1;
    int object = -1;
    bool valid() const { return page >= 0 && band >= 0 && object >= 0; }
};
struct BandPlace {
    int page = -1;
    int band = -1;
    bool valid() const { return page >= 0 && band >= 0; }
};

// What the template's file was when it was last read or written here, to tell whether someone
// else has written it since.
struct FileState {
    bool exists = false;
    qint64 size = -1;
    QDateTime modified;
    QByteArray hash;
    static FileState of(const QString& path);
    // Another content (size or hash); a file only touched is the same.
    bool sameContentAs(const FileState& other) const {
        return exists == other.exists && size == other.size && hash == other.hash;
    }
};

enum class DiskChange { None, Changed, Gone };

enum class Alignment { Left, Right, Top, Bottom, CenterHorizontally, CenterVertically };
enum class SameSize { Width, Height, Both };

// The template being designed, its file, what is selected and the undo history. Every change goes
// through change(), which records it on the undo stack; the views only read and ask.
class DesignDocument : public QObject {
    Q_OBJECT
public:
    // Bands stand this far apart in the designer; their captions are drawn in the gap.
    static constexpr double kBandGap = 20.0;
    static constexpr double kDefaultFontPixels = 13.0;
    // Undo keeps this many steps.
    static constexpr int kUndoLimit = 100;

    explicit DesignDocument(QObject* parent = nullptr);

    // An empty A4 portrait page, 10 mm margins, "PascalScript", no bands.
    void newTemplate();
    // Throws ReportError when the file cannot be read.
    void load(const QString& path);
    void loadTemplate(ReportTemplate tpl, const QString& path);
    // Throws ReportError when the file cannot be written, or when what would be written could not
    // be opened again (the old file then stays as it was).
    void saveAs(const QString& path);
    // Whether the file was changed or removed elsewhere since it was read or written here.
    DiskChange diskChange() const;
    QByteArray toXml() const { return m_template.toXml(); }

    const QString& fileName() const { return m_fileName; }
    bool isModified() const { return !m_undo.isClean(); }
    const ReportTemplate& reportTemplate() const { return m_template; }
    QUndoStack& undoStack() { return m_undo; }
    int currentPage() const { return 0; }
    const ReportPage& page() const { return m_template.pages.front(); }

    // Every change: `edit` works on the template; the change becomes one undoable command named
    // `text`. Commands with the same mergeId in a row (arrow-key moves of one selection) merge.
    void change(const QString& text, const std::function<void(ReportTemplate&)>& edit, int mergeId = -1);

    // Look-ups by name (names are unique in a template).
    ObjectPlace findObject(const QString& name) const;
    BandPlace findBand(const QString& name) const;
    const ReportObject* object(const QString& name) const;
    const Band* band(const QString& name) const;
    QString bandOfObject(const QString& name) const;
    // The first free name made of the prefix and a number ("Memo3").
    QString freeName(const QString& prefix) const;

    // Selection: object names, or one band name when a band (and no object) is selected.
    const QStringList& selectedObjects() const { return m_selection; }
    const QString& selectedBand() const { return m_selectedBand; }
    void select(const QStringList& objects);
    void selectBand(const QString& band);
    void clearSelection();
    void selectAll();
    // The objects of the page in reading order: band by band as they stand, each from top to
    // bottom, then left to right.
    QStringList objectsInReadingOrder() const;
    // Selects the object after (or before) the selected one in reading order, going round.
    void selectNextInReadingOrder(bool forward);

    // Geometry on the page, in units (96 per inch) from the paper's top-left corner.
    QRectF paperRect() const;
    QRectF bandRect(const Band& band) const;
    QRectF bandCaptionRect(const Band& band) const;
    // Where an object is drawn: its place, or for one lying wholly outside its band (a template
    // made elsewhere may hold such), the nearest place at the band's edge.
    QRectF objectRect(const Band& band, const ReportObject& object) const;
    QRectF shownGeometry(const Band& band, const ReportObject& object) const;
    bool isOutside(const Band& band, const ReportObject& object) const;
    bool isOutside(const QString& name) const;
    // A place and size (band units) inside the band's width, with a positive size, and wholly in
    // the band's height, or (not `wholly`: objects moved and sized with mouse and keys may reach
    // below a band, as the band grows to hold them when printed) at least starting in it.
    QRectF keptInside(const Band& band, ObjectKind kind, const QRectF& rect, bool wholly = true) const;
    // The lowest point anything is drawn at: the paper or the last band, whichever is lower.
    double designHeight() const;
    // Hit tests, topmost first; empty texts when nothing is there.
    QString objectAt(const QPointF& point) const;
    QString bandAt(const QPointF& point) const;
    // The band whose lower edge is within `tolerance` of the point.
    QString bandEdgeAt(const QPointF& point, double tolerance) const;

    // Editing commands. They record one undo step each and return the new names where they make some.
    QString addBand(BandKind kind);
    void removeBand(const QString& name);
    void resizeBand(const QString& name, double height);
    // `init` finishes the new object (its text, shape or picture) inside the same undo step.
    QString insertObject(ObjectKind kind, const QString& bandName, const QRectF& rectInBand,
                         const std::function<void(ReportObject&)>& init = {});
    // Object geometry in band coordinates by name; an object moved onto another band moves into it
    // when `bandOf` names one.
    void setGeometries(const std::map<QString, QRectF>& rects, const QString& text, int mergeId = -1,
                       const std::map<QString, QString>& bandOf = {});
    void moveSelection(double dx, double dy, int mergeId = -1);
    void resizeSelection(double dw, double dh, int mergeId = -1);
    void deleteSelection();
    void align(Alignment how);
    // Selected objects drawn over (front) or under (back) the others of their band.
    void bringToFront();
    void sendToBack();
    void makeSameSize(SameSize how);
    // Changes one object (or every selected one) through `edit`. Throws ReportError, changing
    // nothing, when a text would make the template one that cannot be opened again.
    void editObjects(const QStringList& names, const QString& text, const std::function<void(ReportObject&)>& edit);
    void editBand(const QString& name, const QString& text, const std::function<void(Band&)>& edit);
    // Sets the geometry (band units) of the named objects, kept inside their bands.
    void setObjectGeometry(const QStringList& names, const QString& text,
                           const std::function<void(QRectF&)>& edit);
    void setVariable(const QString& name, const QString& value);
    void removeVariable(const QString& name);
    // A text bound to a data field, dropped onto a band; onto a master band also a caption above it
    // in the page header (made when the page has none). Returns the bound text's name.
    QString dropField(const QString& dataSet, const QString& field, const QString& bandName, const QPointF& atInBand);

    // Copy and paste as template text, so objects travel between designers and templates.
    QByteArray copySelection() const;
    QStringList paste(const QByteArray& data, const QString& bandName);

    // The grid objects snap to when moved or sized with the mouse.
    double gridSize() const { return m_grid; }
    void setGridSize(double units) { m_grid = units; }
    double snap(double v) const;

    // Names of the bands in the order they stand on the page.
    QStringList bandNamesInOrder() const;
    static QString bandCaption(BandKind kind);
    static QString bandPrefix(BandKind kind);

signals:
    void changed();
    void selectionChanged();
    void fileNameChanged();

private:
    friend class DesignCommand;
    friend class GeometryCommand;
    friend class ObjectsCommand;
    friend class PlacementCommand;
    void pushStep(QUndoCommand* step);
    void placeObjects(const std::map<QString, QRectF>& rects, const QString& text, int mergeId,
                      const std::map<QString, QString>& bandOf, bool wholly);
    void notifyChanged();
    ReportObject& objectIn(const ObjectPlace& at) { return m_template.pages[at.page].bands[at.band].objects[at.object]; }
    DesignState state() const;
    void restore(const DesignState& s);
    void dropStaleSelection();
    // Every object's place by its name, for work on many objects at once.
    QHash<QString, ObjectPlace> placesByName() const;
    ReportPage& editablePage(ReportTemplate& t) const { return t.pages.front(); }
    ReportObject makeObject(ObjectKind kind, const QString& name, const QRectF& rect) const;
    static void restack(ReportPage& page);

    ReportTemplate m_template;
    QString m_fileName;
    FileState m_fileState;
    QUndoStack m_undo;
    QStringList m_selection;
    QString m_selectedBand;
    double m_grid = 4.0;
};

// The page's bands in the order they stand (by their place), as indexes into page.bands.
std::vector<int> bandOrder(const ReportPage& page);

}  // namespace reportengine::designer
