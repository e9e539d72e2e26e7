// Runs the Search tool's page offscreen over a generated tree of 100,000
// files in 2,500 folders, every file a match, and reports how long the run
// took next to the engine alone, and the longest time the window went
// without handling its events (a 5 ms timer measures the gaps).
//
//   search_panel_bench

#include "app/ui/Dialogs.h"
#include "app/ui/FolderTree.h"
#include "search/engine/SearchFolder.h"
#include "search/panel/SearchPanel.h"
#include "search/panel/SearchResultModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QTreeView>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace {

std::string BuildTree(int folders, int filesEach)
{
    std::string root = (std::filesystem::temp_directory_path() / "dorvane-search-panel-bench-XXXXXX").string();
    if (::mkdtemp(root.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    root += "/";
    for (int f = 0; f < folders; ++f) {
        const std::string folder = root + "folder" + std::to_string(f / 50) + "/sub" + std::to_string(f) + "/";
        std::filesystem::create_directories(folder);
        for (int i = 0; i < filesEach; ++i) {
            const std::string name = folder + "picture_" + std::to_string(f) + "_" + std::to_string(i) + ".jpg";
            ::close(::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        }
    }
    return root;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string root = BuildTree(2500, 40);

    QElapsedTimer clock;
    clock.start();
    std::size_t engineCount = 0;
    dorvane::SearchSink sink;
    sink.fileFound = [&](const std::string&) { ++engineCount; };
    dorvane::SearchTreeSelection({root + "*"}, dorvane::SearchCriteria{}, sink, {});
    const double engineSeconds = clock.nsecsElapsed() / 1e9;

    bool cancel = false;
    dorvane::ui::TSearchPanel panel(cancel);
    panel.resize(560, 520);
    panel.show();
    panel.JamShellTreeSearch->SetChecked(root.substr(0, root.size() - 1), true);
    panel.NextButton()->click();

    qint64 longestGapNs = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGapNs = std::max(longestGapNs, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });
    ticker.start();
    sinceTick.start();
    clock.restart();
    panel.NextButton()->click(); // runs the whole search inside the click
    const double panelSeconds = clock.nsecsElapsed() / 1e9;
    ticker.stop();

    std::printf("files found: engine %zu, list %d\n", engineCount, panel.ResultModel()->rowCount());
    std::printf("engine alone: %.3f s, search page: %.3f s\n", engineSeconds, panelSeconds);
    std::printf("longest time without event handling during the run: %.1f ms\n", longestGapNs / 1e6);

    // Deleting every other line of the first 20,000: many small removals
    // from a long list, each followed by event handling.
    QItemSelection every;
    for (int row = 0; row < 20000; row += 2)
        every.select(panel.ResultModel()->index(row), panel.ResultModel()->index(row));
    panel.ElListBoxSearchFiles->selectionModel()->select(every, QItemSelectionModel::ClearAndSelect);
    dorvane::ui::TestHooks().active = true;
    dorvane::ui::TestHooks().answers = {QMessageBox::Yes};
    longestGapNs = 0;
    ticker.start();
    sinceTick.start();
    clock.restart();
    panel.Lschen1->trigger();
    const double deleteSeconds = clock.nsecsElapsed() / 1e9;
    ticker.stop();
    std::printf("deleting 10,000 of %d lines: %.3f s, longest time without event handling %.1f ms, %d lines left\n",
                100000, deleteSeconds, longestGapNs / 1e6, panel.ResultModel()->rowCount());

    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return 0;
}
