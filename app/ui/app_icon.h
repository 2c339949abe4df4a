#pragma once
// The program's icon, drawn at the sizes desktops ask for: a sheet of drawing paper with a
// compass-drawn arc and lines of text in the program's accent colour.
#include <QIcon>

namespace vx::ui {

QIcon AppIcon();

}  // namespace vx::ui
