#pragma once
// Folder tree with a check box per item over the real file system. Its
// selection is a list of entries: the path of a ticked file, or the path of a
// ticked folder followed by "*" ("path/*": that folder and everything below).
// Unticking an item below a ticked folder replaces the folder's entry by
// entries for its other items, in listing order (files singly, subfolders
// with "*"), so file entries also occur in trees that show folders only.

#include <QFileSystemModel>
#include <QTreeView>

#include <map>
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
    // The selection entries; listFolder lists a folder's items (name, is folder).
    std::vector<std::string> Entries(bool (*isFolder)(const std::string&)) const;

private:
    void EmitTicked(const std::string& path, bool isFolderPath, std::vector<std::string>& out) const;
    void EmitUnticked(const std::string& path, std::vector<std::string>& out) const;
    std::map<std::string, bool> m_marks; // explicit marks; the nearest one above a path decides
};

class CheckableFileSystemModel final : public QFileSystemModel {
    Q_OBJECT
public:
    explicit CheckableFileSystemModel(QObject* parent = nullptr);
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    TickState& Ticks() { return m_ticks; }

private:
    TickState m_ticks;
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

signals:
    void SelectionChanged();

private:
    CheckableFileSystemModel* m_model;
    QMetaObject::Connection m_homeLoading;
};

} // namespace dorvane::ui
