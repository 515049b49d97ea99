#pragma once

#include <QLineEdit>

class QCalendarWidget;

// The "Date to return" editor: the date as text in the program's short date format, which the
// user may type, empty, or pick from a calendar that drops down from the button at the right.
class DateCellEditor : public QLineEdit {
    Q_OBJECT
public:
    explicit DateCellEditor(QWidget* parent = nullptr);

    void showCalendar();

private:
    QCalendarWidget* m_calendar = nullptr;
};
