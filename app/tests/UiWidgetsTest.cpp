// The shared widgets of the tool panels: the folder tree's selection entries,
// the selection list commands and the digits-only key filter.

#include "app/testing/PanelTestMain.h"
#include "app/ui/DigitsOnlyKeyFilter.h"
#include "app/ui/FolderTree.h"
#include "app/ui/Marks.h"
#include "app/ui/SelectionList.h"
#include "app/ui/ToolPanel.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardPaths>
#include <QtTest>

#include <functional>
#include <memory>
#include <stdexcept>
#include <unistd.h>

using namespace dorvane::ui;
using dorvane::testing::TempDir;

namespace {

// The smallest tool the frame can run: page 1, a run page, and a loop over
// a number of steps that pumps after each, as every tool's loop does.
class TStepTool final : public TToolPanel {
public:
    explicit TStepTool(bool& cancel) : TToolPanel(QStringLiteral("StepTool"), QStringLiteral("Schritte"), cancel)
    {
        first = AddPage(QStringLiteral("Page1"));
        runPage = AddPage(QStringLiteral("RunPage"));
        CreateWizardButtons(QStringLiteral("StepBack"), QStringLiteral("StepNext"));
        connect(NextButton(), &QPushButton::clicked, this, [this] {
            if (CurrentPage() == first)
                Run();
            else
                ShowFirstPage(first);
        });
        connect(BackButton(), &QPushButton::clicked, this, [this] { RequestCancel(); });
        ShowFirstPage(first);
    }
    void Activate() override { ShowFirstPage(first); }

    void Run()
    {
        const TRunScope running(*this);
        BeginRun(runPage);
        for (done = 0; done < steps && !RunCancelled(); ++done) {
            if (onStep)
                onStep(done);
            if (done == failAt)
                throw std::runtime_error("step failed");
            PumpMessages();
        }
        EndRunTexts texts;
        EndRun(texts);
    }

    QWidget* first = nullptr;
    QWidget* runPage = nullptr;
    int steps = 5;
    int done = 0;
    int failAt = -1;
    std::function<void(int)> onStep;
};

} // namespace

class UiWidgetsTest : public QObject {
    Q_OBJECT

private:
    static std::vector<std::string> Entries(TFolderTree& tree) { return tree.SelectionEntries(); }

    static SelectionListNames EraseNames()
    {
        return {QStringLiteral("ListViewEraseSelection"),
                QStringLiteral("LabelEraseSelectionCount"),
                QStringLiteral("LMDMMButtonEraseAdd"),
                QStringLiteral("LMDMMButtonEraseDelete"),
                QStringLiteral("PopupActionBarEraseSelection"),
                QStringLiteral("MenuItem4"),
                QStringLiteral("MenuItem6"),
                QString(),
                QStringLiteral("Alle Dateien (*.*)"),
                QStringLiteral("*.*")};
    }

private slots:
    void folderTreeEntriesFollowTheTicks()
    {
        TempDir dir;
        dir.write("root/a.txt");
        dir.write("root/b.txt");
        dir.write("root/sub1/x.txt");
        dir.write("root/sub2/y.txt");
        dir.write("root/sub2/deep/z.txt");
        const std::string root = dir / "root";
        TFolderTree tree(QStringLiteral("JamShellTreeSearch"), false);

        tree.SetChecked(root, true);
        QCOMPARE(Entries(tree), std::vector<std::string>{root + "/*"});

        // Unticking a subfolder splits the folder into its other items.
        tree.SetChecked(root + "/sub1", false);
        QCOMPARE(Entries(tree), (std::vector<std::string>{root + "/a.txt", root + "/b.txt", root + "/sub2/*"}));

        // Unticking deeper splits again; a re-tick inside an unticked folder stands alone.
        tree.SetChecked(root + "/sub2/deep", false);
        tree.SetChecked(root + "/sub1/x.txt", true);
        QCOMPARE(Entries(tree), (std::vector<std::string>{root + "/a.txt", root + "/b.txt", root + "/sub1/x.txt",
                                                          root + "/sub2/y.txt"}));

        // Ticking the folder again decides for its whole subtree.
        tree.SetChecked(root, true);
        QCOMPARE(Entries(tree), std::vector<std::string>{root + "/*"});
        tree.ClearSelection();
        QVERIFY(Entries(tree).empty());

        tree.SetChecked(root + "/a.txt", true);
        tree.SetChecked(root + "/sub2", true);
        QCOMPARE(Entries(tree), (std::vector<std::string>{root + "/a.txt", root + "/sub2/*"}));
    }

