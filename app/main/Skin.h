#pragma once
// The look of the window: drawn by code and a style sheet, no image files.

class QApplication;

namespace dorvane::ui {

void ApplySkin(QApplication& app);

} // namespace dorvane::ui
