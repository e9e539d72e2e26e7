/*
 * Shows the file system as a lazily loaded, checkable tree whose ticks are kept by path in
 * TickState rather than in the items. A click toggles a path through SetTicked, which drops every
 * mark below it and stores a mark only where it differs from what the nearest mark above gives.
 * Entries turns the marks into selection entries by listing folders on disk at that moment.
 * FolderTreeModel owns a Node tree built folder by folder in Load, which skips the trash folders
 * found by TrashFolders. TFolderTree opens the tree at the home folder and keeps open folders
 * across Refresh.
 */
#include "app/ui/FolderTree.h"

#include "app/engine/FolderEnumerator.h"
#include "app/ui/Paths.h"
#include "platform/engine/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvane::ui {

namespace {

bool IsBelow(const std::string& path, const std::string& ancestor)
{
    // Strictly below, by whole path components: "/home/u" is below "/home", but "/homes" and
    // "/home" itself are not; below "/", any absolute path longer than one byte counts.
    if (ancestor == "/")
        return path.size() > 1 && path[0] == '/';
    return path.size() > ancestor.size() + 1 && path.compare(0, ancestor.size(), ancestor) == 0 &&
           path[ancestor.size()] == '/';
}

std::string Join(const std::string& folder, const std::string& name)
{
    // Avoids a doubled slash when the folder is the root: "/" and "etc" give "/etc".
    return folder == "/" ? folder + name : folder + "/" + name;
}

std::string ParentOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    // A slash at position 0, or no slash at all, gives "/", so "/etc" has the parent "/" and so
    // does "/" itself; "/etc/x" gives "/etc".
    return slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
}

