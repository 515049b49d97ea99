#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "util/Help.h"

class HelpBook;
class HelpWindow;

// The program's help service: one help window over the help book, made when first asked for.
class HelpWindowService : public HelpService {
public:
    HelpWindowService(QString programFolder, QString workFolder);
    ~HelpWindowService() override;

    void showTopic(int topic) override;
    void showSearch(const QString& query) override;

    HelpWindow& window();
    HelpBook& book();

private:
    QString m_programFolder;
    QString m_workFolder;
    std::unique_ptr<HelpBook> m_book;
    std::unique_ptr<HelpWindow> m_window;
};

// F1 anywhere in the program opens the topic of the window, or part of one, that has the focus;
// where none is set, the first page of the help book.
class HelpKeyFilter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Makes the help window the program's help service and F1 its key. The help book is read from its
// folder beside the program in programFolder; its working copy and search index live in the user's
// cache folder.
void installHelp(const QString& programFolder);
