/*
 * Tests TLocalizer, which reads a language file's [Translations] section to rewrite the texts of a
 * window's controls, keyed by form name, control name and property, and reads its [Messages]
 * section to translate single strings. Each fixture test builds a SampleWindow, writes a language
 * file into the fixture's temporary Languages folder, points LanguageFile at it, and calls
 * TranslateForm or TranslateText. Other tests cover the list splitting used for Items values and
 * how a missing file differs from an unreadable one. The last ones cover how TranslateWindow and
 * LanguageFileFor turn the configured language into a file path.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "SettingsFiles.h"
#include "settings/Config.h"
#include "settings/Localizer.h"
#include "util/Errors.h"

namespace {

// Collects a combo box's item texts in order, so a whole list can be compared with one EXPECT_EQ.
QStringList itemsOf(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

// Does the same for a list widget; item(i) always has an entry here because i stays below count().
QStringList itemsOf(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    return items;
}

// A small window with one control of every kind the translator knows, named as a window of the
// program would name them.
struct SampleWindow {
    // Owns every control below through Qt parenting: each is created with form, or a group inside
    // it, as parent, so all are destroyed with it and need no delete.
    QDialog form;
    QLabel* lblName;
    QPushButton* OKBtn;
    QLineEdit* edtName;
    QComboBox* cboKind;
    QListWidget* lbItems;
    // A group box holding two radio buttons; an Items value for it sets the radio buttons' texts
    // in order, as the translation test checks.
    QGroupBox* rgMode;
    QRadioButton* rbFirst;
    QRadioButton* rbSecond;
    // Holds a label and a button, so that a tag of -1 on the group can be seen to stop translation
    // of its children too.
    QGroupBox* grpKept;
    QLabel* lblKept;
    QPushButton* btnKept;
    // A menu titled through setTitle; its action mnuOpen is the menu item the language file
    // reaches.
    QMenu* mnuFile;
    QAction* mnuOpen;

    // Creates a widget of type W under parent and gives it the object name that the language
    // file's keys use; the parent takes ownership.
    template <typename W>
    W* add(QWidget* parent, const char* name) {
        auto* widget = new W(parent);
        widget->setObjectName(name);
        return widget;
    }

    // Every text set here is the built-in text a test expects back when no translation applies,
    // such as OKBtn's tooltip "Accept", which an empty Hint value must leave alone.
    SampleWindow() {
        form.setObjectName("frmSample");
        form.setWindowTitle("Sample");
        lblName = add<QLabel>(&form, "lblName");
        lblName->setText("Name:");
        OKBtn = add<QPushButton>(&form, "OKBtn");
        OKBtn->setText("&OK");
        OKBtn->setToolTip("Accept");
        edtName = add<QLineEdit>(&form, "edtName");
        cboKind = add<QComboBox>(&form, "cboKind");
        cboKind->addItems({"One", "Two"});
        lbItems = add<QListWidget>(&form, "lbItems");
        lbItems->addItems({"One", "Two"});
        rgMode = add<QGroupBox>(&form, "rgMode");
        rgMode->setTitle("Mode");
        rbFirst = add<QRadioButton>(rgMode, "rbFirst");
        rbFirst->setText("First");
        rbSecond = add<QRadioButton>(rgMode, "rbSecond");
        rbSecond->setText("Second");
        grpKept = add<QGroupBox>(&form, "grpKept");
        grpKept->setTitle("Kept");
        lblKept = add<QLabel>(grpKept, "lblKept");
        lblKept->setText("Kept label");
        btnKept = add<QPushButton>(grpKept, "btnKept");
        btnKept->setText("Kept button");
        mnuFile = add<QMenu>(&form, "mnuFile");
        mnuFile->setTitle("&File");
        mnuOpen = mnuFile->addAction("&Open");
        // addAction gives the action no object name, so it is named here; without it the key
        // frmSample.mnuOpen could not find it.
        mnuOpen->setObjectName("mnuOpen");
    }
};

// Each test gets a fresh temporary folder and a fresh TLocalizer; the folder and its language
// files are removed when the fixture is destroyed.
class LocalizerTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TLocalizer localizer;

    // Writes text as a language file under Languages in the temporary folder and returns the path,
    // to be assigned to LanguageFile; Deutsch.lng is the name unless one is given.
    QString languageFile(const QString& text, const QString& name = "Deutsch.lng") {
        const QString path = dir.filePath("Languages/" + name);
        // The UTF-8 text is preceded by the UTF-8 byte-order mark, so the reader is exercised on
        // files that start with one.
        writeBytes(path, "\xEF\xBB\xBF" + text.toUtf8());
        return path;
    }
};

}  // namespace

// Each case pairs a raw value with the list it must give. Semicolons, blanks and tabs all separate
// items outside quotes, and a doubled quote inside quotes stands for one quote. An unclosed quote
// runs to the end, and empty pieces beside semicolons are kept, so "Alpha;;Beta" gives three items
// with an empty middle one. An empty or all-blank value gives no items at all.
TEST(DelimitedListTest, SplitsAsTheLanguageFilesExpect) {
    const struct {
        const char* value;
        QStringList items;
    } cases[] = {
        {"Alpha;Beta Gamma", {"Alpha", "Beta", "Gamma"}},
        {"\"Alpha\";\"Beta Gamma\"", {"Alpha", "Beta Gamma"}},
        {"  Alpha ;  Beta", {"Alpha", "Beta"}},
        {"Alpha;", {"Alpha", ""}},
        {";Alpha", {"", "Alpha"}},
        {"Alpha;;Beta", {"Alpha", "", "Beta"}},
        {"\"He said \"\"hi\"\"\";x", {"He said \"hi\"", "x"}},
        {"\"open quote", {"open quote"}},
        {"Tab\there", {"Tab", "here"}},
        {"", {}},
        {"   ", {}},
        {"Grün;Größe", {"Grün", "Größe"}},
    };
    // The raw value is streamed with a failure so the failing case can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(TLocalizer::SplitDelimitedList(QString::fromUtf8(c.value)), c.items) << c.value;
}

// QuoteListBoxItems wraps each semicolon-separated piece in quotes, so a later split keeps "Beta
// Gamma" as one item instead of breaking it at the blank.
TEST(DelimitedListTest, ListBoxValuesKeepBlanksInsideItems) {
    EXPECT_EQ(TLocalizer::QuoteListBoxItems("Alpha;Beta Gamma"), "\"Alpha\";\"Beta Gamma\"");
    EXPECT_EQ(TLocalizer::SplitDelimitedList(TLocalizer::QuoteListBoxItems("Alpha;Beta Gamma")),
              QStringList({"Alpha", "Beta Gamma"}));
    // A value already written with quoted pieces is left as it is.
    EXPECT_EQ(TLocalizer::QuoteListBoxItems("\"A b\";\"C\""), "\"A b\";\"C\"");
}

// One file covers each kind of property: Caption on the form, a label, a line edit, a group and a
// menu; Hint for tooltips; and Items for a radio group.
TEST_F(LocalizerTest, TranslatesCaptionsHintsItemsAndMenuItems) {
    SampleWindow w;
    localizer.LanguageFile = languageFile(
        "[Translations]\n"
        "frmSample.Caption=Beispiel\n"
        "frmSample.lblName.Caption=Name (neu):\n"
        "frmSample.OKBtn.Hint=Annehmen\n"
        "frmSample.edtName.Caption=Vorgabe\n"
        "FRMSAMPLE.RGMODE.CAPTION=Modus\n"
        "frmSample.rgMode.Items=Erster;Zweiter\n"
        "frmSample.rbSecond.Hint=Der zweite\n"
        "frmSample.mnuFile.Caption=&Datei\n"
        "frmSample.mnuOpen.Caption=Ö&ffnen\n");

    localizer.TranslateForm(&w.form);

    EXPECT_EQ(w.form.windowTitle(), "Beispiel");
    EXPECT_EQ(w.lblName->text(), "Name (neu):");
    // There is no Caption key for OKBtn, so a key absent from the file leaves the text as built
    // while its Hint still changes the tooltip.
    EXPECT_EQ(w.OKBtn->text(), "&OK");
    EXPECT_EQ(w.OKBtn->toolTip(), "Annehmen");
    EXPECT_EQ(w.edtName->text(), "Vorgabe");
    EXPECT_EQ(w.rgMode->title(), "Modus");  // keys are compared without regard to case
    // The rgMode.Items value is split and given to the radio buttons inside the group in order:
    // Erster to rbFirst, Zweiter to rbSecond.
    EXPECT_EQ(w.rbFirst->text(), "Erster");
    EXPECT_EQ(w.rbSecond->text(), "Zweiter");
    EXPECT_EQ(w.rbSecond->toolTip(), "Der zweite");
    EXPECT_EQ(w.mnuFile->title(), "&Datei");
    EXPECT_EQ(w.mnuOpen->text(), "Ö&ffnen");
}

// Keys with nothing after "=" count as no translation. The form is renamed so that the keys start
// with frmConfig, showing that the prefix comes from the form's object name at translate time.
TEST_F(LocalizerTest, AnEmptyValueKeepsTheBuiltInText) {
    SampleWindow w;
    w.form.setObjectName("frmConfig");
    localizer.LanguageFile = languageFile(
        "[Translations]\n"
        "frmConfig.OKBtn.Caption=\n"
        "frmConfig.OKBtn.Hint=\n"
        "frmConfig.Caption=\n");
    localizer.TranslateForm(&w.form);
    EXPECT_EQ(w.OKBtn->text(), "&OK");
    EXPECT_EQ(w.OKBtn->toolTip(), "Accept");
    EXPECT_EQ(w.form.windowTitle(), "Sample");
}

// The same Items value goes to a combo box and to a list box. Unquoted, the combo box also splits
// at the blank, so "Beta Gamma" becomes two items, while the list box keeps it whole; quoted, both
// agree.
TEST_F(LocalizerTest, ComboBoxesAndListBoxesSplitTheSameValueDifferently) {
    const struct {
        const char* value;
        QStringList combo;
        QStringList list;
    } cases[] = {
        {"Alpha;Beta Gamma", {"Alpha", "Beta", "Gamma"}, {"Alpha", "Beta Gamma"}},
        {"\"Alpha\";\"Beta Gamma\"", {"Alpha", "Beta Gamma"}, {"Alpha", "Beta Gamma"}},
        {"Eins", {"Eins"}, {"Eins"}},
    };
    for (const auto& c : cases) {
        // A new window for each case, so items from the previous case cannot remain in the
        // controls.
        SampleWindow w;
        // Both lines get the same value through %1, so the only difference between the two
        // controls is their type.
        localizer.LanguageFile = languageFile(QString("[Translations]\n"
                                                      "frmSample.cboKind.Items=%1\n"
                                                      "frmSample.lbItems.Items=%1\n")
                                                  .arg(c.value));
        localizer.TranslateForm(&w.form);
        EXPECT_EQ(itemsOf(w.cboKind), c.combo) << c.value;
        EXPECT_EQ(itemsOf(w.lbItems), c.list) << c.value;
    }
}

// A tag property of -1 on grpKept keeps its own title and everything inside it untranslated, and
// btnKept's tooltip, never set, stays empty although a Hint key exists. OKBtn's tag of 5 shows
// that only -1 has this effect.
TEST_F(LocalizerTest, TagMinusOneKeepsAControlAndEverythingInsideIt) {
    SampleWindow w;
    w.grpKept->setProperty("tag", -1);
    w.OKBtn->setProperty("tag", 5);
    localizer.LanguageFile = languageFile(
        "[Translations]\n"
        "frmSample.grpKept.Caption=Geändert\n"
        "frmSample.lblKept.Caption=Geändert\n"
        "frmSample.btnKept.Caption=Geändert\n"
        "frmSample.btnKept.Hint=Geändert\n"
        "frmSample.OKBtn.Caption=&Ja\n");
    localizer.TranslateForm(&w.form);
    EXPECT_EQ(w.grpKept->title(), "Kept");
    EXPECT_EQ(w.lblKept->text(), "Kept label");
    EXPECT_EQ(w.btnKept->text(), "Kept button");
    EXPECT_TRUE(w.btnKept->toolTip().isEmpty());
    EXPECT_EQ(w.OKBtn->text(), "&Ja");  // any other tag is translated
}

// A file that does not exist is passed over by both calls, and TranslateText then returns its
// argument. A path that exists but is a folder makes both throw FileError, and the form must be
// left untouched when that happens.
TEST_F(LocalizerTest, AMissingFileChangesNothingAndAnUnreadableOneThrows) {
    SampleWindow w;
    localizer.LanguageFile = dir.filePath("Languages/Missing.lng");
    EXPECT_NO_THROW(localizer.TranslateForm(&w.form));
    EXPECT_EQ(w.form.windowTitle(), "Sample");
    EXPECT_EQ(localizer.TranslateText("Password incorrect."), "Password incorrect.");

    // A folder where the file should be cannot be read.
    QDir().mkpath(dir.filePath("Languages/Broken.lng"));
    localizer.LanguageFile = dir.filePath("Languages/Broken.lng");
    EXPECT_THROW(localizer.TranslateForm(&w.form), FileError);
    EXPECT_EQ(w.form.windowTitle(), "Sample");
    EXPECT_THROW(localizer.TranslateText("x"), FileError);

    // The translator is usable again afterwards.
    localizer.LanguageFile = languageFile("[Translations]\nfrmSample.Caption=Beispiel\n");
    localizer.TranslateForm(&w.form);
    EXPECT_EQ(w.form.windowTitle(), "Beispiel");
}

// TranslateText looks only in [Messages]: a key that exists only in [Translations] comes back
// unchanged, and so does one with an empty value.
TEST_F(LocalizerTest, TranslateTextReadsTheMessagesSection) {
    localizer.LanguageFile = languageFile(
        "[Translations]\n"
        "Message sent=not this one\n"
        "[Messages]\n"
        "Password incorrect.=Falsches Kennwort.\n"
        "Passwords do not match.=\n");
    EXPECT_EQ(localizer.TranslateText("Password incorrect."), "Falsches Kennwort.");
    EXPECT_EQ(localizer.TranslateText("Passwords do not match."), "Passwords do not match.");
    EXPECT_EQ(localizer.TranslateText("Message sent"), "Message sent");
}

// TranslateWindow finds the file from config.Language and config.DataPath. Exactly "English" reads
// no file even though English.lng exists. "english", in other case, is taken as a language name,
// so its file is read, and the localizer kept by config records that path.
TEST_F(LocalizerTest, EnglishMeansNoFileIsReadAndOtherSpellingsAreLanguageNames) {
    TConfig config;
    config.DataPath = dir.path() + "/";
    const QString text = "[Translations]\nfrmSample.Caption=Translated\n";
    languageFile(text, "English.lng");
    languageFile(text, "english.lng");

    SampleWindow english;
    config.Language = "English";
    TranslateWindow(config, &english.form);
    EXPECT_EQ(english.form.windowTitle(), "Sample");

    SampleWindow other;
    config.Language = "english";
    TranslateWindow(config, &other.form);
    EXPECT_EQ(other.form.windowTitle(), "Translated");
    EXPECT_EQ(config.Localizer()->LanguageFile, dir.path() + "/Languages/english.lng");
}

// LanguageFileFor joins the data folder, a Languages folder and the name plus .lng, adding the
// slash when the folder has none. Only the last part of a name with slashes is used, so
// "../../etc/passwd" still names a file inside Languages, and "English" gives an empty path.
TEST_F(LocalizerTest, TheLanguageSettingChoosesOnlyAFileName) {
    EXPECT_EQ(LanguageFileFor("/data/", "Deutsch"), "/data/Languages/Deutsch.lng");
    EXPECT_EQ(LanguageFileFor("/data", "Deutsch"), "/data/Languages/Deutsch.lng");
    EXPECT_EQ(LanguageFileFor("/data/", "../../etc/passwd"), "/data/Languages/passwd.lng");
    EXPECT_EQ(LanguageFileFor("/data/", "English"), "");
}
