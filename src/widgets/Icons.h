#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

// The program's own pictures, drawn as SVG and built into the program under ":/icons/".
// An unknown name gives a null icon or pixmap.
QIcon presenzoIcon(const QString& name);

// The picture drawn at exactly that size, its proportions kept and centred, on a clear background.
QPixmap presenzoPixmap(const QString& name, QSize size);

// Every picture name the program ships ("save-html", "pin", "logo", ...).
QStringList presenzoIconNames();
