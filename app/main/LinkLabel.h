#pragma once
// A bold text link: underlined while the mouse is over it, clicked() on a
// left click. Used for "Einstellungen", "Hilfe", "Info" and the version label.

#include <QLabel>

namespace dorvane::ui {

class TLinkLabel final : public QLabel {
    Q_OBJECT
public:
    TLinkLabel(const QString& objectName, const QString& text, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void SetUnderlined(bool underlined);
};

} // namespace dorvane::ui
