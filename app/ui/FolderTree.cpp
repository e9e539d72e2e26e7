#include "app/ui/FolderTree.h"

#include "app/ui/Paths.h"
#include "platform/engine/FileSystem.h"

#include <QDir>
#include <QHeaderView>
#include <QFileInfo>

namespace dorvane::ui {

namespace {

bool IsBelow(const std::string& path, const std::string& ancestor)
{
    return path.size() > ancestor.size() + 1 && path.compare(0, ancestor.size(), ancestor) == 0 &&
           (path[ancestor.size()] == '/' || ancestor == "/");
}

std::string Join(const std::string& folder, const std::string& name)
{
    return folder == "/" ? folder + name : folder + "/" + name;
}

bool PathIsFolder(const std::string& path)
{
    return FolderExists(path);
}

} // namespace

bool TickState::IsTicked(const std::string& path) const
{
    // The nearest explicit mark at or above path decides.
    std::string probe = path;
    while (true) {
        if (const auto it = m_marks.find(probe); it != m_marks.end())
            return it->second;
        if (probe == "/" || probe.empty())
            return false;
        const auto slash = probe.rfind('/');
        probe = slash == 0 ? "/" : probe.substr(0, slash);
    }
}

bool TickState::HasMarksBelow(const std::string& path) const
{
    for (auto it = m_marks.upper_bound(path); it != m_marks.end(); ++it) {
        if (IsBelow(it->first, path))
            return true;
        if (it->first.compare(0, path.size(), path) != 0)
            break;
    }
    return false;
}

void TickState::SetTicked(const std::string& path, bool ticked)
{
    // A click decides for the whole subtree: earlier marks below it go.
    for (auto it = m_marks.upper_bound(path); it != m_marks.end();) {
        if (IsBelow(it->first, path))
            it = m_marks.erase(it);
        else if (it->first.compare(0, path.size(), path) == 0)
            ++it;
        else
            break;
    }
    m_marks.erase(path);
    if (IsTicked(path) != ticked)
        m_marks[path] = ticked;
}

std::vector<std::string> TickState::Entries(bool (*isFolder)(const std::string&)) const
{
    std::vector<std::string> out;
    for (const auto& [path, ticked] : m_marks) {
        if (!ticked)
            continue;
        // Only outermost ticks: one below another tick is emitted by the
        // expansion of that one.
        bool nested = false;
        for (std::string probe = path; probe != "/" && !nested;) {
            const auto slash = probe.rfind('/');
            probe = slash == 0 ? "/" : probe.substr(0, slash);
            const auto mark = m_marks.find(probe);
            nested = mark != m_marks.end() && mark->second;
        }
        if (nested)
            continue;
        EmitTicked(path, isFolder(path), out);
    }
    return out;
}

void TickState::EmitTicked(const std::string& path, bool isFolderPath, std::vector<std::string>& out) const
{
    if (!isFolderPath) {
        out.push_back(path);
        return;
    }
    if (!HasMarksBelow(path)) {
        out.push_back(path == "/" ? "/*" : path + "/*");
        return;
    }
    for (const DirEntry& entry : ListDirectory(WithTrailingSeparator(path), "*", ListWhat::Everything)) {
        if (entry.kind == EntryKind::Other)
            continue;
        const std::string child = Join(path, entry.name);
        const bool childIsFolder = entry.kind == EntryKind::Directory;
        if (IsTicked(child))
            EmitTicked(child, childIsFolder, out);
        else if (childIsFolder)
            EmitUnticked(child, out);
    }
}

void TickState::EmitUnticked(const std::string& path, std::vector<std::string>& out) const
{
    // Ticks made again inside an unticked folder become entries of their own;
    // a tick nested in such a tick is covered by the outer one.
    for (const auto& [marked, ticked] : m_marks) {
        if (!ticked || !IsBelow(marked, path))
            continue;
        bool nested = false;
        for (std::string probe = marked.substr(0, marked.rfind('/')); probe != path && !nested;
             probe = probe.substr(0, probe.rfind('/'))) {
            const auto mark = m_marks.find(probe);
            nested = mark != m_marks.end() && mark->second;
        }
        if (!nested)
            EmitTicked(marked, FolderExists(marked), out);
    }
}

CheckableFileSystemModel::CheckableFileSystemModel(QObject* parent) : QFileSystemModel(parent) {}

Qt::ItemFlags CheckableFileSystemModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QFileSystemModel::flags(index);
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant CheckableFileSystemModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::CheckStateRole && index.column() == 0) {
        const std::string path = PathBytes(filePath(index));
        if (m_ticks.IsTicked(path))
            return Qt::Checked;
        return m_ticks.HasMarksBelow(path) ? Qt::PartiallyChecked : Qt::Unchecked;
    }
    return QFileSystemModel::data(index, role);
}

