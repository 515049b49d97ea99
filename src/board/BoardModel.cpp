/*
 * Table model behind the board, with one row per BoardRow. Its columns are the name, In and Out
 * ticks, one tick per time slot, then time left, date to return and comments, placed by the
 * SlotLayout. Ticks and typed edits change the row in memory, stamp or clear the departure time,
 * and emit rowEdited so the form can save the row. Rows reloaded with different content for a
 * record already shown are remembered with the time they were seen. A tick on such a row within
 * SettleMs is refused and the row is marked until the marks are cleared; both the finder's
 * highlight and these marks are drawn through BackgroundRole.
 */
#include "board/BoardModel.h"

#include <QBrush>
#include <QColor>
#include <QLocale>
#include <algorithm>

#include "board/BoardEditRule.h"
#include "platform/Services.h"
#include "settings/Config.h"
#include "util/Conversions.h"
#include "util/Errors.h"
#include "util/ReadableDates.h"
#include "util/Translation.h"

namespace {
const QColor FinderYellow(Qt::yellow);
const QColor ChangedElsewhereBlue(0xcf, 0xe4, 0xff);

// The locale's long time format without a time-zone name, which typed times may still use.
QString longTimeFormat() {
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    // Every 't' is removed; e.g. "h:mm:ss AP t" becomes "h:mm:ss AP".
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}
}  // namespace

BoardModel::BoardModel(const TConfig& config, QObject* parent)
    : QAbstractTableModel(parent), m_config(config), m_layout(QTime(9, 0), QTime(17, 0), 60) {}

void BoardModel::setLayout(const SlotLayout& layout, bool twentyFourHour) {
    beginResetModel();
    m_layout = layout;
    m_headers.clear();
    // The first header is empty because column 0 holds the names.
    m_headers << QString() << tr("In") << tr("Out");
    // One header is added per slot column, from FirstSlotCol up to the "Time left" column.
    for (int col = SlotLayout::FirstSlotCol; col < layout.TimeLeftCol(); ++col)
        m_headers << layout.SlotHeader(col, twentyFourHour);
    m_headers << tr("Time left") << tr("Date to return") << tr("Comments");
    for (BoardRow& row : m_rows)
        if (!m_layout.IsSlotCol(row.SlotCol)) row.SlotCol = -1;
    endResetModel();
}

void BoardModel::setRows(QList<BoardRow> rows) {
    // This must run before m_rows is replaced, because it compares the new rows with the ones
    // still shown.
    noteChangesFromElsewhere(rows);
    beginResetModel();
    m_rows = std::move(rows);
    // The highlight is dropped along with the old rows.
    m_highlighted = -1;
    endResetModel();
}

bool BoardModel::refreshRows(QList<BoardRow> rows) {
    noteChangesFromElsewhere(rows);
    // When the same records arrive in the same order, they are updated in place instead of
    // resetting the model.
    const bool sameRecords = rows.size() == m_rows.size() &&
                             std::equal(rows.cbegin(), rows.cend(), m_rows.cbegin(),
                                        [](const auto& a, const auto& b) { return a.RecordId == b.RecordId; });
    if (!sameRecords) {
        // The highlight follows the record, not the position. For example, if row 3 holds record
        // 42 and record 42 comes back at row 5, row 5 is highlighted. A record id of 0 or less is
        // never highlighted again.
        const qint64 marked = m_highlighted >= 0 ? m_rows[m_highlighted].RecordId : 0;
        setRows(std::move(rows));
        for (int r = 0; marked > 0 && r < m_rows.size(); ++r)
            if (m_rows[r].RecordId == marked) setHighlightedRow(r);
        return false;
    }
    for (int r = 0; r < m_rows.size(); ++r) {
        // Unchanged rows emit nothing, so only changed rows repaint.
        if (rows[r] == m_rows[r]) continue;
        m_rows[r] = std::move(rows[r]);
        emit dataChanged(index(r, 0), index(r, columnCount() - 1));
    }
    return true;
}

// Rows of records already shown whose content the database now holds differently.
void BoardModel::noteChangesFromElsewhere(const QList<BoardRow>& fresh) {
    QHash<qint64, const BoardRow*> shown;
    for (const BoardRow& row : m_rows) shown.insert(row.RecordId, &row);
    const QDateTime now = platform::Now();
    for (const BoardRow& row : fresh) {
        const BoardRow* before = shown.value(row.RecordId);
        // Only records that were already shown and have changed are stamped; new records are not.
        // Stamps stay until forgetChangesFromElsewhere.
        if (before && !(*before == row)) m_changedElsewhereAt.insert(row.RecordId, now);
    }
}

bool BoardModel::changedJustNow(int r) const {
    const auto at = m_changedElsewhereAt.constFind(m_rows[r].RecordId);
    if (at == m_changedElsewhereAt.cend()) return false;
    const qint64 since = at->msecsTo(platform::Now());
    // A negative gap, when the clock moves back, does not count as recent.
    return since >= 0 && since < SettleMs;
}

