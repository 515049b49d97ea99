/*
 * Turns the board model into an HTML table and writes the schedule page from a template.
 * BoardHtmlTable walks the header and every row cell by cell and builds a CSS declaration for each
 * cell from the model's roles and the given look. LookClasses merges identical declarations into
 * one numbered class, so the style block placed before the table lists each look once.
 * ScheduleExporter::run reads the template, asks for the table, and writes the page. It remembers
 * whether the previous attempt failed, so a lasting fault is reported only once.
 */
#include "board/HtmlSchedule.h"

#include <QBrush>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include "board/BoardModel.h"
#include "board/HtmlPages.h"
#include "util/Conversions.h"
#include "util/Errors.h"

namespace {
const QColor InMark(0x1e, 0x7b, 0x34);
const QColor OutMark(0xb3, 0x26, 0x1e);
const QColor SlotMark(0x1f, 0x5f, 0xa8);

// A font family as CSS may quote it: nothing that could end the quotes or the rule.
QString cssFamily(const QFont& font) {
    QString family;
    // Only letters, digits, spaces, hyphens and underscores are kept. For example, "My Font'};"
    // becomes "My Font". A family with nothing left falls back to the generic sans-serif.
    for (const QChar c : font.family())
        if (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_'))
            family += c;
    return family.isEmpty() ? QStringLiteral("sans-serif") : QStringLiteral("'%1', sans-serif").arg(family);
}

double pointSize(const QFont& font) {
    if (font.pointSizeF() > 0) return font.pointSizeF();
    // Pixel sizes are converted at 96 pixels per inch, so 12 px becomes 9 pt. A font with neither
    // size set gets 9 pt.
    return font.pixelSize() > 0 ? font.pixelSize() * 72.0 / 96.0 : 9.0;
}

QString cssAlign(Qt::Alignment alignment) {
    // Right alignment wins over centring. Qt::AlignCenter includes AlignHCenter, so it gives
    // "center".
    if (alignment & Qt::AlignRight) return QStringLiteral("right");
    if (alignment & Qt::AlignHCenter) return QStringLiteral("center");
    return QStringLiteral("left");
}

QString cssLook(const QColor& background, const QColor& text, const QFont& font, Qt::Alignment alignment) {
    return QStringLiteral(
               "background-color: %1; color: %2; font-size: %3pt; font-style: %4; font-weight: %5; font-family: %6; "
               "text-align: %7; vertical-align: middle;")
        .arg(background.name(), text.name(), QString::number(pointSize(font), 'g', 4),
             font.italic() ? QStringLiteral("italic") : QStringLiteral("normal"),
             font.bold() ? QStringLiteral("bold") : QStringLiteral("normal"), cssFamily(font), cssAlign(alignment));
}

// Numbers the distinct looks in the order they are first used.
class LookClasses {
public:
    // Each new look takes the next number, and a repeated look gets its first number again. For
    // example, looks A, B, A give c0, c1, c0.
    QString classOf(const QString& look) {
        auto found = m_numbers.constFind(look);
        if (found == m_numbers.constEnd()) {
            // The number is the list size before the append, so it equals the look's index that
            // styleBlock writes as ".c<index>".
            found = m_numbers.insert(look, int(m_looks.size()));
            m_looks << look;
        }
        return QStringLiteral("c%1").arg(*found);
    }
    QStringList styleBlock() const {
        QStringList lines{QStringLiteral("<style>")};
        for (int i = 0; i < m_looks.size(); ++i) lines << QStringLiteral(".c%1 { %2 }").arg(i).arg(m_looks[i]);
        lines << QStringLiteral("</style>");
        return lines;
    }

private:
    QHash<QString, int> m_numbers;
    QStringList m_looks;
};

// An empty cell gets a non-breaking space, so no cell is left with no content. All other text is
// escaped.
QString cellText(const QString& text) { return text.isEmpty() ? QStringLiteral("&nbsp;") : HtmlEscaped(text); }

QString headerRow(const BoardModel& board, const HtmlTableLook& look, LookClasses& classes) {
    const QString css = cssLook(look.headerBackground, look.headerText, look.headerFont, Qt::AlignCenter);
    QString row = QStringLiteral("<tr class=\"head\">");
    for (int col = 0; col < board.columnCount(); ++col)
        row += QStringLiteral("<th class=\"%1\">%2</th>")
                   .arg(classes.classOf(css), cellText(board.headerData(col, Qt::Horizontal).toString()));
    return row + QStringLiteral("</tr>");
}

// Column 1 is In and column 2 is Out. A ticked column that is neither and not a slot gets an
// invalid colour.
QColor markColour(const BoardModel& board, int col) {
    if (col == 1) return InMark;
    if (col == 2) return OutMark;
    return board.layout().IsSlotCol(col) ? SlotMark : QColor();
}

QString dataRow(const BoardModel& board, int r, const HtmlTableLook& look, LookClasses& classes) {
    QString row = QStringLiteral("<tr class=\"%1\">").arg(board.row(r).In ? "in" : "out");
    for (int col = 0; col < board.columnCount(); ++col) {
        const QModelIndex cell = board.index(r, col);
        const QVariant brush = board.data(cell, Qt::BackgroundRole);
        // The model's background brush is used when it gives one; otherwise the page look's cell
        // background is used.
        const QColor background = brush.isValid() ? brush.value<QBrush>().color() : look.cellBackground;
        const auto alignment = Qt::Alignment(board.data(cell, Qt::TextAlignmentRole).toInt());
        const QVariant tick = board.data(cell, Qt::CheckStateRole);
        // A ticked box becomes a bold, centred mark in its column's colour, and continue skips the
        // cell's display text.
        if (tick.isValid() && tick.value<Qt::CheckState>() == Qt::Checked) {
            QFont bold = look.cellFont;
            bold.setBold(true);
            const QString css = cssLook(background, markColour(board, col), bold, Qt::AlignCenter);
            row += QStringLiteral("<td class=\"%1 mark\">%2</td>").arg(classes.classOf(css), HtmlTickMark);
            continue;
        }
        const QString css = cssLook(background, look.cellText, look.cellFont, alignment);
        // A box that is not ticked is written as an empty cell instead of its display text.
        const QString text = tick.isValid() ? QString() : board.data(cell, Qt::DisplayRole).toString();
        row += QStringLiteral("<td class=\"%1\">%2</td>").arg(classes.classOf(css), cellText(text));
    }
    return row + QStringLiteral("</tr>");
}
}  // namespace

QString BoardHtmlTable(const BoardModel& board, const HtmlTableLook& look) {
    LookClasses classes;
    QStringList rows;
    // The reserve leaves room for one entry per board row plus the fixed table tags around them.
    rows.reserve(board.rowCount() + 8);
    rows << QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"0\" width=\"100%\">")
         << QStringLiteral("<thead>") << headerRow(board, look, classes) << QStringLiteral("</thead>")
         << QStringLiteral("<tbody>");
    for (int r = 0; r < board.rowCount(); ++r) rows << dataRow(board, r, look, classes);
    rows << QStringLiteral("</tbody>") << QStringLiteral("</table>");
    // The style block can only be built after every row has been generated, because classes are
    // numbered during that pass. It is then placed before the table.
    return (classes.styleBlock() + rows).join(QLatin1Char('\n'));
}

