/*
 * Stores and restores a window's bounds and maximized state in the user file under the window's
 * objectName, through the settings reader and writer. Restoring passes the current geometry along
 * with the section, applies only the maximized flag when it is set, and otherwise applies size and
 * position, then recentres a window that overlaps no screen.
 */
#include "app/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "settings/WindowSettings.h"

namespace {
WindowPlacement placementOf(const QWidget* window) {
    return {window->height(), window->x(), window->y(), window->width(), window->isMaximized()};
}

// Any overlap with a screen's full geometry counts, even a strip a pixel wide.
bool liesOnAnyScreen(const QRect& bounds) {
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->geometry().intersects(bounds)) return true;
    return false;
}

// With no primary screen the window stays where it was. A 1920-wide screen and an 800-wide window
// give x = 560.
void centreOnScreen(QWidget* window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->geometry();
    window->move(area.x() + (area.width() - window->width()) / 2, area.y() + (area.height() - window->height()) / 2);
}
}  // namespace

void RestoreWindowPlacement(QWidget* window, const QString& iniFileName) {
    const WindowPlacement saved = ReadWindowPlacement(iniFileName, window->objectName(), placementOf(window));
    // A maximized window returns here, so the saved size and position are not applied.
    if (saved.Maximized) {
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
        return;
    }
    window->resize(saved.Width, saved.Height);
    window->move(saved.Left, saved.Top);
    // The check uses the position and size the window actually took after resize and move.
    if (!liesOnAnyScreen(QRect(window->pos(), window->size()))) centreOnScreen(window);
}

void SaveWindowPlacement(QWidget* window, const QString& iniFileName) {
    WriteWindowPlacement(iniFileName, window->objectName(), placementOf(window));
}
