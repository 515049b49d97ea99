#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

// The layering rules, read off the sources:
// - logic folders (and the logic part of a folder with windows, everything outside its ui/
//   sub-folder) include no Qt Widgets header;
// - only src/platform tests Q_OS_ macros;
// - only the prompts implementation opens a standard dialog (the report engine, which depends on
//   Qt alone, has its own replaceable hook for the same).
namespace {
const QString kSourceDir = QStringLiteral(PRESENZO_SOURCE_DIR "/src");

const QStringList kLogicFolders = {"platform", "util",    "settings",    "data",   "security",
                                   "messages", "reports", "datamanager", "updates"};

struct SourceFile {
    QString path;  // relative to src/
    QString text;
};

QList<SourceFile> sourcesUnder(const QString& folder) {
    QList<SourceFile> files;
    const QString root = kSourceDir + "/" + folder;
    if (!QDir(root).exists()) return files;
    QDirIterator it(root, {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) continue;
        files.append({QDir(kSourceDir).relativeFilePath(path), QString::fromUtf8(file.readAll())});
    }
    return files;
}

QSet<QString> widgetHeaderNames() {
    QSet<QString> names;
    const QDir dir(QStringLiteral(QT_WIDGETS_HEADER_DIR));
    for (const QString& name : dir.entryList(QDir::Files)) names.insert(name);
    return names;
}

QStringList includedHeaders(const QString& text) {
    static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])"),
                                            QRegularExpression::MultilineOption);
    QStringList headers;
    for (auto match = include.globalMatch(text); match.hasNext();) headers.append(match.next().captured(1));
    return headers;
}

bool isWindowFile(const QString& relativePath) { return relativePath.contains(QStringLiteral("/ui/")); }
}  // namespace

TEST(ArchitectureTest, TheWidgetHeaderListIsKnown) {
    const QSet<QString> names = widgetHeaderNames();
    EXPECT_TRUE(names.contains("QWidget"));
    EXPECT_TRUE(names.contains("QMessageBox"));
    EXPECT_FALSE(names.contains("QString"));
}

TEST(ArchitectureTest, LogicFoldersIncludeNoWidgetHeader) {
    const QSet<QString> widgetHeaders = widgetHeaderNames();
    QStringList offences;
    for (const QString& folder : kLogicFolders)
        for (const SourceFile& file : sourcesUnder(folder)) {
            if (isWindowFile(file.path)) continue;
            for (QString header : includedHeaders(file.text)) {
                if (header.startsWith(QStringLiteral("QtWidgets/"))) header = header.mid(10);
                if (widgetHeaders.contains(header) || header.startsWith(QStringLiteral("widgets/")))
                    offences << file.path + " includes " + header;
            }
        }
    EXPECT_TRUE(offences.isEmpty()) << offences.join('\n').toStdString();
}

TEST(ArchitectureTest, OnlyThePlatformFolderTestsTheOperatingSystem) {
    static const QRegularExpression osMacro(QStringLiteral(R"(\bQ_OS_[A-Z0-9_]+)"));
    QStringList offences;
    for (const SourceFile& file : sourcesUnder(QString())) {
        if (file.path.startsWith(QStringLiteral("platform/"))) continue;
        if (osMacro.match(file.text).hasMatch()) offences << file.path;
    }
    EXPECT_TRUE(offences.isEmpty()) << offences.join('\n').toStdString();
}

TEST(ArchitectureTest, OnlyThePromptsImplementationOpensStandardDialogs) {
    static const QRegularExpression dialog(
        QStringLiteral(R"(\b(QMessageBox|QFileDialog|QFontDialog|QInputDialog|QColorDialog)\s*(::|\w+\s*[\(\{;]))"));
    const QSet<QString> allowed = {QStringLiteral("widgets/WidgetPrompts.cpp"),
                                   QStringLiteral("reportengine/DefaultReportUi.cpp")};
    QStringList offences;
    for (const SourceFile& file : sourcesUnder(QString())) {
        if (allowed.contains(file.path)) continue;
        if (dialog.match(file.text).hasMatch()) offences << file.path;
    }
    EXPECT_TRUE(offences.isEmpty()) << offences.join('\n').toStdString();
}

TEST(ArchitectureTest, LowerFoldersNeverIncludeUpperOnes) {
    // Each folder may include the ones before it in this list, never the ones after.
    const QStringList order = {"platform", "util",    "settings",    "reportengine", "data", "widgets", "security",
                               "messages", "reports", "datamanager", "updates",      "help", "board",   "app"};
    QStringList offences;
    for (int i = 0; i < order.size(); ++i)
        for (const SourceFile& file : sourcesUnder(order[i]))
            for (const QString& header : includedHeaders(file.text)) {
                const int slash = header.indexOf('/');
                if (slash < 0) continue;
                const int target = order.indexOf(header.left(slash));
                if (target > i) offences << file.path + " includes " + header;
            }
    EXPECT_TRUE(offences.isEmpty()) << offences.join('\n').toStdString();
}

// Every statement of the program goes through the store (dialect, write transactions, lock waits);
// Qt SQL may open the connection but never run a statement or a model of its own. (The report
// engine stands apart from the program and is bound to it through the store.)
TEST(ArchitectureTest, NoQtSqlModelOrQueryRunsStatements) {
    static const QRegularExpression qtSql(
        QStringLiteral(R"(\b(QSqlQuery|QSqlQueryModel|QSqlTableModel|QSqlRelationalTableModel)\b)"));
    QStringList offences;
    for (const SourceFile& file : sourcesUnder(QString()))
        if (!file.path.startsWith(QStringLiteral("reportengine/")) && qtSql.match(file.text).hasMatch())
            offences << file.path;
    EXPECT_TRUE(offences.isEmpty()) << offences.join('\n').toStdString();
}
