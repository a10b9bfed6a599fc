#pragma once
// The program's icon, drawn rather than shipped, so the window, the desktop entry and the
// document type all show the same picture.
#include <QIcon>
#include <QPixmap>

QPixmap tessanoIconPixmap(int size);
QIcon tessanoIcon();
