#pragma once
// The two button pictures, drawn at run time, and the program's icon.
#include <QIcon>
#include <QImage>
#include <QList>

namespace tavorin {

// A red check mark, with a grey one for the disabled state.
QIcon CheckMarkIcon();

// A wrench crossed with a screwdriver.
QIcon ToolsIcon();

// The program's icon (a tree with a small screen), from the same drawing as the one installed
// for the desktop's menus (AppIcon.cpp). Not on Windows: there every window takes the icon of
// the program file. Its pictures are decoded by AppIconImages, which unlike the icon can run
// on any thread.
QList<QImage> AppIconImages();
QIcon AppIcon(const QList<QImage>& images = AppIconImages());

} // namespace tavorin
