#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TDM;
class TForm1;
class TReportBinding;
namespace reportengine::designer {
class DesignDocument;
}

// Every window of the program, made as its command makes it, over the settings and the data folder
// the main window finds. The language template and the test of the translations walk them all.
class WindowGallery {
public:
    WindowGallery();
    ~WindowGallery();
    WindowGallery(const WindowGallery&) = delete;
    WindowGallery& operator=(const WindowGallery&) = delete;

    // The windows' names in a fixed order; the main window first.
    QStringList names() const;
    // Makes the named window (not yet shown). The main window is the gallery's own and not handed
    // over: the result is then empty and mainWindow() is the window.
    std::unique_ptr<QWidget> make(const QString& name);
    QWidget* window(const QString& name, std::unique_ptr<QWidget>& holder);

    TForm1& mainWindow() { return *m_main; }
    TDM& dataModule() { return *m_dm; }

private:
    std::unique_ptr<TForm1> m_main;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TReportBinding> m_binding;
    std::unique_ptr<reportengine::designer::DesignDocument> m_document;
    std::vector<std::pair<QString, std::function<std::unique_ptr<QWidget>()>>> m_makers;
};
