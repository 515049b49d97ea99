// Every window of the program in each shipped language: every text it shows is translated, and no
// label, button or check box is narrower than its text. Fonts: the program's faces fall back to
// DejaVu Sans (fonts-dejavu-core), so the widths are those of DejaVu Sans.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include "ScriptedPrompts.h"
#include "TestServices.h"
#include "app/LanguageTemplate.h"
#include "app/WindowGallery.h"
#include "app/fMain.h"
#include "data/DemoData.h"
#include "settings/Config.h"
#include "settings/IniFile.h"
#include "settings/LanguageCatalogue.h"
#include "settings/ui/ProgramLanguage.h"
#include "settings/ui/WindowTexts.h"

namespace {
// Folder of the shipped language files; SetUp copies only German.lng and French.lng from it into
// the test's app folder.
const QString ShippedLanguages = QStringLiteral(PRESENZO_SOURCE_DIR "/resources/data/Languages/");
const QString ShippedReports = QStringLiteral(PRESENZO_SOURCE_DIR "/resources/data/Reports/");

// Texts that read the same in English and in the language.
const QMap<QString, QSet<QString>> SameInBoth = {
    {"German", {"OK", "&OK", "Presenzo", "Quorvane Presenzo", "Name", "Start", "Status", "Designer", "Version", "Info",
                "E-Mail", "HTML", "CSV", "SQL", "PDF", "Text", "Editor", "Filter", "Build", "Ellipse"}},
    {"French", {"OK", "&OK", "Presenzo", "Quorvane Presenzo", "Options", "&Options", "Message", "Messages", "Version",
                "Date", "Type", "Total", "Description", "E-mail", "HTML", "CSV", "SQL", "PDF", "Expression", "Variables",
                "Source", "Pages", "Page", "Texte", "Format", "Rectangle", "Ellipse", "minutes", "Tables"}},
};

// A text with words of its own: not only numbers and signs, nor only words the same in both languages.
bool NeedsTranslation(const QString& text, const QSet<QString>& same) {
    // The whole text may be a shared word, such as "&OK", or each word may be one. Otherwise a
    // single word of two or more letters that is not in the set is enough. So for German, "12:30"
    // and "Start Designer" return false, and "Save as" returns true because of "Save".
    if (same.contains(text)) return false;
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    for (auto match = word.globalMatch(text); match.hasNext();)
        if (!same.contains(match.next().captured())) return true;
    return false;
}

// One text found on a window: the window's object name, the control's name, the shown text, its
// catalogue key and its kind.
struct Seen {
    QString window, control, text, key;
    WindowText::Kind kind;
};

QString Describe(const Seen& seen) {
    // Only a Caption whose key is exactly the window's name plus ".Caption" counts as the window's
    // own title; other captions are named by their control.
    const bool caption = seen.kind == WindowText::Caption && seen.key == seen.window + ".Caption";
    const QString control = caption ? QStringLiteral("(window caption)")
                            : seen.control.isEmpty() ? QStringLiteral("(control without a name)")
                                                     : seen.control;
    return seen.window + ", " + control +
           ": \"" + seen.text + "\"";
}

// Message texts belong in a language file's [Messages] section; every other kind belongs in
// [Translations].
QString SectionOf(WindowText::Kind kind) { return kind == WindowText::Message ? "Messages" : "Translations"; }

// Waiting for the window to be exposed and then processing events lets layouts settle, so the
// widths read afterwards are the final ones.
void ShowFully(QWidget* window) {
    window->show();
    (void)QTest::qWaitForWindowExposed(window);
    QCoreApplication::processEvents();
}

// Labels, buttons and check boxes narrower than their text, on every page of every tab widget.
QStringList CutTexts(QWidget* window) {
    QStringList cut;
    const auto check = [&] {
        for (QWidget* w : window->findChildren<QWidget*>()) {
            // Hidden widgets and widgets of another top-level window are skipped; their widths say
            // nothing about this window.
            if (!w->isVisibleTo(window) || w->window() != window) continue;
            // The board's horizontal header is checked section by section: each one must be at
            // least as wide as its title's advance plus 4 px.
            if (auto* header = qobject_cast<QHeaderView*>(w); header && header->orientation() == Qt::Horizontal &&
                                                               header->parentWidget()->objectName() == "grdBoard") {
                // The board's column titles, which its columns widen to.
                for (int col = 0; col < header->count(); ++col) {
                    const QString title = header->model()->headerData(col, Qt::Horizontal).toString();
                    const int needed = header->fontMetrics().horizontalAdvance(title) + 4;
                    if (header->sectionSize(col) < needed)
                        cut << "grdBoard column \"" + title + "\" is " + QString::number(header->sectionSize(col)) +
                                   " px wide, needs " + QString::number(needed);
                }
                continue;
            }
            QString text;
            if (auto* label = qobject_cast<QLabel*>(w)) {
                // Wrapping labels can grow taller instead of wider, and the width of rich text is
                // not the width of its markup, so both are left out, as are empty labels.
                if (label->wordWrap() || label->text().isEmpty() || Qt::mightBeRichText(label->text())) continue;
                text = label->text();
            } else if (qobject_cast<QPushButton*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
                text = static_cast<QAbstractButton*>(w)->text();
            } else if (auto* tool = qobject_cast<QToolButton*>(w);
                       tool && tool->toolButtonStyle() == Qt::ToolButtonTextUnderIcon && !tool->text().isEmpty()) {
                // Ribbon commands: Qt shortens a caption that does not fit with "...".
                text = tool->text();
                // Ribbon tool buttons are measured against their full sizeHint, because below that
                // Qt shortens the caption instead of failing to fit it.
                if (w->width() < w->sizeHint().width())
                    cut << window->objectName() + "." + w->objectName() + " \"" + text + "\" is " +
                               QString::number(w->width()) + " px wide, needs " + QString::number(w->sizeHint().width());
                continue;
            } else {
                continue;
            }
            // Labels, push buttons, check boxes and radio buttons need at least their
            // minimumSizeHint width.
            const int needed = w->minimumSizeHint().width();
            if (w->width() < needed)
                cut << window->objectName() + "." + w->objectName() + " \"" + text + "\" is " +
                           QString::number(w->width()) + " px wide, needs " + QString::number(needed);
        }
    };
    // Controls on tab pages other than the current one are not visible to the window, so each page
    // is made current in turn and checked again. The page that was current is restored afterwards.
    check();
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        const int current = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            check();
        }
        tabs->setCurrentIndex(current);
    }
    // Controls outside the tab widgets are checked once per page visit, so the same cut text can
    // be reported several times.
    cut.removeDuplicates();
    return cut;
}

class WindowTranslationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets a demo database, both language files and every shipped report in a fresh
        // app folder.
        CreateDemoDatabase(services.system().app + "/presenzo.mdb", services.clock().now);
        QDir().mkpath(services.system().app + "/Languages");
        for (const char* language : {"German", "French"})
            QFile::copy(ShippedLanguages + language + ".lng",
                        services.system().app + "/Languages/" + language + ".lng");
        QDir().mkpath(services.system().app + "/Reports");
        for (const QString& report : QDir(ShippedReports).entryList(QDir::Files))
            QFile::copy(ShippedReports + report, services.system().app + "/Reports/" + report);
    }
    // Removing the language here means the next test does not start in this test's language.
    void TearDown() override { ProgramLanguage::Uninstall(); }

    // Every window's texts in a language, with what is cut off.
    QList<Seen> textsIn(const QString& language, QStringList& cut) {
        // The previous language is removed before the gallery is built and the new one installed,
        // so only this language's translations apply to the windows.
        ProgramLanguage::Uninstall();
        WindowGallery gallery;
        gallery.mainWindow().Config().Language = language;
        ProgramLanguage::Install(gallery.mainWindow().Config());
        QList<Seen> seen;
        for (const QString& name : gallery.names()) {
            std::unique_ptr<QWidget> holder;
            // The gallery may hand ownership of the window to holder; a name that yields no window
            // is skipped.
            QWidget* window = gallery.window(name, holder);
            if (!window) continue;
            ShowFully(window);
            for (const WindowText& text : CollectWindowTexts(window))
                seen.append({window->objectName(), text.controlName, text.text, text.key, text.kind});
            cut << CutTexts(window);
            // Each window is hidden before the next one is shown, so widths are measured one
            // window at a time.
            window->hide();
        }
        return seen;
    }

    ScopedServices services;
    ScopedPrompts prompts;
};
}  // namespace

TEST_F(WindowTranslationsTest, EveryWindowShowsEveryTextInGermanAndFrench) {
    QStringList cutInEnglish;
    const QList<Seen> english = textsIn("English", cutInEnglish);
    // A low count means windows were not collected, which would let every later check pass with
    // nothing to compare.
    ASSERT_GT(english.size(), 300);
    EXPECT_TRUE(cutInEnglish.isEmpty()) << "English:\n" << cutInEnglish.join("\n").toStdString();
    // Keys are case-folded, so "Form.Caption" and "form.caption" match. QMap::insert keeps the
    // last English text seen under a key.
    QMap<QString, Seen> byKey;
    QSet<QString> englishMessages;
    for (const Seen& text : english) {
        // Messages are matched by window, control and text together rather than by key.
        if (text.kind == WindowText::Message)
            englishMessages.insert(text.window + "|" + text.control + "|" + text.text);
        else
            byKey.insert(text.key.toCaseFolded(), text);
    }
    for (const QString language : {"German", "French"}) {
        QStringList cut;
        QStringList untranslated;
        for (const Seen& text : textsIn(language, cut)) {
            // Numbers, signs and words that read the same in both languages are not counted as
            // English.
            if (!NeedsTranslation(text.text, SameInBoth.value(language))) continue;
            // A text counts as untranslated when it is identical to what the English run showed
            // for the same key, or for the same window and control in the case of messages.
            const bool same = text.kind == WindowText::Message
                                  ? englishMessages.contains(text.window + "|" + text.control + "|" + text.text)
                                  : byKey.contains(text.key.toCaseFolded()) &&
                                        byKey.value(text.key.toCaseFolded()).text == text.text;
            if (same)
                untranslated << Describe(text) + " is English; add to [" + SectionOf(text.kind) + "] of " + language +
                                    ".lng: " + LanguageCatalogue::escaped(text.key) + "=...";
        }
        // The same untranslated text can appear on several windows and would otherwise be listed
        // once per window.
        untranslated.removeDuplicates();
        EXPECT_TRUE(untranslated.isEmpty()) << untranslated.size() << " texts:\n"
                                            << untranslated.join("\n").toStdString();
        // The width check runs for each language separately, since translated texts can be longer
        // than the English ones.
        EXPECT_TRUE(cut.isEmpty()) << language.toStdString() << ":\n" << cut.join("\n").toStdString();
    }
}

