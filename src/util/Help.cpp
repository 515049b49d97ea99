/*
 * Holds one replaceable help service and records help topics on Qt objects as a dynamic property.
 * The service lives in a function-local static that starts as NoHelp; setHelpService swaps it, and
 * ShowHelpTopic forwards to whichever one is current. HelpBookFolder prefers the installed shared
 * folder to the one beside the program.
 */
#include "util/Help.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QVariant>

namespace {
constexpr const char* TopicProperty = "presenzoHelpTopic";

class NoHelp : public HelpService {
public:
    void showTopic(int) override {}
    void showSearch(const QString&) override {}
};

std::unique_ptr<HelpService>& current() {
    static std::unique_ptr<HelpService> instance = std::make_unique<NoHelp>();
    return instance;
}
}  // namespace

HelpService& helpService() { return *current(); }

void setHelpService(std::unique_ptr<HelpService> replacement) {
    current() = replacement ? std::move(replacement) : std::make_unique<NoHelp>();
}

void ShowHelpTopic(int Topic) { helpService().showTopic(Topic); }

void SetHelpTopic(QObject* Object, int Topic) {
    if (Object) Object->setProperty(TopicProperty, Topic);
}

int HelpTopicFor(const QObject* Object) {
    // A missing property converts to 0, so only positive topics count, and the object's own topic
    // wins over any parent's.
    for (const QObject* o = Object; o; o = o->parent()) {
        const int topic = o->property(TopicProperty).toInt();
        if (topic > 0) return topic;
    }
    return 0;
}

QString HelpBookFolder(const QString& programFolder) {
    // With programFolder "/usr/bin/" this gives "/usr/share/presenzo/help"; cleanPath drops the
    // final '/', which is why one is added back.
    const QString installed = QDir::cleanPath(programFolder + QStringLiteral("../share/presenzo/help"));
    if (QFileInfo(installed + '/' + HelpCollectionName).isFile()) return installed + '/';
    return programFolder + QStringLiteral("help/");
}

QString UserManualFile(const QString& programFolder) { return HelpBookFolder(programFolder) + UserManualName; }
