/*
 * Filters key presses of a number field and judges clipboard text for pasting. eventFilter returns
 * true to swallow a key and false to let the field handle it. For Ctrl+V it asks
 * ClipboardTextIsNumber, which accepts either a 32-bit whole number from
 * ClipboardTextIsWholeNumber or a decimal from ReadDecimal.
 */
#include "app/ui/DigitsOnlyKeyFilter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>

#include <limits>

namespace dorvane::ui {

void DigitsOnlyKeyFilter::InstallOn(QObject* field)
{
    // The field becomes the filter's parent, so the filter is deleted together with the field.
    field->installEventFilter(new DigitsOnlyKeyFilter(field));
}

bool DigitsOnlyKeyFilter::ClipboardTextIsWholeNumber(const QString& text)
{
    bool ok = false;
    if (text.startsWith(QLatin1Char('$'))) {
        // "$" starts a hexadecimal number: "$FF" gives 255 and passes, while "$100000000" is above
        // 0xFFFFFFFF and fails; an explicit sign after "$" is refused.
        const qulonglong value = text.mid(1).toULongLong(&ok, 16);
        return ok && !text.mid(1).startsWith(QLatin1Char('-')) && !text.mid(1).startsWith(QLatin1Char('+')) &&
               value <= std::numeric_limits<quint32>::max();
    }
    const qlonglong value = text.toLongLong(&ok, 10);
    // Text with surrounding spaces is refused even where the conversion accepts it: " 12" fails,
    // "-2147483648" passes, "2147483648" is out of range.
    return ok && !text.trimmed().isEmpty() && text == text.trimmed() && value >= std::numeric_limits<qint32>::min() &&
           value <= std::numeric_limits<qint32>::max();
}

std::optional<double> DigitsOnlyKeyFilter::ReadDecimal(const QString& text)
{
    // Only surrounding whitespace is dropped; every other character must be a digit or a
    // separator.
    const QString trimmed = text.trimmed();
    int separators = 0;
    int digits = 0;
    for (const QChar c : trimmed) {
        if (c == QLatin1Char(',') || c == QLatin1Char('.'))
            ++separators;
        else if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
        else
            return std::nullopt;
    }
    // For example, "1,5" has one separator and two digits and reads as 1.5; "," alone has no digit
    // and "1.2.3" has two separators.
    if (digits == 0 || separators > 1)
        return std::nullopt;
    QString plain = trimmed;
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    // The C locale makes "." the decimal point whatever the user's locale is.
    const double value = QLocale::c().toDouble(plain, &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

bool DigitsOnlyKeyFilter::ClipboardTextIsNumber(const QString& text)
{
    // ReadDecimal trims, so the extra comparison refuses a decimal with surrounding spaces.
    return ClipboardTextIsWholeNumber(text) || (text == text.trimmed() && ReadDecimal(text).has_value());
}

bool DigitsOnlyKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses are filtered; every other event goes on to the base class.
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers().testFlag(Qt::ControlModifier)) {
        switch (key->key()) {
        case Qt::Key_V: {
            const QString text = QGuiApplication::clipboard()->text();
            // The paste is swallowed unless the clipboard is empty or holds a number.
            return !(text.isEmpty() || ClipboardTextIsNumber(text));
        }
        case Qt::Key_A:
        case Qt::Key_C:
        case Qt::Key_X:
        case Qt::Key_Z:
        case Qt::Key_Y:
            return false; // select all, copy, cut, undo, redo
        default:
            // Any other Ctrl combination is swallowed.
            return true;
        }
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
    // Separators are judged by the typed text, so "," and "." pass as they are and the field's
    // reader decides about them.
    if (key->text() == QStringLiteral(",") || key->text() == QStringLiteral("."))
        return false;
    // Keys that produce no character (arrows, Home, End, Tab) keep working.
    return !key->text().isEmpty() && key->text().at(0).isPrint();
}

} // namespace dorvane::ui