bool BoardModel::isMarkedChanged(int r) const {
    return r >= 0 && r < m_rows.size() && m_markedChanged.contains(m_rows[r].RecordId);
}

void BoardModel::forgetChangesFromElsewhere() {
    m_changedElsewhereAt.clear();
    clearChangedMarks();
}

void BoardModel::clearChangedMarks() {
    if (m_markedChanged.isEmpty()) return;
    m_markedChanged.clear();
    // Only the background role is repainted, across every row.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

void BoardModel::setHighlightedRow(int r) {
    if (r == m_highlighted) return;
    const int previous = m_highlighted;
    // Any number outside the rows clears the highlight.
    m_highlighted = (r >= 0 && r < m_rows.size()) ? r : -1;
    // Both the old row and the new one are repainted.
    for (int changed : {previous, m_highlighted})
        if (changed >= 0) emit dataChanged(index(changed, 0), index(changed, columnCount() - 1), {Qt::BackgroundRole});
}

QModelIndex BoardModel::findText(const QString& text) const {
    if (text.isEmpty()) return {};
    // The search goes column by column. For example, a name match in row 7 wins over a comment
    // match in row 2.
    for (int col = 0; col < columnCount(); ++col) {
        // Tick columns are skipped because they have no text.
        if (isTickCol(col)) continue;
        for (int r = 0; r < m_rows.size(); ++r) {
            const QModelIndex cell = index(r, col);
            if (data(cell, Qt::DisplayRole).toString().contains(text, Qt::CaseInsensitive)) return cell;
        }
    }
    return {};
}

void BoardModel::setReadOnly(bool readOnly) {
    if (readOnly == m_readOnly) return;
    m_readOnly = readOnly;
    if (!m_rows.isEmpty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

bool BoardModel::canEdit(int r, int col) const {
    if (m_readOnly || r < 0 || r >= m_rows.size()) return false;
    return CanEditBoardCell(SecurityStateOf(m_config), m_rows[r], col, m_layout);
}

int BoardModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int BoardModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_layout.ColumnCount(); }

QVariant BoardModel::data(const QModelIndex& index, int role) const {
    // An invalid index gets no data for any role.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return {};
    const BoardRow& row = m_rows[index.row()];
    const int col = index.column();

    if (role == Qt::BackgroundRole) {
        if (index.row() == m_highlighted) return QBrush(FinderYellow);
        // The finder's highlight wins over the changed mark.
        return m_markedChanged.contains(row.RecordId) ? QVariant(QBrush(ChangedElsewhereBlue)) : QVariant();
    }
    if (role == Qt::CheckStateRole) {
        if (col == 1) return row.In ? Qt::Checked : Qt::Unchecked;
        // Out is always the reverse of In.
        if (col == 2) return row.In ? Qt::Unchecked : Qt::Checked;
        if (m_layout.IsSlotCol(col)) return row.SlotCol == col ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        if (col == 0 || col == m_layout.CommentCol()) return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant(Qt::AlignCenter);
    }
    if (role == Qt::EditRole && col == m_layout.TimeLeftCol())
        return row.TimeLeft.isValid() ? row.TimeLeft : QTime(0, 0);
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    if (col == 0) return row.Name;
    if (col == m_layout.TimeLeftCol()) return TimeText(row.TimeLeft);
    if (col == m_layout.DateCol()) return DateText(row.DateBack);
    if (col == m_layout.CommentCol()) return row.Comment;
    return {};
}

QVariant BoardModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_headers.size()) return {};
    if (role == Qt::DisplayRole) return TranslateText(m_headers[section]);
    if (role == Qt::TextAlignmentRole) return QVariant(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags BoardModel::flags(const QModelIndex& index) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)) return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!canEdit(index.row(), index.column())) return result;
    // Tick columns become checkable and the other editable columns become text-editable.
    return result | (isTickCol(index.column()) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

bool BoardModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || !canEdit(index.row(), index.column())) return false;
    const int r = index.row();
    const int col = index.column();
    if (role == Qt::CheckStateRole && isTickCol(col)) {
        // The tick is refused: the row is marked and repainted with the values loaded from the
        // database, and clickIgnored is emitted.
        if (changedJustNow(r)) {
            m_markedChanged.insert(m_rows[r].RecordId);
            emit dataChanged(this->index(r, 0), this->index(r, columnCount() - 1));
            emit clickIgnored(r);
            return false;
        }
        // A copy of the row is kept before each change.
        m_beforeEdit = m_rows[r];
        const bool ticked = value.value<Qt::CheckState>() == Qt::Checked;
        if (col == 1) return toggleIn(r, ticked);
        if (col == 2) return toggleOut(r, ticked);
        return toggleSlot(r, col, ticked);
    }
    if (role == Qt::EditRole && !isTickCol(col)) {
        m_beforeEdit = m_rows[r];
        return editText(r, col, value);
    }
    return false;
}

bool BoardModel::toggleIn(int r, bool ticked) {
    BoardRow& row = m_rows[r];
    // Either tick of In clears the slot and the comment. Going out stamps the departure; coming in
    // clears the time and date.
    row.In = ticked;
    row.SlotCol = -1;
    if (row.In) {
        row.TimeLeft = {};
        row.DateBack = {};
    } else {
        markDeparture(row);
    }
    row.Comment.clear();
    emitRowChanged(r);
    return true;
}

