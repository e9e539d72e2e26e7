#pragma once
// Key filter of the size fields: lets through digits, Backspace, Enter and
// Delete; keys that type no character (arrows, Home, End, Tab) keep working.
// With Ctrl held only Ctrl+V passes, and only when the clipboard holds no text
// or text that reads as a 32-bit whole number (optional sign and decimal
// digits, or "$" and hexadecimal digits).

#include <QObject>

namespace dorvane::ui {

class DigitsOnlyKeyFilter final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Installs a filter owned by the field.
    static void InstallOn(QObject* field);
    static bool ClipboardTextIsWholeNumber(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace dorvane::ui
