#pragma once
// Folder tree with a check box per item over the real file system. Its
// selection is a list of entries: the path of a ticked file, or the path of a
// ticked folder followed by "*" ("path/*": that folder and everything below).
// Unticking an item below a ticked folder replaces the folder's entry by
// entries for its other items, in listing order (files singly, subfolders
// with "*"), so file entries also occur in trees that show folders only.
// Entries are read by ClassifyTreeEntry (app/engine/FolderEnumerator.h).
//
// The tree lists folders itself, as bytes: a name that is not valid UTF-8 is
// shown decoded but ticked, unticked and handed on with its own bytes. Links
// to folders are shown but never opened; the desktop trash is not shown and
// a ticked folder that holds it is expanded without it.

#include <QAbstractItemModel>
#include <QFileIconProvider>
#include <QTreeView>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace dorvane::ui {

// The tick state lives by path, so it holds for items the view has not loaded.
class TickState {
public:
    bool IsTicked(const std::string& path) const;
    void SetTicked(const std::string& path, bool ticked);
    void Clear() { m_marks.clear(); }
    // Whether any tick or untick lies strictly below path.
    bool HasMarksBelow(const std::string& path) const;
    // Folders never selected through a tick above them (the trash).
    void SetExcluded(std::vector<std::string> folders) { m_excluded = std::move(folders); }
    bool IsExcluded(const std::string& path) const;
    // The selection entries, read from the disk as it is now.
    std::vector<std::string> Entries() const;

private:
    bool HasExcludedBelow(const std::string& path) const;
    void EmitTicked(const std::string& path, bool isFolderPath, std::vector<std::string>& out) const;
    void EmitUnticked(const std::string& path, std::vector<std::string>& out) const;
    std::map<std::string, bool> m_marks; // explicit marks; the nearest one above a path decides
    std::vector<std::string> m_excluded;
};

// The folders of the desktop trash: $XDG_DATA_HOME/Trash and the .Trash and
// .Trash-<uid> folders at the top of each mounted file system, where they exist.
std::vector<std::string> TrashFolders();

// The file system as a tree of byte paths, loaded folder by folder on demand.
class FolderTreeModel final : public QAbstractItemModel {
    Q_OBJECT
public:
    FolderTreeModel(bool showFiles, QObject* parent = nullptr);
    ~FolderTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The item of a path (its folders above are listed on the way); invalid
    // when the path is not in the tree.
    QModelIndex IndexOf(const std::string& path);
    std::string PathOf(const QModelIndex& index) const;
    // Lists every loaded folder again.
    void Reload();
    TickState& Ticks() { return m_ticks; }
    // Announces new check states for every loaded item.
    void TicksChanged();

signals:
    // Once per change of the ticks.
    void TicksEdited();

private:
    struct Node;
    Node* NodeOf(const QModelIndex& index) const;
    void Load(Node* node);

    bool m_showFiles;
    std::unique_ptr<Node> m_root;
    TickState m_ticks;
    QFileIconProvider m_icons;
};

class TFolderTree final : public QTreeView {
    Q_OBJECT
public:
    // showFiles: files are listed beside folders (Rename, Attributes, Encrypt).
    TFolderTree(const QString& objectName, bool showFiles, QWidget* parent = nullptr);

    std::vector<std::string> SelectionEntries() const;
    void ClearSelection();
    void Refresh();
    // Ticks or unticks a path as a click on its check box would.
    void SetChecked(const std::string& path, bool ticked);
    bool IsChecked(const std::string& path) const;
    // Shows the file system from this folder (tests use a temporary folder).
    void SetRootFolder(const QString& folder);
    void SetRootFolder(const std::string& folder);
    FolderTreeModel* Model() const { return m_model; }

signals:
    void SelectionChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    FolderTreeModel* m_model;
    bool m_homeInViewPending = true; // the view's height is known once shown
};

} // namespace dorvane::ui
