#pragma once
// Key filter of the size fields: lets through digits, one decimal separator
// ("," or "."), Backspace, Enter and Delete; keys that type no character
// (arrows, Home, End, Tab) keep working. A decimal separator is typed as it
// is: the field's reader understands it or refuses it with a message, it is
// never dropped (which would turn "1,5" into "15"). With Ctrl held the usual
// editing keys work (Ctrl+A, C, X, Z, Y); Ctrl+V passes when the clipboard
// holds no text or a number (ClipboardTextIsNumber).

#include <QObject>

#include <optional>

namespace dorvane::ui {

class DigitsOnlyKeyFilter final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Installs a filter owned by the field.
    static void InstallOn(QObject* field);
    // A 32-bit whole number: optional sign and decimal digits, or "$" and
    // hexadecimal digits.
    static bool ClipboardTextIsWholeNumber(const QString& text);
    // A whole number as above, or digits with one "," or "." between them.
    static bool ClipboardTextIsNumber(const QString& text);
    // The text of a size field as a number: digits with at most one decimal
    // separator, "," or "."; nothing else (empty text, signs, letters).
    static std::optional<double> ReadDecimal(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace dorvane::ui
