#pragma once
// The program's icon, drawn at the sizes of the icon theme and compiled into
// the program, so the window and the task bar show it also when the program
// runs from its build tree.

#include <QIcon>

namespace dorvane::ui {

QIcon ApplicationIcon();

} // namespace dorvane::ui
