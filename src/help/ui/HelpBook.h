#pragma once

#include <QString>
#include <QUrl>
#include <memory>

class QHelpEngine;

// The program's help book: the collection built with the program, opened from a working copy in a
// folder the user may write to (the search index is kept beside it).
class HelpBook {
public:
    // programFolder holds the built collection; workFolder receives the copy.
    HelpBook(const QString& programFolder, const QString& workFolder);
    ~HelpBook();

    bool isOpen() const { return m_open; }
    // Why the book could not be opened.
    const QString& error() const { return m_error; }
    QHelpEngine* engine() const { return m_engine.get(); }

    // The page of a topic number; empty when the book files no page under it.
    QUrl topicUrl(int topic) const;
    // The first page of the book.
    QUrl homeUrl() const;
    QByteArray pageData(const QUrl& url) const;

private:
    bool copyIntoWorkFolder(const QString& programFolder, const QString& workFolder);

    std::unique_ptr<QHelpEngine> m_engine;
    bool m_open = false;
    QString m_error;
};
