#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <cstring>

// The layering rules, read off the sources:
// - logic folders (and the logic part of a folder with windows, everything outside its ui/
//   sub-folder) include no Qt Widgets or Qt Print Support header, and their targets link neither;
// - the report engine includes nothing of the program outside its own folder;
// - only src/platform tests Q_OS_ macros;
// - only the prompts implementation opens a standard dialog (the report engine, which depends on
//   Qt alone, has its own replaceable hook for the same).
namespace {
const QString kSourceDir = QStringLiteral(PRESENZO_SOURCE_DIR "/src");

const QStringList kLogicFolders = {"platform", "util",    "settings",    "reportengine", "data", "security",
                                   "messages", "reports", "datamanager", "updates",      "board"};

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

QSet<QString> headerNamesIn(const QString& folder) {
    QSet<QString> names;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) names.insert(name);
    return names;
}

QSet<QString> widgetHeaderNames() { return headerNamesIn(QStringLiteral(QT_WIDGETS_HEADER_DIR)); }

// Qt Print Support is built on Qt Widgets (its dialogs), so linking it links Widgets.
QSet<QString> printSupportHeaderNames() { return headerNamesIn(QStringLiteral(QT_PRINTSUPPORT_HEADER_DIR)); }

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
    const QSet<QString> printing = printSupportHeaderNames();
    EXPECT_TRUE(printing.contains("QPrinter"));
    EXPECT_FALSE(printing.contains("QPainter"));
}

TEST(ArchitectureTest, LogicFoldersIncludeNoWidgetHeader) {
    const QSet<QString> windowHeaders = widgetHeaderNames() + printSupportHeaderNames();
    QStringList offences;
    for (const QString& folder : kLogicFolders)
        for (const SourceFile& file : sourcesUnder(folder)) {
            if (isWindowFile(file.path)) continue;
            for (QString header : includedHeaders(file.text)) {
                for (const char* module : {"QtWidgets/", "QtPrintSupport/"})
                    if (header.startsWith(QLatin1String(module))) header = header.mid(qsizetype(strlen(module)));
                if (windowHeaders.contains(header) || header.startsWith(QStringLiteral("widgets/")) ||
                    header.contains(QStringLiteral("/ui/")))
                    offences << file.path + " includes " + header;
            }
        }
    EXPECT_TRUE(offences.isEmpty()) << offences.join('\n').toStdString();
}

// The libraries each logic target links, itself and through the others (read from the build).
TEST(ArchitectureTest, LogicTargetsLinkNoWidgets) {
    const QStringList targets = QStringLiteral(LOGIC_TARGET_LINKS).split('|', Qt::SkipEmptyParts);
    ASSERT_GE(targets.size(), kLogicFolders.size());
    QStringList offences;
    for (const QString& target : targets) {
        const QString name = target.section('=', 0, 0);
        const QStringList links = target.section('=', 1).split(',', Qt::SkipEmptyParts);
        for (const QString& link : links)
            if (link == QLatin1String("Qt6::Widgets") || link == QLatin1String("Qt6::PrintSupport") ||
                link == QLatin1String("presenzo_widgets") || link.endsWith(QLatin1String("_ui")))
                offences << name + " links " + link;
    }
    EXPECT_TRUE(offences.isEmpty()) << offences.join('\n').toStdString();
}

// The engine stands apart from the program: it may include Qt and its own files, nothing else of src/.
TEST(ArchitectureTest, TheReportEngineIncludesOnlyItsOwnFolder) {
    const QStringList programFolders = QDir(kSourceDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_TRUE(programFolders.contains("reportengine"));
    ASSERT_TRUE(programFolders.contains("data"));
    QStringList offences;
    for (const SourceFile& file : sourcesUnder(QStringLiteral("reportengine")))
        for (const QString& header : includedHeaders(file.text)) {
            const QString folder = header.section('/', 0, 0);
            if (header.contains('/') && folder != QLatin1String("reportengine") && programFolders.contains(folder))
                offences << file.path + " includes " + header;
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
                                   QStringLiteral("reportengine/ui/DefaultReportUi.cpp")};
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
// Qt SQL may open the connection but never run a statement or a model of its own; the report engine
// reads the program's data through the store's data sources.
TEST(ArchitectureTest, NoQtSqlModelOrQueryRunsStatements) {
    static const QRegularExpression qtSql(
        QStringLiteral(R"(\b(QSqlQuery|QSqlQueryModel|QSqlTableModel|QSqlRelationalTableModel)\b)"));
    QStringList offences;
    for (const SourceFile& file : sourcesUnder(QString()))
        if (qtSql.match(file.text).hasMatch()) offences << file.path;
    EXPECT_TRUE(offences.isEmpty()) << offences.join('\n').toStdString();
}