std::string Normalised(std::string path)
{
    // A lone "/" stays intact, while "/home/" and "/home//" both become "/home", so each folder
    // has one key in the marks and in lookups.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// A real folder, not a link to one: a ticked link is a link entry.
bool IsRealFolder(const std::string& path)
{
    // lstat does not follow links, so a link to a folder reports as a link and is not counted as a
    // folder.
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

bool TickState::IsExcluded(const std::string& path) const
{
    // An excluded folder covers itself and everything below it.
    return std::any_of(m_excluded.begin(), m_excluded.end(),
                       [&](const std::string& folder) { return path == folder || IsBelow(path, folder); });
}

bool TickState::HasExcludedBelow(const std::string& path) const
{
    // True when some excluded folder lies strictly inside path, such as a trash folder under the
    // home folder when path is the home folder.
    return std::any_of(m_excluded.begin(), m_excluded.end(),
                       [&](const std::string& folder) { return IsBelow(folder, path); });
}

bool TickState::IsTicked(const std::string& path) const
{
    // The nearest explicit mark at or above path decides.
    std::string probe = path;
    while (true) {
        // A mark found at an ancestor is inherited only when path is not excluded; an excluded
        // path is ticked only by its own true mark. Example: with {"/home": true}, "/home/u/a"
        // walks up to "/home" and is ticked.
        if (const auto it = m_marks.find(probe); it != m_marks.end())
            return it->second && (!IsExcluded(path) || probe == path);
        // No mark up to the root means unticked; an empty path stops at once.
        if (probe == "/" || probe.empty())
            return false;
        probe = ParentOf(probe);
    }
}

bool TickState::HasMarksBelow(const std::string& path) const
{
    // The map is sorted, so paths below path follow it. Keys that start with the same bytes but
    // are not below, like "/home-x" for "/home" ('-' sorts before '/'), can come in between and
    // are skipped. The scan stops at the first key that no longer starts with path.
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
        // Same ordering as in HasMarksBelow; erase returns the next iterator, so the scan goes on
        // without skipping a key.
        if (IsBelow(it->first, path))
            it = m_marks.erase(it);
        else if (it->first.compare(0, path.size(), path) == 0)
            ++it;
        else
            break;
    }
    // Once its own mark is gone, the path shows what the nearest mark above gives.
    m_marks.erase(path);
    // A mark is stored only when the click differs from that inherited state, keeping the map
    // minimal. Example: with {"/home": true}, unticking "/home/u" stores false, and ticking it
    // again just erases that false mark.
    if (IsTicked(path) != ticked)
        m_marks[path] = ticked;
}

std::vector<std::string> TickState::Entries() const
{
    std::vector<std::string> out;
    // Outermost ticks are taken in the map's byte order of paths; unticks only matter through
    // IsTicked and HasMarksBelow.
    for (const auto& [path, ticked] : m_marks) {
        if (!ticked)
            continue;
        // Only outermost ticks: one below another tick is emitted by the
        // expansion of that one.
        bool nested = false;
        // The walk goes on past unticked marks. With {"/a": true, "/a/b": false, "/a/b/c": true},
        // "/a/b/c" is skipped here because "/a" is ticked. It is reached instead through
        // EmitTicked("/a") and then EmitUnticked("/a/b").
        for (std::string probe = path; probe != "/" && !nested;) {
            probe = ParentOf(probe);
            const auto mark = m_marks.find(probe);
            nested = mark != m_marks.end() && mark->second;
        }
        if (nested)
            continue;
        // The disk decides whether the mark is a folder, so a ticked path that is a link or no
        // longer a folder takes the single-entry branch.
        EmitTicked(path, IsRealFolder(path), out);
    }
    return out;
}

void TickState::EmitTicked(const std::string& path, bool isFolderPath, std::vector<std::string>& out) const
{
    // A path not known as a real folder gives one file entry.
    if (!isFolderPath) {
        out.push_back(TreeEntryOfFile(path));
        return;
    }
    // A folder with nothing marked or excluded inside is covered by one folder entry. Otherwise it
    // is replaced by its children as read from disk now.
    if (!HasMarksBelow(path) && !HasExcludedBelow(path)) {
        out.push_back(TreeEntryOfFolder(path));
        return;
    }
    // Each child is handled by its effective tick: ticked children recurse here, unticked folders
    // are searched for re-ticks by EmitUnticked, and unticked files are dropped.
    for (const DirEntry& entry : ListDirectory(WithTrailingSeparator(path), "*", ListWhat::Everything)) {
        const std::string child = Join(path, entry.name);
        // What the walk of the whole folder would give, less what is
        // unticked: files and real folders. A link to a folder is not
        // walked into there, so it adds nothing here either unless it was
        // ticked itself; fifos, sockets and dangling links are no files.
        const bool ownTick = m_marks.contains(child);
        if (entry.kind == EntryKind::Other || (entry.kind == EntryKind::LinkToDirectory && !ownTick))
            continue;
        const bool childIsFolder = entry.kind == EntryKind::Directory;
        // An excluded child counts as ticked only with its own mark, so a trash folder inside a
        // ticked folder falls to EmitUnticked and adds only the ticks made inside it.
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
        // Every ticked mark below path is a candidate, whatever its depth, in map order.
        if (!ticked || !IsBelow(marked, path))
            continue;
        bool nested = false;
        // Only marks strictly between marked and path can cover it. With "/u" unticked and "/u/a"
        // and "/u/a/b" ticked, only "/u/a" is emitted, and its own expansion handles "/u/a/b".
        for (std::string probe = ParentOf(marked); probe != path && !nested; probe = ParentOf(probe)) {
            const auto mark = m_marks.find(probe);
            nested = mark != m_marks.end() && mark->second;
        }
        if (!nested)
            EmitTicked(marked, IsRealFolder(marked), out);
    }
}

std::vector<std::string> TrashFolders()
{
    std::vector<std::string> candidates;
    // The per-user trash under the data folder is the first candidate when Qt reports that folder.
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!data.isEmpty())
        candidates.push_back(PathBytes(data) + "/Trash");
    const std::string uid = std::to_string(getuid());
    // Each mounted file system may hold a shared .Trash or a per-user .Trash-<uid> at its top;
    // without the mounts file, only the data-folder trash is tried.
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    if (mounts.open(QIODevice::ReadOnly)) {
        while (!mounts.atEnd()) {
            // Fields are split on single blanks and the mount point is the second; shorter lines
            // are skipped.
            const QList<QByteArray> fields = mounts.readLine().split(' ');
            if (fields.size() < 2)
                continue;
            // Blanks and other bytes in the mount point are written as \ooo.
            std::string point;
            const QByteArray raw = fields[1];
            for (qsizetype i = 0; i < raw.size(); ++i) {
                // A backslash followed by three octal digits becomes one byte, e.g. "\040" gives a
                // blank. A backslash without such digits is kept as it is.
                if (raw[i] == '\\' && i + 3 < raw.size()) {
                    bool ok = false;
                    const int value = raw.mid(i + 1, 3).toInt(&ok, 8);
                    if (ok) {
                        point += static_cast<char>(value);
                        i += 3;
                        continue;
                    }
                }
                point += raw[i];
            }
            // For the root mount the base is empty, giving "/.Trash-<uid>" rather than
            // "//.Trash-<uid>".
            const std::string base = point == "/" ? std::string() : point;
            candidates.push_back(base + "/.Trash-" + uid);
            candidates.push_back(base + "/.Trash");
        }
    }
    std::vector<std::string> existing;
    // Only candidates that exist as real folders, not links, are kept, and each only once, since a
    // mount point can appear on several lines.
    for (const std::string& folder : candidates)
        if (IsRealFolder(folder) && std::find(existing.begin(), existing.end(), folder) == existing.end())
            existing.push_back(folder);
    return existing;
}

