#pragma once
// The two button pictures, drawn at run time, and the program's icon.
#include <QIcon>

namespace tavorin {

// A red check mark, with a grey one for the disabled state.
QIcon CheckMarkIcon();

// A wrench crossed with a screwdriver.
QIcon ToolsIcon();

// The program's icon (a tree with a small screen), from the same drawing as the one installed
// for the desktop's menus (AppIcon.cpp). Not on Windows: there every window takes the icon of
// the program file.
QIcon AppIcon();

} // namespace tavorin
