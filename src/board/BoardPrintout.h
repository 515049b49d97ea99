#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QSizeF>

#include "reportengine/PreparedReport.h"

class BoardModel;
class QPageLayout;

// What the board grid shows that the printout copies: the column widths and the data-row height
// in pixels, and the pin picture of ticked cells (drawn at four times its printed size, for the
// printer's resolution).
struct BoardPrintGrid {
    QList<int> columnWidths;
    int rowHeight = 24;
    QImage pin;
    // For the heading of every page: the data folder's name and when it was printed.
    QString folderName;
    QDateTime printed;
};

// A sheet of paper in screen units (96 per inch): its whole size and the margins kept free.
struct BoardPaper {
    QSizeF size;
    QMarginsF margins;
};

// The paper of a page layout, with margins of at least 10 mm.
BoardPaper PaperOf(const QPageLayout& layout);

// The board's printout: every column and row of the board from the top-left margin, data cells in
// Arial and header cells in MS Sans Serif at 13 pixels, ticked boxes as the pin picture and empty
// ones as their box, one frame around the table and no inner lines. Every page is headed
// "Presenzo — who is in" with the data folder's name, the printing date and time and "Page N of M".
// The header row stands once, at the top of the first page. A board wider than the paper is scaled
// down to its width, a narrower one has its last column (comments) widened to it; rows that do not
// fit go on to the next pages.
reportengine::PreparedReport BoardPrintout(const BoardModel& board, const BoardPrintGrid& grid,
                                           const BoardPaper& paper);
QString BoardPrintoutTitle();