// A loaded item: its full byte path, its shown name, its kind, its owner and its row there;
// children are owned by the node and filled once by Load.
struct FolderTreeModel::Node {
    std::string path;
    std::string name;
    EntryKind kind = EntryKind::Directory;
    Node* parent = nullptr;
    // Equals the node's position in parent->children; parent(), IndexOf and TicksChanged build
    // indexes from it.
    int row = 0;
    bool loaded = false;
    std::vector<std::unique_ptr<Node>> children;
};

FolderTreeModel::FolderTreeModel(bool showFiles, QObject* parent)
    : QAbstractItemModel(parent), m_showFiles(showFiles), m_root(std::make_unique<Node>())
{
    // The invisible root holds the one top item "/".
    m_root->loaded = true;
    auto top = std::make_unique<Node>();
    top->path = "/";
    top->name = "/";
    top->parent = m_root.get();
    m_root->children.push_back(std::move(top));
    // Trash folders are excluded before any folder is listed, so Load already leaves them out.
    m_ticks.SetExcluded(TrashFolders());
}

FolderTreeModel::~FolderTreeModel() = default;

FolderTreeModel::Node* FolderTreeModel::NodeOf(const QModelIndex& index) const
{
    // An invalid index stands for the invisible root, so rowCount({}) is 1, the "/" item.
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : m_root.get();
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const Node* node = NodeOf(parent);
    if (column != 0 || row < 0 || row >= static_cast<int>(node->children.size()))
        return {};
    return createIndex(row, 0, node->children[static_cast<std::size_t>(row)].get());
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const
{
    const Node* node = NodeOf(child);
    // The "/" item hangs directly under the invisible root and so has no parent index.
    if (!child.isValid() || node->parent == m_root.get())
        return {};
    return createIndex(node->parent->row, 0, node->parent);
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const
{
    return static_cast<int>(NodeOf(parent)->children.size());
}

int FolderTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool FolderTreeModel::hasChildren(const QModelIndex& parent) const
{
    const Node* node = NodeOf(parent);
    if (node->kind != EntryKind::Directory)
        return false; // files, and links to folders, which are never opened
    // A folder not yet listed claims children, so the view shows an expander and calls fetchMore;
    // once listed, an empty folder loses the expander.
    return !node->loaded || !node->children.empty();
}

bool FolderTreeModel::canFetchMore(const QModelIndex& parent) const
{
    const Node* node = NodeOf(parent);
    return node->kind == EntryKind::Directory && !node->loaded;
}

void FolderTreeModel::fetchMore(const QModelIndex& parent)
{
    Load(NodeOf(parent));
}

void FolderTreeModel::Load(Node* node)
{
    if (node->loaded || node->kind != EntryKind::Directory)
        return;
    // Set before listing, so a folder that lists nothing is not listed again until Reload.
    node->loaded = true;
    std::vector<DirEntry> folders, files;
    for (DirEntry& entry : ListDirectory(WithTrailingSeparator(node->path), "*", ListWhat::Everything)) {
        // Other entries and excluded paths are never shown; links to folders go with the folders.
        if (entry.kind == EntryKind::Other || m_ticks.IsExcluded(Join(node->path, entry.name)))
            continue;
        if (entry.kind == EntryKind::File)
            files.push_back(std::move(entry));
        else
            folders.push_back(std::move(entry));
    }
    // Folders and links to them come before files, each group in listing order; files are dropped
    // when the tree shows folders only.
    if (m_showFiles)
        folders.insert(folders.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
    if (folders.empty())
        return;
    const QModelIndex parentIndex = node == m_root.get() ? QModelIndex() : createIndex(node->row, 0, node);
    // Rows are appended from 0, since a folder has no children while unloaded.
    beginInsertRows(parentIndex, 0, static_cast<int>(folders.size()) - 1);
    for (DirEntry& entry : folders) {
        auto child = std::make_unique<Node>();
        child->path = Join(node->path, entry.name);
        child->name = std::move(entry.name);
        child->kind = entry.kind;
        child->parent = node;
        // The size before push_back gives rows 0, 1, 2 … matching the positions in children.
        child->row = static_cast<int>(node->children.size());
        node->children.push_back(std::move(child));
    }
    endInsertRows();
}

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const
{
    const Node* node = NodeOf(index);
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // The name is decoded only for display; the node keeps its bytes for ticks and entries.
        return DisplayPath(node->name);
    case Qt::ToolTipRole:
        return DisplayPath(node->path);
    case Qt::DecorationRole:
        return m_icons.icon(node->kind == EntryKind::File ? QFileIconProvider::File : QFileIconProvider::Folder);
    case Qt::CheckStateRole:
        // A tick wins. Otherwise any mark below, tick or untick, shows the item as partly checked:
        // "/home" with "/home/u" ticked is partly checked.
        if (m_ticks.IsTicked(node->path))
            return Qt::Checked;
        return m_ticks.HasMarksBelow(node->path) ? Qt::PartiallyChecked : Qt::Unchecked;
    default:
        return {};
    }
}

bool FolderTreeModel::setData(const QModelIndex& index, const QVariant&, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole)
        return false;
    const std::string& path = NodeOf(index)->path;
    // The value Qt passes is ignored: each check-box edit toggles the item's effective tick, and
    // SetTicked applies it to the whole subtree.
    m_ticks.SetTicked(path, !m_ticks.IsTicked(path));
    TicksChanged();
    return true;
}

Qt::ItemFlags FolderTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

void FolderTreeModel::TicksChanged()
{
    // Ancestors and loaded descendants may show a new state.
    std::vector<Node*> pending{m_root.get()};
    // Walks every loaded node with an explicit stack and reports rows 0 to size-1 of each node
    // that has children.
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        if (node->children.empty())
            continue;
        const QModelIndex parentIndex = node == m_root.get() ? QModelIndex() : createIndex(node->row, 0, node);
        emit dataChanged(index(0, 0, parentIndex), index(static_cast<int>(node->children.size()) - 1, 0, parentIndex),
                         {Qt::CheckStateRole});
        for (const auto& child : node->children)
            pending.push_back(child.get());
    }
    // Emitted once, after all rows; TFolderTree forwards it as SelectionChanged.
    emit TicksEdited();
}

