/*
 * Makes a QLabel act as a bold link: entering the label underlines it, leaving removes the
 * underline, and a left-button release over the label emits clicked().
 */
#include "app/main/LinkLabel.h"

#include <QMouseEvent>

namespace dorvane::ui {

TLinkLabel::TLinkLabel(const QString& objectName, const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setObjectName(objectName);
    setCursor(Qt::PointingHandCursor);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
}

void TLinkLabel::enterEvent(QEnterEvent* event)
{
    SetUnderlined(true);
    QLabel::enterEvent(event);
}

void TLinkLabel::leaveEvent(QEvent* event)
{
    SetUnderlined(false);
    QLabel::leaveEvent(event);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the label's rectangle, after the press was dragged off it, emits nothing,
    // so moving away cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

void TLinkLabel::SetUnderlined(bool underlined)
{
    QFont f = font();
    f.setUnderline(underlined);
    setFont(f);
}

} // namespace dorvane::ui
