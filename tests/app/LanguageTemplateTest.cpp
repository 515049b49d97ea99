// The language template: every key the windows and the messages have, with its English text, and
// merging an older file keeps its translations and lists the keys that went.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QWidget>

#include "ScriptedPrompts.h"
#include "TestServices.h"
#include "app/LanguageTemplate.h"
#include "app/WindowGallery.h"
#include "data/DemoData.h"
#include "settings/IniFile.h"
#include "settings/LanguageCatalogue.h"
#include "settings/ui/ProgramLanguage.h"
#include "settings/ui/WindowTexts.h"

namespace {
// Each test starts with a demo database in the program folder and an empty Reports folder.
class LanguageTemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateDemoDatabase(services.system().app + "/presenzo.mdb", services.clock().now);
        QDir().mkpath(services.system().app + "/Reports");
    }
    ScopedServices services;
    ScopedPrompts prompts;
};
}  // namespace

TEST_F(LanguageTemplateTest, TheTemplateHoldsEveryKeyAndMergingKeepsTranslations) {
    // With no language installed, every collected text is the English original.
    ProgramLanguage::Uninstall();
    LanguageTexts texts;
    QList<WindowText> collected;
    {
        WindowGallery gallery;
        texts = CollectLanguageTexts(gallery);
        for (const QString& name : gallery.names()) {
            std::unique_ptr<QWidget> holder;
            // The holder owns a window the gallery makes just for this call, so that window lives
            // only for this round.
            if (QWidget* window = gallery.window(name, holder)) collected << CollectWindowTexts(window);
        }
    }
    const QString file = services.root() + "/Template.lng";
    // A new file has no earlier keys, so nothing can be obsolete.
    TemplateOutcome outcome = WriteLanguageTemplate(file, texts);
    EXPECT_TRUE(outcome.obsolete.isEmpty());
    {
        const LanguageCatalogue written(file);
        for (const WindowText& text : collected) {
            // Message texts are looked up by their English text, and window texts by their key.
            // Both sides are trimmed, so only surrounding whitespace may differ.
            const QString value = text.kind == WindowText::Message ? written.message(text.key) : written.translation(text.key);
            EXPECT_EQ(value.trimmed(), text.text.trimmed()) << text.key.toStdString();
        }
        EXPECT_EQ(written.translation("frmConfig.OKBtn.Caption"), "&OK");
        EXPECT_EQ(written.message("%1 is not a valid path."), "%1 is not a valid path.");
    }
    const int keys = outcome.added;
    // The template must hold far more than a handful of keys, or collection has missed whole
    // windows.
    ASSERT_GT(keys, 300);

    // An old translation: one key translated, one the program no longer has, the rest missing.
    QFile::remove(file);
    {
        // The old file holds one translated caption, one key the program lacks and one translated
        // message; everything else is missing.
        IniFile old(file);
        old.setEncoding(TextEncoding::Utf8);
        old.writeString("Translations", "frmConfig.OKBtn.Caption", "&Einverstanden");
        old.writeString("Translations", "frmConfig.btnGone.Caption", "Weg");
        old.writeString("Messages", "%1 is not a valid path.", "%1 ist kein gültiger Pfad.");
        old.updateFile();
    }
    outcome = WriteLanguageTemplate(file, texts);
    // Two of the template's keys (the OK caption and the message) were already in the file, so
    // every key but those two is added: with 350 keys, 348.
    EXPECT_EQ(outcome.added, keys - 2);
    // Obsolete keys are reported as "[Section] key".
    EXPECT_EQ(outcome.obsolete, QStringList{"[Translations] frmConfig.btnGone.Caption"});
    const LanguageCatalogue merged(file);
    EXPECT_EQ(merged.translation("frmConfig.OKBtn.Caption"), "&Einverstanden");
    // An obsolete key is listed but kept in the file, with its translation.
    EXPECT_EQ(merged.translation("frmConfig.btnGone.Caption"), "Weg");
    EXPECT_EQ(merged.message("%1 is not a valid path."), "%1 ist kein gültiger Pfad.");
    // A key that was missing is added with its English text.
    EXPECT_EQ(merged.translation("frmConfig.CancelBtn.Caption"), "&Cancel");
}

TEST_F(LanguageTemplateTest, TheShippedFilesHoldEveryKeyAndNoneTheProgramLacks) {
    ProgramLanguage::Uninstall();
    LanguageTexts texts;
    {
        WindowGallery gallery;
        texts = CollectLanguageTexts(gallery);
    }
    // Texts that read the same in every language: names and abbreviations (signs and numbers too).
    const QSet<QString> same = {"OK", "&OK", "Presenzo", "CSV", "SQL"};
    const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    const auto needed = [&](const QString& english) { return !same.contains(english) && english.contains(word); };
    for (const char* language : {"German", "French"}) {
        SCOPED_TRACE(language);
        const QString shipped = QStringLiteral(PRESENZO_SOURCE_DIR "/resources/data/Languages/") + language + ".lng";
        const LanguageCatalogue file(shipped);
        for (const auto& [key, english] : texts.translations)
            if (needed(english))
                EXPECT_FALSE(file.translation(key).isEmpty() && file.message(english).isEmpty()) << key.toStdString();
        for (const QString& message : texts.messages)
            if (needed(message)) EXPECT_FALSE(file.message(message).isEmpty()) << message.toStdString();

        // The merge runs on a copy, so the shipped file stays unchanged; any obsolete key means
        // the shipped file holds keys the program no longer has.
        const QString copy = services.root() + "/" + language + ".lng";
        ASSERT_TRUE(QFile::copy(shipped, copy));
        const TemplateOutcome outcome = WriteLanguageTemplate(copy, texts);
        EXPECT_TRUE(outcome.obsolete.isEmpty()) << outcome.obsolete.join("\n").toStdString();
    }
}
