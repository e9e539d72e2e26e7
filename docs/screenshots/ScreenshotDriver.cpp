// Takes the README's screenshots: starts the Dorvane window as the program
// does, drives it through its controls the way a user would, and saves the
// window's picture. make-screenshots.sh runs it under Xvfb with a demo home
// folder, so no folder of the machine it runs on shows up.
//   dorvane-screenshot-driver HOME OUTPUT_FOLDER

#include "app/main/AppIcon.h"
#include "app/main/FormMain.h"
#include "app/main/Skin.h"
#include "app/ui/FolderTree.h"
#include "app/ui/ToolPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QFileSystemModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>
#include <QTreeWidget>

#include <cstdio>
#include <string>

using namespace dorvane::ui;

namespace {

// Lets the window paint and the folder trees read their folders.
void Settle(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

template <typename T>
T* Control(const QObject& parent, const char* name)
{
    T* control = parent.findChild<T*>(QString::fromLatin1(name));
    if (control == nullptr) {
        std::fprintf(stderr, "screenshot driver: no control %s\n", name);
        std::exit(1);
    }
    return control;
}

bool Save(QWidget& window, const QString& path)
{
    Settle(400);
    if (!window.grab().save(path, "PNG")) {
        std::fprintf(stderr, "screenshot driver: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("wrote %s\n", qPrintable(path));
    return true;
}

// The duplicate finder over three demo folders, run to its result list with
// the spare copies ticked.
bool ShowDuplicateResults(TFormMain& window, const std::string& home)
{
    window.ToolButton(Tool::Duplicates)->click();
    TToolPanel* panel = window.Panel(Tool::Duplicates);
    auto* tree = Control<TFolderTree>(*panel, "JamShellTreeDuplicates");
    for (const char* folder : {"Bilder", "Dokumente", "Downloads"})
        tree->SetChecked(home + folder, true);
    Settle(300);
    panel->NextButton()->click();
    // The demo files are small: no minimum size.
    Control<QCheckBox>(*panel, "FlatCheckBoxDuplicatesFilesize")->setChecked(false);
    panel->NextButton()->click(); // runs the search to its end
    auto* results = Control<QTreeWidget>(*panel, "ElTreeDuplicatesExecuting");
    if (results->topLevelItemCount() == 0) {
        std::fprintf(stderr, "screenshot driver: the duplicate search found nothing\n");
        return false;
    }
    for (int group = 0; group < results->topLevelItemCount(); ++group) {
        QTreeWidgetItem* item = results->topLevelItem(group);
        item->setExpanded(true);
        for (int file = 1; file < item->childCount(); ++file)
            item->child(file)->setCheckState(0, Qt::Checked);
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: dorvane-screenshot-driver HOME OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string home = std::string(argv[1]) + (std::string(argv[1]).ends_with('/') ? "" : "/");
    const QString output = QString::fromLocal8Bit(argv[2]) + QStringLiteral("/");

    // The same set-up as the program's own main().
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dorvane"));
    QApplication::setOrganizationName(QStringLiteral("Velbrook"));
    QApplication::setApplicationDisplayName(QStringLiteral("Dorvane"));
    QApplication::setDesktopFileName(QStringLiteral("dorvane"));
    QApplication::setWindowIcon(ApplicationIcon());
    QTranslator qtTranslations;
    if (qtTranslations.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslations);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ApplySkin(app);

    TFormMain window;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    // The folder trees open at the home folder inside the whole file system;
    // the pictures show the demo home alone, not the folders of the machine
    // they are taken on.
    for (TFolderTree* tree : window.findChildren<TFolderTree*>())
        tree->SetRootFolder(QString::fromStdString(home));
    window.show();
    Settle(1000);
    // The start page with the picture folders opened.
    if (auto* search = window.findChild<TFolderTree*>(QStringLiteral("JamShellTreeSearch")))
        if (auto* model = qobject_cast<QFileSystemModel*>(search->model()))
            for (const char* folder : {"Bilder", "Bilder/Urlaub 2026"})
                search->expand(model->index(QString::fromStdString(home + folder)));
    Settle(800);

    bool ok = Save(window, output + QStringLiteral("main-window.png"));
    ok = ok && ShowDuplicateResults(window, home) && Save(window, output + QStringLiteral("duplicates.png"));
    window.close();
    return ok ? 0 : 1;
}
