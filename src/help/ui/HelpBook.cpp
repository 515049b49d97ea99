/*
 * Opens the help collection through a QHelpEngine after copying the collection and documentation
 * files into a folder the user can write to. The constructor copies the files, creates the engine
 * on the copy, sets up its data, clears the active filter and marks the book open when any
 * documentation is registered. A failure at any step leaves the book closed with m_error set. The
 * page lookups then return empty results.
 */
#include "help/ui/HelpBook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEngine>
#include <QHelpFilterEngine>
#include <QHelpLink>

#include "help/HelpFiles.h"

namespace {
// A fresh copy whenever the built file differs from the working one.
bool refresh(const QString& source, const QString& target) {
    const QFileInfo built(source), copy(target);
    // The copy is skipped when it exists, has the same size and is no older: a built file of the
    // same size but newer is copied again.
    if (copy.exists() && copy.size() == built.size() && copy.lastModified() >= built.lastModified()) return true;
    // Copying to a ".part" file and then renaming means an interrupted copy never sits under the
    // real name. The leftover is removed first because QFile::copy does not overwrite.
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    if (!QFile::copy(source, partial)) return false;
    // QFile::rename fails when the target exists, so the old copy has to go first.
    QFile::remove(target);
    return QFile::rename(partial, target);
}
}  // namespace

HelpBook::HelpBook(const QString& programFolder, const QString& workFolder) {
    if (!copyIntoWorkFolder(programFolder, workFolder)) return;
    m_engine = std::make_unique<QHelpEngine>(QDir(workFolder).filePath(HelpCollectionName));
    m_engine->setUsesFilterEngine(true);
    if (!m_engine->setupData()) {
        m_error = m_engine->error();
        return;
    }
    m_engine->filterEngine()->setActiveFilter(QString());
    // The book counts as open only with at least one registered documentation; homeUrl relies on
    // this when it takes the first namespace.
    m_open = !m_engine->registeredDocumentations().isEmpty();
    if (!m_open) m_error = QStringLiteral("The help collection holds no documentation.");
}

HelpBook::~HelpBook() = default;

bool HelpBook::copyIntoWorkFolder(const QString& programFolder, const QString& workFolder) {
    const QDir program(programFolder);
    // Only the collection is checked here; a missing documentation file shows up as a failed copy.
    if (!QFileInfo::exists(program.filePath(HelpCollectionName))) {
        m_error = QStringLiteral("The help book %1 is missing.").arg(program.filePath(HelpCollectionName));
        return false;
    }
    QDir().mkpath(workFolder);
    for (const QString& name : {HelpCollectionName, HelpDocumentationName})
        if (!refresh(program.filePath(name), QDir(workFolder).filePath(name))) {
            m_error = QStringLiteral("Could not copy the help book to %1.").arg(workFolder);
            return false;
        }
    return true;
}

QUrl HelpBook::topicUrl(int topic) const {
    if (!m_open) return {};
    // When several pages are filed under the identifier, the first one is used.
    const QList<QHelpLink> links = m_engine->documentsForIdentifier(TopicIdentifier(topic));
    return links.isEmpty() ? QUrl() : links.first().url;
}

QUrl HelpBook::homeUrl() const {
    if (!m_open) return {};
    const QStringList namespaces = m_engine->registeredDocumentations();
    // The home page is doc/index.html in the first registered namespace.
    return QUrl(QStringLiteral("qthelp://%1/doc/index.html").arg(namespaces.first()));
}

QByteArray HelpBook::pageData(const QUrl& url) const { return m_open ? m_engine->fileData(url) : QByteArray(); }
