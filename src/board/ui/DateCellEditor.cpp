/*
 * A line edit for the return date with a trailing button that drops down a calendar. A click in
 * the calendar writes the date back as BoardModel::DateText and returns focus to the edit. Text
 * that cannot be parsed is left as typed.
 */
#include "board/ui/DateCellEditor.h"

#include <QAction>
#include <QCalendarWidget>
#include <QStyle>

#include "board/BoardModel.h"
#include "settings/Config.h"
#include "util/Errors.h"

DateCellEditor::DateCellEditor(QWidget* parent) : QLineEdit(parent) {
    setObjectName("edtDateToReturn");
    setPlaceholderText(TConfig::ShortDateFormat());
    QAction* pick = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    pick->setObjectName("actPickDate");
    pick->setToolTip(tr("Choose a date"));
    connect(pick, &QAction::triggered, this, &DateCellEditor::showCalendar);
}

void DateCellEditor::showCalendar() {
    // The calendar is made the first time it is needed and reused after that.
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(this);
        m_calendar->setObjectName("calDateToReturn");
        // As a popup it closes on any click outside it.
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setGridVisible(true);
        connect(m_calendar, &QCalendarWidget::clicked, this, [this](QDate date) {
            setText(BoardModel::DateText(date));
            m_calendar->hide();
            setFocus();
        });
    }
    try {
        const QDate current = BoardModel::ParseDateText(text());
        // An empty or invalid date leaves the calendar's selection as it was.
        if (current.isValid()) m_calendar->setSelectedDate(current);
    } catch (const ConversionError&) {
        // Whatever was typed stays; the calendar simply opens on today.
    }
    m_calendar->adjustSize();
    // Placed just below the edit's bottom-left corner.
    m_calendar->move(mapToGlobal(QPoint(0, height())));
    m_calendar->show();
}
