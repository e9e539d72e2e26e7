// Program entry: the application, German translations, the general error
// handler, then the main window until it is closed.

#include "app/main/AppIcon.h"
#include "app/main/FormMain.h"
#include "app/main/Skin.h"
#include "app/ui/Dialogs.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>

#include <exception>
#include <string>
#include <vector>

namespace {

// Unexpected errors of any handler end up here and are shown in a dialog.
class DorvaneApplication final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            ShowUnexpected(QString::fromUtf8(error.what()));
        } catch (...) {
            ShowUnexpected(QStringLiteral("Unbekannter Fehler"));
        }
        return false;
    }

private:
    static void ShowUnexpected(const QString& message)
    {
        dorvane::ui::ShowMessage(nullptr, QMessageBox::Critical,
                                 QStringLiteral("Ein unerwarteter Fehler ist aufgetreten:\n\n") + message);
    }
};

} // namespace

int main(int argc, char* argv[])
{
    DorvaneApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dorvane"));
    QApplication::setOrganizationName(QStringLiteral("Velbrook"));
    QApplication::setApplicationDisplayName(QStringLiteral("Dorvane"));
    QApplication::setDesktopFileName(QStringLiteral("dorvane"));
    QApplication::setWindowIcon(dorvane::ui::ApplicationIcon());

    QTranslator qtTranslations;
    if (qtTranslations.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslations);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    dorvane::ui::ApplySkin(app);
    // The arguments as bytes: file names need not be valid UTF-8.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    dorvane::ui::TFormMain window(arguments);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();
    return QApplication::exec();
}
