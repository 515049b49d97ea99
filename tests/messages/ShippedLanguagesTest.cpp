/*
 * Checks the shipped German and French language files against the message and change-password
 * windows. textsOf lists every caption and hint a translator can reach as key=value. The first
 * parameterised test builds both windows in English, then again after copying in the shipped file
 * and setting the language, and requires every key to be in the file with the window showing the
 * file's value. The second requires every key the file holds for these two windows to name a
 * control they really have. A last test spot-checks a few German texts.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include "MessagesFixture.h"
#include "messages/ui/fMessage.h"
#include "security/ui/fChangePassword.h"
#include "settings/IniFile.h"

namespace {
// The language files as they ship in the source tree, copied into each test's data folder before
// use.
const QString LanguagesFolder = QStringLiteral(PRESENZO_SOURCE_DIR "/resources/data/Languages/");

// Every text the translator can reach on a window: its caption, and each named label's and
// button's caption and hint, as "key=value".
QStringList textsOf(QWidget* window) {
    QStringList texts{window->objectName() + ".Caption=" + window->windowTitle()};
    for (QWidget* child : window->findChildren<QWidget*>()) {
        // Unnamed widgets have no key a file could address, so they are skipped.
        if (child->objectName().isEmpty()) continue;
        const QString key = window->objectName() + "." + child->objectName();
        QString text;
        if (auto* label = qobject_cast<QLabel*>(child)) text = label->text();
        // Labels and buttons give a caption. Any other named widget gives only its hint, if it has
        // one.
        if (auto* button = qobject_cast<QAbstractButton*>(child)) text = button->text();
        if (!text.isEmpty()) texts << key + ".Caption=" + text;
        if (!child->toolTip().isEmpty()) texts << key + ".Hint=" + child->toolTip();
    }
    return texts;
}

class ShippedLanguagesTest : public MessagesTest, public ::testing::WithParamInterface<const char*> {
protected:
    void useShippedFile(const QString& language) {
        QDir().mkpath(dataFolder() + "Languages");
        // Any earlier copy is removed first, because QFile::copy does not overwrite an existing
        // file.
        QFile::remove(dataFolder() + "Languages/" + language + ".lng");
        ASSERT_TRUE(QFile::copy(LanguagesFolder + language + ".lng", dataFolder() + "Languages/" + language + ".lng"));
        config->Language = language;
    }

    // The windows this language file must translate completely, shown as their commands show them.
    QList<std::shared_ptr<QWidget>> translatedWindows() {
        // Fresh windows are built on each call so they read the language set at that moment. Both
        // are shown and exposed before their texts are read, and the shared pointers keep them
        // alive while the caller reads them.
        auto message = std::make_shared<TfrmMessage>(*config, *dm, nullptr);
        message->Send = true;
        auto password = std::make_shared<TfrmChangePassword>(*config, *dm, nullptr);
        for (QWidget* window : std::initializer_list<QWidget*>{message.get(), password.get()}) {
            window->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        }
        return {message, password};
    }
};
}  // namespace

TEST_P(ShippedLanguagesTest, TranslatesEveryTextOfTheMessageAndPasswordWindows) {
    const QString language = GetParam();
    QStringList english;
    for (const auto& window : translatedWindows()) english << textsOf(window.get());

    useShippedFile(language);
    QStringList translated;
    for (const auto& window : translatedWindows()) translated << textsOf(window.get());
    EXPECT_TRUE(scripted->messages().isEmpty()) << scripted->messages().join(", ").toStdString();

    const IniFile file(LanguagesFolder + language + ".lng");
    // Both passes list the same keys in the same order, so the two lists are compared index by
    // index.
    ASSERT_EQ(english.size(), translated.size());
    for (int i = 0; i < english.size(); ++i) {
        // The key is everything before the first '=', so frmMessage.btnSend.Caption=&Send gives
        // frmMessage.btnSend.Caption.
        const QString key = english[i].section('=', 0, 0);
        // Each text has its key in the file, and the window shows the file's value.
        const QString value = file.readString("Translations", key, "");
        EXPECT_FALSE(value.isEmpty()) << language.toStdString() << ": no " << key.toStdString();
        EXPECT_EQ(translated[i], key + "=" + value) << language.toStdString();
    }
}

TEST_P(ShippedLanguagesTest, NamesOnlyControlsTheWindowsHave) {
    const QString language = GetParam();
    useShippedFile(language);
    QStringList known;
    for (const auto& window : translatedWindows())
        for (const QString& text : textsOf(window.get())) known << text.section('=', 0, 0).toLower();
    const IniFile file(LanguagesFolder + language + ".lng");
    for (const QString& key : file.keys("Translations")) {
        // Only these two windows' keys: the test of every window's texts covers the others.
        if (!key.startsWith("frmMessage.", Qt::CaseInsensitive) && !key.startsWith("frmChangePassword.", Qt::CaseInsensitive))
            continue;
        EXPECT_TRUE(known.contains(key.toLower())) << language.toStdString() << ": " << key.toStdString();
    }
}

// Each TEST_P runs once per language name, and the name is also the .lng file's name.
INSTANTIATE_TEST_SUITE_P(Shipped, ShippedLanguagesTest, ::testing::Values("German", "French"));

TEST_F(MessagesTest, TheGermanFileGivesTheGermanTexts) {
    QDir().mkpath(dataFolder() + "Languages");
    ASSERT_TRUE(QFile::copy(LanguagesFolder + "German.lng", dataFolder() + "Languages/German.lng"));
    config->Language = "German";
    TfrmMessage message(*config, *dm, nullptr);
    // The message window already shows German texts after construction, without being shown.
    EXPECT_EQ(message.windowTitle(), "Nachricht");
    EXPECT_EQ(message.btnSend->text(), "&Senden");
    EXPECT_EQ(message.lblEmployee->text(), "Mitarbeiter:");
    TfrmChangePassword password(*config, *dm, nullptr);
    password.show();
    EXPECT_EQ(password.windowTitle(), QString::fromUtf8("Kennwort ändern"));
    EXPECT_EQ(password.CancelBtn->text(), "Abbrechen");
}
