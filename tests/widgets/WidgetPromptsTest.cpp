#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include "util/FormattedText.h"
#include "widgets/WidgetPrompts.h"

namespace {
struct SeenBox {
    QString text, caption;
    QMessageBox::StandardButtons buttons;
};

// Answers the next real message box with `answer` and records what it showed.
void answerNextBox(QMessageBox::StandardButton answer, SeenBox& seen) {
    QTimer::singleShot(0, [answer, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = {box->text(), box->windowTitle(), box->standardButtons()};
        box->button(answer)->click();
    });
}
}  // namespace

TEST(WidgetPromptsTest, ShowsTheTextWithItsLineBreaksAndReturnsTheButtonCode) {
    WidgetPrompts real;
    SeenBox seen;
    answerNextBox(QMessageBox::No, seen);
    const int answer =
        real.messageBox(nullptr, "ADO Error 1 of 1:\r\rno such table", "Warning", mb::MB_YESNO | mb::MB_ICONWARNING);
    EXPECT_EQ(answer, mb::IDNO);
    EXPECT_EQ(seen.text, "ADO Error 1 of 1:\n\nno such table");
    EXPECT_EQ(seen.caption, "Warning");
    EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No);

    answerNextBox(QMessageBox::Ok, seen);
    EXPECT_EQ(real.messageBox(nullptr, "Line one\r\nLine two", "Information", mb::MB_ICONINFORMATION), mb::IDOK);
    EXPECT_EQ(seen.text, "Line one\nLine two");
    EXPECT_EQ(seen.buttons, QMessageBox::Ok);
}

// A value from a file, a database row or a server is shown as it stands: no picture, link or bold
// comes out of it. Only a text the program marks as its own formatted text is rich text.
TEST(WidgetPromptsTest, TextsArePlainUnlessTheProgramMarksThemFormatted) {
    WidgetPrompts real;
    const QString hostile = "Name <b>Bold</b> <img src=\"file:///etc/x.png\"> <a href=\"http://x\">link</a>";
    for (const bool formatted : {false, true}) {
        SCOPED_TRACE(formatted);
        Qt::TextFormat format = Qt::AutoText;
        QString shown;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            format = box->textFormat();
            if (auto* label = box->findChild<QLabel*>("qt_msgbox_label")) shown = label->text();
            box->button(QMessageBox::Ok)->click();
        });
        real.messageBox(nullptr, hostile, "Warning", mb::MB_ICONWARNING | (formatted ? mb::MB_FORMATTED : 0));
        EXPECT_EQ(format, formatted ? Qt::RichText : Qt::PlainText);
        EXPECT_EQ(shown, hostile);
    }
}

// A short text under a long title: the box is as wide as the title needs, so no title bar cuts it.
TEST(WidgetPromptsTest, TheBoxIsWideEnoughForItsWholeTitle) {
    WidgetPrompts real;
    const QString caption = "Information about the database repair of this workstation";
    int boxWidth = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        boxWidth = box->width();
        box->button(QMessageBox::Ok)->click();
    });
    real.messageBox(nullptr, "Done.", caption, mb::MB_ICONINFORMATION);
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true);
    EXPECT_GT(boxWidth, QFontMetrics(titleFont).horizontalAdvance(caption));
}