bool CheckableFileSystemModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || index.column() != 0)
        return QFileSystemModel::setData(index, value, role);
    const std::string path = PathBytes(filePath(index));
    m_ticks.SetTicked(path, !m_ticks.IsTicked(path));
    // Ancestors and loaded descendants may show a new state: repaint all.
    emit layoutChanged();
    return true;
}

TFolderTree::TFolderTree(const QString& objectName, bool showFiles, QWidget* parent)
    : QTreeView(parent), m_model(new CheckableFileSystemModel(this))
{
    setObjectName(objectName);
    QDir::Filters filters = QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    if (showFiles)
        filters |= QDir::Files;
    m_model->setFilter(filters);
    m_model->setReadOnly(true);
    m_model->setResolveSymlinks(false);
    m_model->setOption(QFileSystemModel::DontWatchForChanges, false);
    m_model->setRootPath(QStringLiteral("/"));
    setModel(m_model);
    for (int column = 1; column < m_model->columnCount(); ++column)
        hideColumn(column);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setAnimated(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Open the tree at the user's home folder: every folder above it expanded.
    const QModelIndex home = m_model->index(QDir::homePath());
    for (QModelIndex above = home; above.isValid(); above = above.parent())
        expand(above);
    setCurrentIndex(home);
    // The folders above home load in the background; bring home into view
    // each time one of them arrives, until its own folder has loaded.
    const QString homePath = QDir::homePath();
    const QString homeParent = QFileInfo(homePath).absolutePath();
    auto keepHomeInView = [this, homePath, homeParent](const QString& loaded) {
        if (!(homePath + QLatin1Char('/')).startsWith(loaded == QStringLiteral("/") ? loaded : loaded + QLatin1Char('/')))
            return;
        const QModelIndex index = m_model->index(homePath);
        for (QModelIndex above = index.parent(); above.isValid(); above = above.parent())
            expand(above);
        scrollTo(index, QAbstractItemView::PositionAtTop);
        if (loaded == homeParent || loaded == homePath)
            disconnect(m_homeLoading);
    };
    m_homeLoading = connect(m_model, &QFileSystemModel::directoryLoaded, this, keepHomeInView);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &TFolderTree::SelectionChanged);
}

std::vector<std::string> TFolderTree::SelectionEntries() const
{
    return m_model->Ticks().Entries(&PathIsFolder);
}

void TFolderTree::ClearSelection()
{
    m_model->Ticks().Clear();
    emit m_model->layoutChanged();
}

void TFolderTree::Refresh()
{
    viewport()->update();
}

void TFolderTree::SetChecked(const std::string& path, bool ticked)
{
    std::string normalised = path;
    while (normalised.size() > 1 && normalised.back() == '/')
        normalised.pop_back();
    m_model->Ticks().SetTicked(normalised, ticked);
    emit m_model->layoutChanged();
}

bool TFolderTree::IsChecked(const std::string& path) const
{
    std::string normalised = path;
    while (normalised.size() > 1 && normalised.back() == '/')
        normalised.pop_back();
    return m_model->Ticks().IsTicked(normalised);
}

void TFolderTree::SetRootFolder(const QString& folder)
{
    const QModelIndex root = m_model->setRootPath(folder);
    setRootIndex(root);
}

} // namespace dorvane::ui