QModelIndex FolderTreeModel::IndexOf(const std::string& path)
{
    const std::string wanted = Normalised(path);
    // Only absolute paths are looked up; an empty or relative path gives an invalid index.
    if (wanted.empty() || wanted[0] != '/')
        return {};
    Node* node = m_root->children.front().get();
    // Each step takes the name up to the next slash, lists the current folder if needed and
    // descends. "/" itself skips the loop and returns the top item; "/home/u" looks up "home"
    // under "/", then "u" under "/home".
    std::size_t start = 1;
    while (start < wanted.size()) {
        const std::size_t slash = wanted.find('/', start);
        const std::string name = wanted.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        Load(node);
        const auto child = std::find_if(node->children.begin(), node->children.end(),
                                        [&](const std::unique_ptr<Node>& c) { return c->name == name; });
        // Names left out by Load, such as trash folders, and anything inside a link to a folder,
        // which Load never lists, are not found.
        if (child == node->children.end())
            return {};
        node = child->get();
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return createIndex(node->row, 0, node);
}

std::string FolderTreeModel::PathOf(const QModelIndex& index) const
{
    return index.isValid() ? NodeOf(index)->path : std::string();
}

void FolderTreeModel::Reload()
{
    beginResetModel();
    Node* top = m_root->children.front().get();
    // Only the "/" item's children are dropped, and every Node below goes with them, so indexes
    // from before the reset must not be used.
    top->children.clear();
    top->loaded = false;
    m_ticks.SetExcluded(TrashFolders());
    endResetModel();
}

TFolderTree::TFolderTree(const QString& objectName, bool showFiles, QWidget* parent)
    : QTreeView(parent), m_model(new FolderTreeModel(showFiles, this))
{
    setObjectName(objectName);
    setModel(m_model);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setAnimated(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Open the tree at the user's home folder: every folder above it expanded.
    const QModelIndex home = m_model->IndexOf(PathBytes(QDir::homePath()));
    // IndexOf lists the folders on the way; expanding each ancestor, from the nearest upward,
    // opens the path to home.
    for (QModelIndex above = home.parent(); above.isValid(); above = above.parent())
        expand(above);
    if (home.isValid()) {
        setCurrentIndex(home);
        scrollTo(home, QAbstractItemView::PositionAtTop);
    }
    connect(m_model, &FolderTreeModel::TicksEdited, this, &TFolderTree::SelectionChanged);
}

void TFolderTree::showEvent(QShowEvent* event)
{
    QTreeView::showEvent(event);
    if (!m_homeInViewPending)
        return;
    // Only on the first show. The queued call runs after layout, when the view's height is known,
    // so PositionAtTop can place the current item.
    m_homeInViewPending = false;
    // Once laid out: the home folder at the top of the view.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (currentIndex().isValid())
                scrollTo(currentIndex(), QAbstractItemView::PositionAtTop);
        },
        Qt::QueuedConnection);
}