    void selectionListCommands()
    {
        TempDir dir;
        const std::string a = dir.write("data/a.bin");
        dir.write("data/.hidden");
        dir.write("data/sub/b.bin");
        bool cancel = true; // a set flag is cleared by "&Ordner einlesen"
        TSelectionList list(EraseNames(), cancel);
        QCOMPARE(list.CountLabel()->text(), QStringLiteral("0 Dateien"));

        TestHooks().folders.push_back(QString::fromStdString(dir / "data"));
        list.AddFolderToSelection();
        QVERIFY(!cancel);
        QCOMPARE(list.Paths(), (std::vector<std::string>{dir / "data/.hidden", a, dir / "data/sub/b.bin"}));
        QCOMPARE(list.CountLabel()->text(), QStringLiteral("3 Dateien"));

        // A file already listed, under any spelling, and the same folder read
        // again add nothing: each file is worked on once.
        TestHooks().openFileNames.push_back(
            {QString::fromStdString(a), QString::fromStdString(dir / "data/./sub//b.bin")});
        list.AddFilesToSelection();
        TestHooks().folders.push_back(QString::fromStdString(dir / "data"));
        list.AddFolderToSelection();
        QCOMPARE(list.CountLabel()->text(), QStringLiteral("3 Dateien"));

        // Cancelled dialogs leave the list alone.
        list.AddFilesToSelection();
        list.AddFolderToSelection();
        QCOMPARE(list.CountLabel()->text(), QStringLiteral("3 Dateien"));

        list.List()->topLevelItem(0)->setSelected(true);
        list.RemoveFromSelection();
        QCOMPARE(list.Paths(), (std::vector<std::string>{a, dir / "data/sub/b.bin"}));
        QCOMPARE(list.CountLabel()->text(), QStringLiteral("2 Dateien"));
        list.RemoveFromSelection(); // nothing selected
        QCOMPARE(list.CountLabel()->text(), QStringLiteral("2 Dateien"));
        // A removed file may be listed again.
        list.AddPath(dir / "data/.hidden");
        list.AddPath(a);
        QCOMPARE(list.Paths(), (std::vector<std::string>{a, dir / "data/sub/b.bin", dir / "data/.hidden"}));
        list.ClearList();
        QCOMPARE(list.CountLabel()->text(), QStringLiteral("0 Dateien"));
        list.AddPath(a);
        QCOMPARE(list.Paths(), std::vector<std::string>{a});
    }

    void fileDialogNamesKeepTheirBytes()
    {
        TempDir dir;
        const std::string odd = dir.write("caf\xe9.bin");
        const std::string twinA = dir.write("t\xfe/x");
        dir.write("t\xff/x"); // both folders read as "t\uFFFD"
        bool cancel = false;
        TestHooks().shownMessages.clear();
        SelectionListNames names = EraseNames();
        names.folderBrowserText = QStringLiteral("Bitte wählen Sie den Ordner:");
        TSelectionList list(names, cancel);
        const auto shown = [](const std::string& path) {
            return QString::fromUtf8(path.data(), qsizetype(path.size()));
        };
        TestHooks().openFileNames.push_back({shown(odd), shown(twinA)});
        list.AddFilesToSelection();
        QCOMPARE(list.Paths(), std::vector<std::string>{odd});
        // Two names that look alike are not guessed: the user is told.
        QCOMPARE(TestHooks().shownMessages.size(), 1);
        TestHooks().folders.push_back(shown(dir / "t\xfe"));
        list.AddFolderToSelection();
        QCOMPARE(TestHooks().shownMessages.size(), 2);
        QCOMPARE(PathFromDialog(shown(odd)), std::optional<std::string>(odd));
        // The folder browser shows the tool's prompt text.
        QCOMPARE(TestHooks().dialogPrompts.constLast(), QStringLiteral("Bitte wählen Sie den Ordner:"));
        TestHooks().shownMessages.clear();
    }

    void decryptListReadsOnlyContainers()
    {
        TempDir dir;
        dir.write("x/one.dvc");
        dir.write("x/TWO.DVC");
        dir.write("x/plain.txt");
        bool cancel = false;
        SelectionListNames names = EraseNames();
        names.mask = QStringLiteral("*.dvc");
        TSelectionList list(names, cancel);
        list.CollectFolderFiles(dir / "x/");
        QCOMPARE(list.Paths(), (std::vector<std::string>{dir / "x/one.dvc", dir / "x/TWO.DVC"}));
    }

