/*
 * Maps an icon name to an SVG file under the Qt resource prefix ":/icons/" and turns it into
 * either a QIcon or a pixmap of a fixed size. Both builders get the path from iconPath and check
 * that the file exists first, so an empty or unknown name gives a null result instead of a broken
 * image. presenzoIconNames returns a fixed list of names.
 */
#include "widgets/Icons.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// The name is put into the path as given, so "pin" gives ":/icons/pin.svg".
QString iconPath(const QString& name) { return QStringLiteral(":/icons/%1.svg").arg(name); }

}  // namespace

QStringList presenzoIconNames() {
    return {"save-html",   "preview",      "print",       "employees", "resources",
            "refresh",     "help",         "login",       "logout",    "change-password",
            "options",     "data-manager", "reports",     "messages",  "send-message",
            "find",        "pin",          "logo",        "drop-down", "print-setup",
            "email",       "new-report",   "edit-report", "report",    "folder",
            "folder-open", "exit"};
}

QIcon presenzoIcon(const QString& name) {
    const QString path = iconPath(name);
    if (name.isEmpty() || !QFile::exists(path)) return QIcon();
    return QIcon(path);
}

QPixmap presenzoPixmap(const QString& name, QSize size) {
    if (name.isEmpty() || size.isEmpty()) return QPixmap();
    if (!QFile::exists(iconPath(name))) return QPixmap();
    // The renderer is only built after the existence check, and an unreadable SVG still gives a
    // null pixmap through isValid.
    QSvgRenderer renderer(iconPath(name));
    if (!renderer.isValid()) return QPixmap();

    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The SVG's own size is scaled to fit inside the requested size with its proportions kept; a
    // default size of 32x16 asked for at 64x64 draws at 64x32.
    const QSize drawn = renderer.defaultSize().scaled(size, Qt::KeepAspectRatio);
    // The leftover space is split evenly on both sides: in that example the origin is (0, 16),
    // which centres the picture vertically.
    const QPoint origin((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2);
    renderer.render(&painter, QRectF(origin, drawn));
    return pixmap;
}
