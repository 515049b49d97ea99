#pragma once

#include <QCursor>
#include <QGuiApplication>

// Shows the busy pointer while it lives; the normal pointer returns however the scope is left.
class TBusyCursor {
public:
    TBusyCursor() : m_active(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (m_active) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~TBusyCursor() {
        if (m_active) QGuiApplication::restoreOverrideCursor();
    }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
    bool m_active;
};
