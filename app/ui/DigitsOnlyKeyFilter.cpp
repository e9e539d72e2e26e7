#include "app/ui/DigitsOnlyKeyFilter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

#include <limits>

namespace dorvane::ui {

void DigitsOnlyKeyFilter::InstallOn(QObject* field)
{
    field->installEventFilter(new DigitsOnlyKeyFilter(field));
}

bool DigitsOnlyKeyFilter::ClipboardTextIsWholeNumber(const QString& text)
{
    bool ok = false;
    if (text.startsWith(QLatin1Char('$'))) {
        const qulonglong value = text.mid(1).toULongLong(&ok, 16);
        return ok && !text.mid(1).startsWith(QLatin1Char('-')) && !text.mid(1).startsWith(QLatin1Char('+')) &&
               value <= std::numeric_limits<quint32>::max();
    }
    const qlonglong value = text.toLongLong(&ok, 10);
    return ok && !text.trimmed().isEmpty() && text == text.trimmed() &&
           value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max();
}

bool DigitsOnlyKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers().testFlag(Qt::ControlModifier)) {
        if (key->key() == Qt::Key_V) {
            const QString text = QGuiApplication::clipboard()->text();
            return !(text.isEmpty() || ClipboardTextIsWholeNumber(text));
        }
        return true;
    }
    switch (key->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Delete:
        return false;
    default:
        break;
    }
    if (key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9)
        return false;
    // Keys that produce no character (arrows, Home, End, Tab) keep working.
    return !key->text().isEmpty() && key->text().at(0).isPrint();
}

} // namespace dorvane::ui
