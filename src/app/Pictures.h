#pragma once
// The two button pictures, drawn at run time.
#include <QIcon>

namespace tavorin {

// A red check mark, with a grey one for the disabled state.
QIcon CheckMarkIcon();

// A wrench crossed with a screwdriver.
QIcon ToolsIcon();

} // namespace tavorin
