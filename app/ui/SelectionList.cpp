/*
 * Builds a list panel with a one-column path list, a file count, an "Hinzufügen" button that opens
 * a popup menu, and an "Entfernen" button. Both menu items feed paths into AddPath, one from the
 * files picked in a dialog and one from every file a folder walk returns. AddPath skips a path
 * whose entry key is already listed. Its key set is rebuilt from the rows whenever its size stops
 * matching the row count, which is how removals and clearing are noticed. Every action ends by
 * refreshing the count label.
 */
#include "app/ui/SelectionList.h"

#include "app/engine/FolderEnumerator.h"
#include "app/ui/Dialogs.h"
#include "app/ui/Paths.h"
#include "app/ui/Texts.h"
#include "app/ui/ToolPanel.h"
#include "platform/engine/FileSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace dorvane::ui {

TSelectionList::TSelectionList(const SelectionListNames& names, bool& cancelFlag, QWidget* parent)
    : QWidget(parent), m_names(names), m_cancel(cancelFlag)
{
    setObjectName(names.list + QStringLiteral("Box"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list = TToolPanel::MakeRunList(names.list);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(m_list, 1);

    auto* row = new QHBoxLayout;
    m_count = TToolPanel::MakeLabel(names.countLabel, QStringLiteral("0 Dateien"));
    row->addWidget(m_count);
    row->addStretch(1);
    m_add = new QPushButton(QStringLiteral("Hinzufügen"), this);
    m_add->setObjectName(names.addButton);
    m_remove = new QPushButton(QStringLiteral("Entfernen"), this);
    m_remove->setObjectName(names.removeButton);
    row->addWidget(m_add);
    row->addWidget(m_remove);
    layout->addLayout(row);

    m_menu = new QMenu(this);
    m_menu->setObjectName(names.menu);
    QAction* folder = m_menu->addAction(QStringLiteral("&Ordner einlesen"));
    folder->setObjectName(names.folderItem);
    m_menu->addSeparator();
    QAction* files = m_menu->addAction(QStringLiteral("&Dateien hinzufügen"));
    files->setObjectName(names.filesItem);
    connect(folder, &QAction::triggered, this, &TSelectionList::AddFolderToSelection);
    connect(files, &QAction::triggered, this, &TSelectionList::AddFilesToSelection);
    connect(m_add, &QPushButton::clicked, this,
            [this] { m_menu->popup(m_add->mapToGlobal(QPoint(0, m_add->height()))); });
    connect(m_remove, &QPushButton::clicked, this, &TSelectionList::RemoveFromSelection);
}

void TSelectionList::AddFilesToSelection()
{
    const QString filter = m_names.fileFilter;
    const QStringList chosen = AskOpenFileNames(this, QStringLiteral("Dateien hinzufügen"), filter);
    // Names for which PathFromDialog gives no path are skipped here and shown together in one
    // warning after the loop.
    QStringList unclear;
    for (const QString& file : chosen) {
        // The bytes of the name, also when it is not valid UTF-8.
        if (const std::optional<std::string> path = PathFromDialog(file))
            AddPath(*path);
        else
            unclear << file;
        QCoreApplication::processEvents();
    }
    UpdateSelectionCount();
    if (!unclear.isEmpty())
        ShowMessage(this, QMessageBox::Warning,
                    QStringLiteral("Diese Dateien lassen sich nicht eindeutig zuordnen und wurden nicht "
                                   "hinzugefügt:\n") +
                        unclear.join(QLatin1Char('\n')));
}

void TSelectionList::AddFolderToSelection()
{
    const QString folder =
        AskExistingFolder(this, QStringLiteral("Ordnerauswahl"), QDir::homePath(), m_names.folderBrowserText);
    if (!folder.isEmpty()) {
        // The shared cancel flag is cleared before the walk, which stops whenever the flag reads
        // true; a flag left set by an earlier run would end the walk at once.
        m_cancel = false;
        if (const std::optional<std::string> path = PathFromDialog(QDir::cleanPath(folder)))
            CollectFolderFiles(WithTrailingSeparator(*path));
        else
            ShowMessage(this, QMessageBox::Warning,
                        QStringLiteral("Der Ordner lässt sich nicht eindeutig zuordnen:\n") + folder);
    }
    UpdateSelectionCount();
}

void TSelectionList::CollectFolderFiles(const std::string& folder)
{
    RunControl run;
    run.pump = [] { QCoreApplication::processEvents(); };
    // The lambda reads the flag by reference on each call, so a cancel set while the walk pumps
    // events stops it.
    run.cancelled = [this] { return m_cancel; };
    dorvane::CollectFolderFiles(folder, m_names.mask.toStdString(), true, run,
                                [this](const std::string& path) { AddPath(path); });
}

void TSelectionList::RemoveFromSelection()
{
    // Rows are walked from last to first because taking a row moves up the ones after it. With
    // rows 0 to 4 and rows 1 and 3 selected, row 3 goes first and row 1 is still at index 1.
    for (int row = m_list->topLevelItemCount() - 1; row >= 0; --row) {
        QTreeWidgetItem* item = m_list->topLevelItem(row);
        // takeTopLevelItem hands the item to the caller, so it is deleted here. The key set is
        // left larger than the row count, which AddPath notices.
        if (item->isSelected())
            delete m_list->takeTopLevelItem(row);
    }
    UpdateSelectionCount();
}

void TSelectionList::UpdateSelectionCount()
{
    m_count->setText(FileCount(m_list->topLevelItemCount()));
}

void TSelectionList::ClearList()
{
    // The key set is not emptied here, but its size no longer matches the empty list, so the next
    // AddPath rebuilds it.
    m_list->clear();
    UpdateSelectionCount();
}

void TSelectionList::AddPath(const std::string& path)
{
    // A size mismatch means rows went away since the keys were built. For example, three rows and
    // three keys, then one row removed: the next call rebuilds two keys from the two remaining
    // rows before checking.
    if (m_listedKeys.size() != static_cast<std::size_t>(m_list->topLevelItemCount())) {
        m_entryKeys = {};
        m_listedKeys.clear();
        for (int row = 0; row < m_list->topLevelItemCount(); ++row)
            m_listedKeys.insert(m_entryKeys.KeyOf(ItemPath(m_list->topLevelItem(row))));
    }
    // insert reports false when the key is already present, so a duplicate leaves the list
    // unchanged.
    if (!m_listedKeys.insert(m_entryKeys.KeyOf(path)).second)
        return;
    auto* item = new QTreeWidgetItem(m_list);
    SetItemPath(item, path);
}

std::vector<std::string> TSelectionList::Paths() const
{
    std::vector<std::string> paths;
    paths.reserve(static_cast<std::size_t>(m_list->topLevelItemCount()));
    for (int row = 0; row < m_list->topLevelItemCount(); ++row)
        paths.push_back(ItemPath(m_list->topLevelItem(row)));
    return paths;
}

} // namespace dorvane::ui
