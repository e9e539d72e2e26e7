#pragma once
// Selection list of the Decrypt, Erase and Split tools: a one-column list of
// full paths filled before the run from an open-file dialog ("&Dateien
// hinzufügen") or a whole folder ("&Ordner einlesen"), thinned out with
// "Entfernen", with a count label ("n Dateien").

#include "platform/engine/EntryKey.h"
#include "platform/engine/RunControl.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QWidget>

#include <set>
#include <string>
#include <vector>

namespace dorvane::ui {

struct SelectionListNames {
    QString list;         // e.g. "ListViewEraseSelection"
    QString countLabel;   // e.g. "LabelEraseSelectionCount"
    QString addButton;    // e.g. "LMDMMButtonEraseAdd"
    QString removeButton; // e.g. "LMDMMButtonEraseDelete"
    QString menu;         // e.g. "PopupActionBarEraseSelection"
    QString folderItem;   // popup item "&Ordner einlesen": MenuItem1 (Decrypt), MenuItem4 (Erase), MenuItem7 (Split)
    QString filesItem; // popup item "&Dateien hinzufügen": MenuItem3 (Decrypt), MenuItem6 (Erase), MenuItem9 (Split)
    QString folderBrowserText;
    QString fileFilter; // e.g. "Alle Dateien (*.*)"
    QString mask;       // "*.*" or "*.dvc"
};

class TSelectionList final : public QWidget {
    Q_OBJECT
public:
    TSelectionList(const SelectionListNames& names, bool& cancelFlag, QWidget* parent = nullptr);

    void AddFilesToSelection();
    void AddFolderToSelection();
    void RemoveFromSelection();
    void UpdateSelectionCount();
    void ClearList(); // empties the list and shows "0 Dateien"
    // Appends path unless it names an entry already listed (see TEntryKeys).
    void AddPath(const std::string& path);
    std::vector<std::string> Paths() const;
    // Lists the files below folder (trailing '/') as "&Ordner einlesen" does.
    void CollectFolderFiles(const std::string& folder);

    QTreeWidget* List() const { return m_list; }
    QLabel* CountLabel() const { return m_count; }
    QMenu* Menu() const { return m_menu; }

private:
    SelectionListNames m_names;
    bool& m_cancel;
    QTreeWidget* m_list;
    QLabel* m_count;
    QPushButton* m_add;
    QPushButton* m_remove;
    QMenu* m_menu;
    // The entries listed, for AddPath; rebuilt from the rows whenever rows
    // were removed since (the set then holds more keys than there are rows).
    TEntryKeys m_entryKeys;
    std::set<std::string> m_listedKeys;
};

} // namespace dorvane::ui