bool BoardModel::toggleOut(int r, bool ticked) {
    BoardRow& row = m_rows[r];
    // Unlike toggleIn, this keeps the slot tick and the comment.
    row.In = !ticked;
    if (row.In) {
        row.TimeLeft = {};
        row.DateBack = {};
    } else {
        markDeparture(row);
    }
    emitRowChanged(r);
    return true;
}

bool BoardModel::toggleSlot(int r, int col, bool ticked) {
    BoardRow& row = m_rows[r];
    if (row.In) {
        // Someone who is in has no return time; the box stays empty and nothing is written.
        const QModelIndex cell = index(r, col);
        emit dataChanged(cell, cell, {Qt::CheckStateRole});
        return false;
    }
    // Unticking a slot that is not the row's current slot changes nothing, but rowEdited is still
    // emitted.
    if (ticked)
        row.SlotCol = col;
    else if (row.SlotCol == col)
        row.SlotCol = -1;
    emitRowChanged(r);
    return true;
}

bool BoardModel::editText(int r, int col, const QVariant& value) {
    BoardRow& row = m_rows[r];
    if (col == m_layout.TimeLeftCol()) {
        // A QTime from a time editor is used as it is; any other value is parsed as text.
        QTime time = value.typeId() == QMetaType::QTime ? value.toTime() : QTime();
        if (value.typeId() != QMetaType::QTime) {
            const QString text = value.toString().trimmed();
            if (text == TimeText(row.TimeLeft)) return true;  // shown without its seconds, left as it was
            if (!text.isEmpty()) {
                // Formats are tried in order: the readable format, the long format, then "H:mm:ss"
                // and "H:mm". For example, "14:30" is read by one of the later formats when the
                // locale formats reject it.
                time = QLocale().toTime(text, ReadableTimeFormat());
                if (!time.isValid()) time = QLocale().toTime(text, longTimeFormat());
                if (!time.isValid()) time = QTime::fromString(text, QStringLiteral("H:mm:ss"));
                if (!time.isValid()) time = QTime::fromString(text, QStringLiteral("H:mm"));
                if (!time.isValid()) {
                    emit editRefused(tr("'%1' is not a valid time").arg(text));
                    return false;
                }
            }
        }
        if (time == QTime(0, 0)) time = QTime();  // midnight is stored as "no time", as the load reads it
        // When the value is unchanged, the method returns true without emitting rowEdited, so
        // nothing is saved.
        if (time == row.TimeLeft) return true;
        row.TimeLeft = time;
    } else if (col == m_layout.DateCol()) {
        QDate date;
        try {
            // Empty text gives a null date, which clears the return date.
            date = ParseDateText(value.toString());
        } catch (const ConversionError& error) {
            emit editRefused(error.message());
            return false;
        }
        if (date == row.DateBack) return true;
        row.DateBack = date;
    } else if (col == m_layout.CommentCol()) {
        if (value.toString() == row.Comment) return true;
        row.Comment = value.toString();
    } else {
        // Any other column cannot be edited as text.
        return false;
    }
    emitRowChanged(r);
    return true;
}

void BoardModel::markDeparture(BoardRow& row) const {
    const QDateTime now = platform::Now();
    const QTime time = now.time();
    // Seconds are kept and milliseconds dropped.
    row.TimeLeft = QTime(time.hour(), time.minute(), time.second());
    row.DateBack = now.date();
}

void BoardModel::emitRowChanged(int r) {
    emit dataChanged(index(r, 0), index(r, columnCount() - 1));
    emit rowEdited(r);
}

QString BoardModel::TimeText(const QTime& time) {
    return time.isValid() ? QLocale().toString(time, ReadableTimeFormat()) : QString();
}

QString BoardModel::DateText(const QDate& date) {
    return date.isValid() ? date.toString(TConfig::ShortDateFormat()) : QString();
}

QDate BoardModel::ParseDateText(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return {};
    const QString format = TConfig::ShortDateFormat();
    QDate date = QDate::fromString(trimmed, format);
    // If a format without "yyyy" fails, the text is tried again with a four-digit year. If it
    // parses with two digits, Qt reads the year as 19xx, so "01/02/24" gives 1924, which becomes
    // 2024, while "75" stays 1975.
    if (!date.isValid() && !format.contains(QStringLiteral("yyyy")))
        date = QDate::fromString(trimmed, QString(format).replace(QStringLiteral("yy"), QStringLiteral("yyyy")));
    else if (date.isValid() && !format.contains(QStringLiteral("yyyy")) && date.year() < 1950)
        date = date.addYears(100);  // two-digit years mean this century
    // The message shows the expected format and today's date written in it as an example.
    if (!date.isValid())
        throw ConversionError(QStringLiteral("'%1' is not a valid date. Type the date as %2, for example %3.")
                                  .arg(trimmed, format, platform::Now().date().toString(format)));
    return date;
}