    void digitsOnlyFilter()
    {
        QLineEdit field;
        DigitsOnlyKeyFilter::InstallOn(&field);
        field.show();
        QTest::keyClicks(&field, QStringLiteral("1a2-34"));
        QCOMPARE(field.text(), QStringLiteral("1234"));
        QTest::keyClick(&field, Qt::Key_Backspace);
        QCOMPARE(field.text(), QStringLiteral("123"));
        QTest::keyClick(&field, Qt::Key_Home);
        QTest::keyClick(&field, Qt::Key_9);
        QCOMPARE(field.text(), QStringLiteral("9123"));

        QVERIFY(DigitsOnlyKeyFilter::ClipboardTextIsWholeNumber(QStringLiteral("-42")));
        QVERIFY(DigitsOnlyKeyFilter::ClipboardTextIsWholeNumber(QStringLiteral("$1F")));
        QVERIFY(!DigitsOnlyKeyFilter::ClipboardTextIsWholeNumber(QStringLiteral("12abc")));
        QVERIFY(!DigitsOnlyKeyFilter::ClipboardTextIsWholeNumber(QStringLiteral("99999999999")));
        QVERIFY(!DigitsOnlyKeyFilter::ClipboardTextIsWholeNumber(QStringLiteral("1.5")));
    }

    void numberFieldsTakeEditingKeysAndDecimals()
    {
        QLineEdit field;
        DigitsOnlyKeyFilter::InstallOn(&field);
        field.show();
        // A decimal comma stays in the field: never "1,5" turned into "15".
        QTest::keyClicks(&field, QStringLiteral("1,5"));
        QCOMPARE(field.text(), QStringLiteral("1,5"));
        // Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+Z and Ctrl+V work.
        QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(field.selectedText(), QStringLiteral("1,5"));
        QTest::keyClick(&field, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1,5"));
        QTest::keyClick(&field, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(field.text(), QString());
        QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(field.text(), QStringLiteral("1,5"));
        field.clear();
        QGuiApplication::clipboard()->setText(QStringLiteral("2.25"));
        QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field.text(), QStringLiteral("2.25"));
        QGuiApplication::clipboard()->setText(QStringLiteral("zwei"));
        QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field.text(), QStringLiteral("2.25"));

        const struct {
            const char* text;
            std::optional<double> value;
        } cases[] = {{"1,5", 1.5},
                     {"1.5", 1.5},
                     {"15", 15.0},
                     {" 7 ", 7.0},
                     {"", std::nullopt},
                     {"1,5,0", std::nullopt},
                     {"1.000,5", std::nullopt},
                     {"-1", std::nullopt},
                     {"$1F", std::nullopt},
                     {",", std::nullopt}};
        for (const auto& c : cases)
            QCOMPARE(DigitsOnlyKeyFilter::ReadDecimal(QString::fromLatin1(c.text)), c.value);
    }

    void activatingARunningToolStopsItAndPageOneWaits()
    {
        bool cancel = false;
        TStepTool tool(cancel);
        tool.show();
        int finished = 0;
        connect(&tool, &TToolPanel::RunFinished, &tool, [&] { ++finished; });
        bool nextWhileRunning = true;
        tool.onStep = [&](int step) {
            if (step != 1)
                return;
            cancel = false; // the window clears the flag of the tool it opens
            tool.ActivateFromWindow();
            // Page 1 may clear the flag for work of its own (a folder read
            // into its list); the old loop still stops.
            cancel = false;
            QCOMPARE(tool.CurrentPage(), tool.first);
            nextWhileRunning = tool.NextButton()->isEnabled();
            // A second start from page 1 cannot happen while the loop runs.
            tool.NextButton()->click();
        };
        tool.NextButton()->click();
        QCOMPARE(tool.done, 2); // stopped at the next step
        QVERIFY(!nextWhileRunning);
        QCOMPARE(finished, 1);
        // Page 1 looks like page 1 once the loop has ended.
        QCOMPARE(tool.CurrentPage(), tool.first);
        QCOMPARE(tool.BackButton()->text(), QStringLiteral("Zurück"));
        QVERIFY(!tool.BackButton()->isEnabled());
        QCOMPARE(tool.NextButton()->text(), QStringLiteral("Weiter"));
        QVERIFY(tool.NextButton()->isEnabled());
        QVERIFY(!tool.IsRunning());

        // A new run goes all the way.
        tool.onStep = nullptr;
        tool.NextButton()->click();
        QCOMPARE(tool.done, 5);
        QCOMPARE(tool.NextButton()->text(), QStringLiteral("Neuer Vorgang"));
    }

