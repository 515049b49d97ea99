#pragma once

#include <QString>
#include <memory>

class QObject;

// Help topic numbers of the program's help book. Every window and page that offers help names its
// topic here, so that the help book can be checked to have a page for each.
namespace HelpTopic {
constexpr int Board = 20;
constexpr int Security = 40;
constexpr int Options = 60;
constexpr int OptionsSchedule = 70;
constexpr int OptionsGeneral = 80;
constexpr int DataManager = 100;
constexpr int ImportCsv = 110;
constexpr int Reporting = 230;
constexpr int ReportsWindow = 240;
constexpr int ReportDesigner = 250;
constexpr int GettingStartedWithCustomReporting = 270;
constexpr int ChangePassword = 280;
constexpr int Messages = 290;
constexpr int CommonQuestions = 300;
constexpr int About = 310;

// Every number above, in increasing order.
constexpr int All[] = {Board,
                       Security,
                       Options,
                       OptionsSchedule,
                       OptionsGeneral,
                       DataManager,
                       ImportCsv,
                       Reporting,
                       ReportsWindow,
                       ReportDesigner,
                       GettingStartedWithCustomReporting,
                       ChangePassword,
                       Messages,
                       CommonQuestions,
                       About};
}  // namespace HelpTopic

// Shows the program's help. The help window installs the real service at start-up; until then
// (and in tests that do not replace it) requests are ignored.
class HelpService {
public:
    virtual ~HelpService() = default;
    virtual void showTopic(int topic) = 0;
    // The search page with the query filled in (empty: just the search page).
    virtual void showSearch(const QString& query) = 0;
};

HelpService& helpService();
// nullptr restores the service that ignores every request.
void setHelpService(std::unique_ptr<HelpService> replacement);

void ShowHelpTopic(int Topic);

// The help book as the build makes it: the collection, the compressed help it names and the user
// manual printed from the same pages, in the folder "help" beside the program, or in the shared
// "presenzo/help" folder of an installed program.
inline const QString HelpCollectionName = QStringLiteral("Presenzo.qhc");
inline const QString HelpDocumentationName = QStringLiteral("Presenzo.qch");
inline const QString UserManualName = QStringLiteral("UserManual-en.pdf");

// The help book's folder for a program in programFolder (both ending with "/").
QString HelpBookFolder(const QString& programFolder);
// The user manual of a program in programFolder.
QString UserManualFile(const QString& programFolder);

// The topic the F1 key opens for a window or a part of one: the nearest topic set on the object or
// one of its parents; 0 when none is set.
void SetHelpTopic(QObject* Object, int Topic);
int HelpTopicFor(const QObject* Object);
