/*
 * Paints the five icons of the run lists and lets rows carry a mark and a reason. SetMark stores
 * an icon index in kMarkRole and shows that entry of ImageListMain. SetResult picks the success or
 * failure entry and puts the reason into kReasonRole, every tooltip and a "Hinweis" column. MarkOf
 * and ReasonOf read these roles back.
 */
#include "app/ui/Marks.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace dorvane::ui {

namespace {

QPixmap Canvas()
{
    // A transparent fill, so only the painted shape shows on the 32 by 32 pixmap.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QIcon Tick()
{
    QPixmap pixmap = Canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2e, 0xa0, 0x43));
    // A filled circle inside a 2-pixel margin with no outline; a thick, round-capped polyline
    // draws the tick over it.
    p.drawEllipse(2, 2, 28, 28);
    QPen pen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.drawPolyline(QPolygonF({QPointF(9, 16.5), QPointF(14, 21.5), QPointF(23, 11)}));
    return QIcon(pixmap);
}

QIcon StopSign()
{
    QPixmap pixmap = Canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPolygonF octagon;
    for (int i = 0; i < 8; ++i) {
        // Starting at 22.5° and stepping by 45° puts flat edges at the top, bottom and sides; the
        // vertices lie 14.5 from the centre (16, 16).
        const double angle = (22.5 + 45.0 * i) * M_PI / 180.0;
        octagon << QPointF(16 + 14.5 * std::cos(angle), 16 + 14.5 * std::sin(angle));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xd3, 0x2f, 0x2f));
    p.drawPolygon(octagon);
    p.setBrush(Qt::white);
    // A white bar, 16 by 5, across the middle.
    p.drawRoundedRect(QRectF(8, 13.5, 16, 5), 1.5, 1.5);
    return QIcon(pixmap);
}

QIcon Document(const QColor& colour, bool folder)
{
    QPixmap pixmap = Canvas();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The outline is a darker shade of the fill.
    p.setPen(QPen(colour.darker(130), 1.5));
    p.setBrush(colour);
    if (folder) {
        // A folder is a body with a smaller tab overlapping its top-left edge; otherwise a page
        // whose corner is cut from (20, 3) to (26, 9).
        p.drawRoundedRect(QRectF(3, 9, 26, 19), 2, 2);
        p.drawRoundedRect(QRectF(3, 6, 11, 5), 1.5, 1.5);
    } else {
        QPainterPath path;
        path.moveTo(7, 3);
        path.lineTo(20, 3);
        path.lineTo(26, 9);
        path.lineTo(26, 29);
        path.lineTo(7, 29);
        path.closeSubpath();
        p.drawPath(path);
    }
    return QIcon(pixmap);
}

} // namespace

const QVector<QIcon>& ImageListMain()
{
    // Built once, on the first call. The order must match the index constants, so entry 3 is
    // kMarkSuccess and entry 4 is kMarkFailure.
    static const QVector<QIcon> icons = {Document(QColor(0xe8, 0xee, 0xf6), false),
                                         Document(QColor(0xf5, 0xc8, 0x4c), true),
                                         Document(QColor(0x7b, 0x9c, 0xd1), true), Tick(), StopSign()};
    return icons;
}

void SetMark(QTreeWidgetItem* item, int imageIndex)
{
    item->setData(0, kMarkRole, imageIndex);
    // kMarkNone, or any index outside the list, clears the icon while the index itself is still
    // stored.
    item->setIcon(0, imageIndex >= 0 && imageIndex < ImageListMain().size() ? ImageListMain()[imageIndex] : QIcon());
}

int MarkOf(const QTreeWidgetItem* item)
{
    const QVariant mark = item->data(0, kMarkRole);
    // A row that was never marked reads as kMarkNone.
    return mark.isValid() ? mark.toInt() : kMarkNone;
}

void SetResult(QTreeWidgetItem* item, bool success, const QString& reason)
{
    SetMark(item, success ? kMarkSuccess : kMarkFailure);
    item->setData(0, kReasonRole, reason);
    for (int column = 0; column < item->columnCount(); ++column)
        item->setToolTip(column, reason);
    const QTreeWidget* list = item->treeWidget();
    if (list == nullptr || list->headerItem() == nullptr)
        return;
    const QTreeWidgetItem* header = list->headerItem();
    for (int column = 0; column < header->columnCount(); ++column) {
        // Every column whose header text equals kReasonColumnTitle gets the reason as its text.
        if (header->text(column) == kReasonColumnTitle) {
            item->setText(column, reason);
            item->setToolTip(column, reason);
        }
    }
}

QString ReasonOf(const QTreeWidgetItem* item)
{
    // Empty when no reason was set.
    return item->data(0, kReasonRole).toString();
}

} // namespace dorvane::ui