    void aLoopLeftByAnExceptionLeavesTheToolUsable()
    {
        bool cancel = false;
        TStepTool tool(cancel);
        tool.failAt = 2;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, tool.Run());
        QVERIFY(!tool.IsRunning());
        QVERIFY(tool.NextButton()->isEnabled());
        QCOMPARE(tool.NextButton()->text(), QStringLiteral("Neuer Vorgang"));
        tool.NextButton()->click();
        QCOMPARE(tool.CurrentPage(), tool.first);
    }

    void folderTreeKeepsOddNamesLinksAndTheTrashApart()
    {
        TempDir dir;
        const std::string root = dir / "root";
        dir.write("root/caf\xe9/a.txt");
        dir.write("root/cafe/b.txt");
        dir.write("root/*");
        dir.write("root/plain.txt");
        dir.write("outside/secret.txt");
        symlink((dir / "outside").c_str(), (root + "/link").c_str());
        TFolderTree tree(QStringLiteral("JamShellTreeEncrypt"), true);
        tree.SetRootFolder(root);
        FolderTreeModel* model = tree.Model();

        // The odd name is shown decoded but ticked by its bytes.
        const QModelIndex odd = model->IndexOf(root + "/caf\xe9");
        QVERIFY(odd.isValid());
        QVERIFY(model->setData(odd, Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(Entries(tree), std::vector<std::string>{root + "/caf\xe9/*"});
        QCOMPARE(model->data(model->IndexOf(root + "/cafe"), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        tree.ClearSelection();

        // A link to a folder is never opened; ticked alone it is a link entry.
        const QModelIndex link = model->IndexOf(root + "/link");
        QVERIFY(link.isValid());
        QVERIFY(!model->hasChildren(link));
        model->setData(link, Qt::Checked, Qt::CheckStateRole);
        QCOMPARE(Entries(tree), std::vector<std::string>{root + "/link"});
        tree.ClearSelection();

        // A partly unticked folder: the file named "*" gets its own entry,
        // the link is left out as the walk of the whole folder leaves it out.
        tree.SetChecked(root, true);
        tree.SetChecked(root + "/cafe", false);
        QCOMPARE(Entries(tree), (std::vector<std::string>{root + "//*", root + "/caf\xe9/*", root + "/plain.txt"}));

        // The trash is hidden and a ticked folder that holds it leaves it out.
        TickState ticks;
        ticks.SetExcluded({root + "/cafe"});
        ticks.SetTicked(root, true);
        QVERIFY(!ticks.IsTicked(root + "/cafe/b.txt"));
        const std::vector<std::string> entries = ticks.Entries();
        QVERIFY(std::find(entries.begin(), entries.end(), root + "/cafe/*") == entries.end());
        QVERIFY(std::find(entries.begin(), entries.end(), root + "/plain.txt") != entries.end());
        const std::string trash =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString() + "/Trash";
        QDir().mkpath(QString::fromStdString(trash + "/files"));
        TFolderTree home(QStringLiteral("JamShellTreeSearch"), false);
        QVERIFY(!home.Model()->IndexOf(trash).isValid());
        QVERIFY(home.Model()->IndexOf(trash.substr(0, trash.size() - 6)).isValid());
    }

    void resultLineAndMarks()
    {
        QCOMPARE(TToolPanel::ResultLine(3, 5, QStringLiteral("gelöscht")),
                 QStringLiteral("3 von 5 Dateien erfolgreich gelöscht"));
        QTreeWidgetItem item;
        QCOMPARE(MarkOf(&item), kMarkNone);
        SetMark(&item, kMarkSuccess);
        QCOMPARE(MarkOf(&item), 3);
        QVERIFY(!item.icon(0).isNull());
        SetMark(&item, kMarkFailure);
        QCOMPARE(MarkOf(&item), 4);
    }

    // The file column of a run list takes most of the width, however long
    // the reason beside it; a long path is shortened in the middle.
    void runListGivesThePathsTheWidth()
    {
        std::unique_ptr<QTreeWidget> list(
            TToolPanel::MakeRunList(QStringLiteral("ListViewTest"), {QStringLiteral("Datei"), kReasonColumnTitle}));
        auto* item = new QTreeWidgetItem(list.get());
        item->setText(0, QStringLiteral("/tmp/rvw/home/nutzer/Dokumente/Berichte/2024/Quartal-3/abschluss.pdf"));
        SetResult(item, false,
                  QStringLiteral("Cannot create file \"/tmp/rvw/home/nutzer/Dokumente/Berichte/2024/"
                                 "Quartal-3/abschluss.pdf.dvc\": refused: symbolic link at the output name"));
        list->resize(800, 300);
        list->show();
        QCoreApplication::processEvents();
        QCOMPARE(list->textElideMode(), Qt::ElideMiddle);
        QVERIFY(list->header()->sectionSize(0) >= 500);
        QVERIFY(list->header()->sectionSize(0) > 2 * list->header()->sectionSize(1));
    }
};

DORVANE_PANEL_TEST_MAIN(UiWidgetsTest)
#include "UiWidgetsTest.moc"
