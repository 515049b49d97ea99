// The language template: every key the windows and the messages have, with its English text, and
// merging an older file keeps its translations and lists the keys that went.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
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
    ProgramLanguage::Uninstall();
    LanguageTexts texts;
    QList<WindowText> collected;
    {
        WindowGallery gallery;
        texts = CollectLanguageTexts(gallery);
        for (const QString& name : gallery.names()) {
            std::unique_ptr<QWidget> holder;
            if (QWidget* window = gallery.window(name, holder)) collected << CollectWindowTexts(window);
        }
    }
    const QString file = services.root() + "/Template.lng";
    TemplateOutcome outcome = WriteLanguageTemplate(file, texts);
    EXPECT_TRUE(outcome.obsolete.isEmpty());
    {
        const LanguageCatalogue written(file);
        for (const WindowText& text : collected) {
            const QString value = text.kind == WindowText::Message ? written.message(text.key) : written.translation(text.key);
            EXPECT_EQ(value.trimmed(), text.text.trimmed()) << text.key.toStdString();
        }
        EXPECT_EQ(written.translation("frmConfig.OKBtn.Caption"), "&OK");
        EXPECT_EQ(written.message("%1 is not a valid path."), "%1 is not a valid path.");
    }
    const int keys = outcome.added;
    ASSERT_GT(keys, 300);

    // An old translation: one key translated, one the program no longer has, the rest missing.
    QFile::remove(file);
    {
        IniFile old(file);
        old.setEncoding(TextEncoding::Utf8);
        old.writeString("Translations", "frmConfig.OKBtn.Caption", "&Einverstanden");
        old.writeString("Translations", "frmConfig.btnGone.Caption", "Weg");
        old.writeString("Messages", "%1 is not a valid path.", "%1 ist kein gültiger Pfad.");
        old.updateFile();
    }
    outcome = WriteLanguageTemplate(file, texts);
    EXPECT_EQ(outcome.added, keys - 2);
    EXPECT_EQ(outcome.obsolete, QStringList{"[Translations] frmConfig.btnGone.Caption"});
    const LanguageCatalogue merged(file);
    EXPECT_EQ(merged.translation("frmConfig.OKBtn.Caption"), "&Einverstanden");
    EXPECT_EQ(merged.translation("frmConfig.btnGone.Caption"), "Weg");
    EXPECT_EQ(merged.message("%1 is not a valid path."), "%1 ist kein gültiger Pfad.");
    EXPECT_EQ(merged.translation("frmConfig.CancelBtn.Caption"), "&Cancel");
}
