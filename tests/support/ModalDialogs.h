#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

// Works a modal window (a dialog shown with exec()) from inside its event loop: while the watcher
// lives, the first modal window with that objectName (any, when empty) is handed to `handle`
// once; the handler must close it.
class ModalWatcher {
public:
    ModalWatcher(QString objectName, std::function<void(QWidget*)> handle)
        : m_name(std::move(objectName)), m_handle(std::move(handle)) {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || (!m_name.isEmpty() && modal->objectName() != m_name)) return;
            m_timer.stop();
            m_fired = true;
            m_handle(modal);
        });
        m_timer.start();
    }
    ~ModalWatcher() { m_timer.stop(); }
    ModalWatcher(const ModalWatcher&) = delete;
    ModalWatcher& operator=(const ModalWatcher&) = delete;

    bool fired() const { return m_fired; }

private:
    QString m_name;
    std::function<void(QWidget*)> m_handle;
    QTimer m_timer;
    bool m_fired = false;
};

// The same for the next modal window of any name, for a window that is sure to open (the watch
// ends only when one does).
inline void whenModalOpens(std::function<void(QWidget*)> handle) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, handle] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        handle(modal);
    });
    timer->start();
}