QString SchedulePageText(const QString& templateText, int refreshRate, const QString& boardTable) {
    // An empty template returns the table alone.
    if (templateText.isEmpty()) return boardTable;
    const QString page =
        ReplaceFirst(templateText, QStringLiteral("%ExportRefreshRate%"), QString::number(refreshRate));
    return ReplaceFirst(page, QStringLiteral("%PresenzoSchedule%"), boardTable);
}

QString ScheduleExporter::run(const ScheduleExportSettings& settings, const std::function<QString()>& boardTable,
                              const char* pageName) {
    // With no export folder set, run returns at once and leaves the failing state as it was.
    if (settings.exportFolder.isEmpty()) return {};
    const QString templateFile = settings.dataFolder + QLatin1String(TemplateName);
    if (!QFileInfo(templateFile).isFile()) return {};
    QString folder = settings.exportFolder;
    // A '/' is added unless the folder already ends with either separator. For example, "C:\web\"
    // stays as it is and "/srv/web" becomes "/srv/web/".
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\'))) folder += QLatin1Char('/');
    try {
        const PageTemplate pageTemplate = ReadPageTemplate(templateFile);
        // The table is requested only after the template has been read without error.
        const QString page = SchedulePageText(pageTemplate.text, settings.refreshRate, boardTable());
        WritePageAtomically(folder + QLatin1String(pageName), page, pageTemplate.encoding);
    } catch (const AppError& error) {
        // Only the first failure in a row returns its message. Later failures return empty text
        // until a successful write clears m_failing.
        const bool first = !m_failing;
        m_failing = true;
        return first ? error.message() : QString();
    }
    m_failing = false;
    return {};
}
