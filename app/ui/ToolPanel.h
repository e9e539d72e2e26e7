#pragma once
// The wizard frame every tool follows: pages shown one at a time, Back and
// Next below them with captions that carry state, the cancel flag protocol,
// and the shared run steps (BeginRun, PumpMessages, RequestCancel, EndRun).
// A tool's panel derives from this class and builds its own pages.

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>

namespace dorvane::ui {

class TFolderTree;

inline const QString kCaptionBack = QStringLiteral("Zurück");
inline const QString kCaptionNext = QStringLiteral("Weiter");
inline const QString kCaptionCancel = QStringLiteral("Abbrechen");
inline const QString kCaptionStart = QStringLiteral("Vorgang starten");
inline const QString kCaptionNewOperation = QStringLiteral("Neuer Vorgang");

// The engines report progress for every block; a run's bar is redrawn at
// most this often.
inline constexpr std::chrono::milliseconds kProgressRedrawInterval{50};

// What EndRun shows; see the per-tool texts of each panel.
struct EndRunTexts {
    QLabel* heading = nullptr;
    QLabel* info = nullptr;
    QProgressBar* progress = nullptr;
    QWidget* runPage = nullptr; // enabled again
    QString finished;
    QString cancelled;
    QString resultLine; // written into info when not empty
    QString backCaption = kCaptionBack;
    bool backEnabled = false;
    QString nextCaption = kCaptionNewOperation;
};

class TToolPanel;

// Holds a tool's loop as running for as long as it lives, on every way out,
// also when an exception leaves the loop. While a tool runs, Next stays
// disabled; when the window activates the tool again, the frame stops the
// loop at its next check and shows page 1, and the scope's end (or EndRun)
// gives page 1 its buttons back. A loop left by an exception before its
// EndRun ends on its run page with Next offering a new operation.
class TRunScope final {
public:
    explicit TRunScope(TToolPanel& panel, QString nextCaptionOnFailure = kCaptionNewOperation);
    ~TRunScope();
    TRunScope(const TRunScope&) = delete;
    TRunScope& operator=(const TRunScope&) = delete;

private:
    TToolPanel& m_panel;
    QString m_nextCaptionOnFailure;
    int m_exceptionsAtStart;
};

class TToolPanel : public QWidget {
    Q_OBJECT
public:
    TToolPanel(const QString& objectName, const QString& title, bool& cancelFlag, QWidget* parent = nullptr);

    // The tool's own part of activating it: its first page, the captions and
    // the tool's resets. The window has already set the cancel flags.
    virtual void Activate() = 0;
    // What the window calls when the tool's button is clicked: a loop of
    // this tool that still runs is told to stop at its next file, the tool
    // shows page 1, and Next stays disabled until that loop has ended.
    void ActivateFromWindow();

    // Whether a loop of this tool is under way: a TRunScope lives, or a
    // BeginRun has not met its EndRun yet and Next is still held disabled
    // (a loop that ends without EndRun gives Next back itself).
    bool IsRunning() const { return m_scopes > 0 || (m_begun && !m_next->isEnabled()); }

    bool& CancelFlag() const { return m_cancel; }
    // What a tool's loop asks to know whether to stop: the cancel flag, or
    // the tool was activated again while the loop ran. The second stays
    // true until the loop has ended, also when page 1 clears the flag for
    // work of its own (reading a folder into its list).
    bool RunCancelled() const { return m_cancel || m_reactivated; }
    // Whether the work in hand must end now rather than at the loop's next
    // check: "Abbrechen" was clicked (RequestCancel) or the window closes
    // (AbortRun). Leaving or reopening the tool only sets the cancel flag, so
    // a loop that must not break off a file in the middle (an overwrite) lets
    // that file finish and stops before the next one.
    bool AbortRequested() const { return m_abort; }
    // The window closes: a running loop stops at once, also mid-file.
    void AbortRun();
    QPushButton* BackButton() const { return m_back; }
    QPushButton* NextButton() const { return m_next; }
    QWidget* CurrentPage() const;
    QString Title() const { return m_title; }

    // successes + " von " + total + " Dateien erfolgreich " + verb
    static QString ResultLine(int successes, int total, const QString& verb);

    // Shared builders for the pages.
    // A numbered section: the number badge ("1", "2", ... or ">"), a bold
    // title and an explanation text that wraps. Returns the section widget;
    // its layout takes the section's controls (AddSection adds it to layout).
    static QWidget* MakeSection(const QString& number, const QString& title, const QString& text = {});
    static QVBoxLayout* AddSection(QVBoxLayout* layout, const QString& number, const QString& title,
                                   const QString& text = {});
    // A report list with the given columns, marks from ImageListMain.
    static QTreeWidget* MakeRunList(const QString& objectName, const QStringList& columns = {QStringLiteral("Datei")});
    static QProgressBar* MakeProgressBar(const QString& objectName);
    static QLabel* MakeLabel(const QString& objectName, const QString& text);
    // Section "1" "Dateiauswahl" of the tools that work on ticked files: a
    // folder tree with files and the hint that a ticked folder stands for
    // every file below it. The tree takes the page's free height.
    static TFolderTree* AddFileSelectionSection(QVBoxLayout* page, const QString& treeName);

protected:
    // Creates a page (objectName e.g. "TrsPanelSearch1") with a QVBoxLayout.
    QWidget* AddPage(const QString& objectName);
    QVBoxLayout* PageLayout(QWidget* page) const;
    void CreateWizardButtons(const QString& backName, const QString& nextName);
    // Shows page and hides the others.
    void ShowPage(QWidget* page);
    // Back "Zurück" disabled, Next "Weiter" enabled, on the given page.
    void ShowFirstPage(QWidget* page);

    // Shows the run page, Back "Abbrechen" enabled, Next disabled, clears the
    // cancel flag and pumps. The panel sets its running texts and list after.
    void BeginRun(QWidget* runPage);
    void PumpMessages();
    void RequestCancel();
    void EndRun(const EndRunTexts& texts);

signals:
    // The tool's loop has ended (normally, cancelled or by an exception).
    void RunFinished();

private:
    friend class TRunScope;
    // The run is over: page 1 gets its buttons back when the tool was
    // activated again meanwhile, and RunFinished is sent.
    void LeaveRun(bool failed, const QString& nextCaptionOnFailure);
    void RestoreFirstPageButtons();

    int m_scopes = 0;
    bool m_begun = false;
    bool m_reactivated = false; // activated again while the loop ran
    bool m_abort = false;       // "Abbrechen" or the window closes; see AbortRequested
    bool& m_cancel;
    QString m_title;
    QLabel* m_titleLabel = nullptr;
    QStackedWidget* m_pages = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
};

} // namespace dorvane::ui