std::vector<std::string> TFolderTree::SelectionEntries() const
{
    // Read from disk on each call, so the entries follow the folders as they are now.
    return m_model->Ticks().Entries();
}

void TFolderTree::ClearSelection()
{
    m_model->Ticks().Clear();
    m_model->TicksChanged();
}

void TFolderTree::Refresh()
{
    // List the folders again, keeping what was open and where the tree stood.
    std::vector<std::string> open;
    // Expanded items are collected depth first, descending only into expanded folders, and kept as
    // paths because Reload destroys the indexes.
    std::vector<QModelIndex> pending{rootIndex()};
    while (!pending.empty()) {
        const QModelIndex parent = pending.back();
        pending.pop_back();
        for (int row = 0; row < m_model->rowCount(parent); ++row) {
            const QModelIndex child = m_model->index(row, 0, parent);
            if (isExpanded(child)) {
                open.push_back(m_model->PathOf(child));
                pending.push_back(child);
            }
        }
    }
    const std::string root = m_model->PathOf(rootIndex());
    const std::string current = m_model->PathOf(currentIndex());
    m_model->Reload();
    // Each saved path is looked up again, which lists the folders on its way; a path that has gone
    // gives an invalid index.
    if (!root.empty())
        setRootIndex(m_model->IndexOf(root));
    for (const std::string& path : open)
        expand(m_model->IndexOf(path));
    if (!current.empty())
        setCurrentIndex(m_model->IndexOf(current));
}

void TFolderTree::SetChecked(const std::string& path, bool ticked)
{
    // Normalised so "/a/" and "/a" name the same mark; TicksChanged refreshes the rows and emits
    // TicksEdited.
    m_model->Ticks().SetTicked(Normalised(path), ticked);
    m_model->TicksChanged();
}

bool TFolderTree::IsChecked(const std::string& path) const
{
    return m_model->Ticks().IsTicked(Normalised(path));
}

void TFolderTree::SetRootFolder(const QString& folder)
{
    SetRootFolder(PathBytes(folder));
}

void TFolderTree::SetRootFolder(const std::string& folder)
{
    // A folder not in the tree gives an invalid index.
    setRootIndex(m_model->IndexOf(folder));
}

} // namespace dorvane::ui
