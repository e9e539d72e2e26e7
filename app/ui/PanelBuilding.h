#pragma once
// Small helpers the tool panels share while building pages and running loops.

#include <QString>

namespace dorvane::ui {

// Marks a loop as under way for as long as it lasts, on every way out.
class TRunningScope final {
public:
    explicit TRunningScope(bool& running) : m_running(running) { m_running = true; }
    ~TRunningScope() { m_running = false; }
    TRunningScope(const TRunningScope&) = delete;
    TRunningScope& operator=(const TRunningScope&) = delete;

private:
    bool& m_running;
};

// Gives a new control its object name and hands it back.
template <typename Widget>
Widget* Named(Widget* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

} // namespace dorvane::ui
