#pragma once

#include "board/BoardPrintout.h"

class BoardModel;
class QPrinter;
class QWidget;

// The pin picture of ticked cells at the size the printout wants it.
QImage BoardPinPicture();

// A printer set up for the board: landscape.
void PrepareBoardPrinter(QPrinter& printer);

// Prints the board on the printer's paper as BoardPrintout lays it out. Throws AppError.
void PrintBoard(const BoardModel& board, const BoardPrintGrid& grid, QPrinter& printer);

// "&Print": the printer set-up dialog, then the printout on the chosen printer. False when the
// user cancelled. Throws AppError.
bool PrintBoardWithDialog(const BoardModel& board, const BoardPrintGrid& grid, QWidget* parent);
