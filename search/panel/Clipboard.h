#pragma once
// Puts files on the clipboard the way file managers expect them, so that a
// paste there copies the files: text/uri-list, x-special/gnome-copied-files
// ("copy" followed by the URIs) and the paths as plain text, one per line.
// Shared by the search and duplicate result lists.

#include <QMimeData>

#include <string>
#include <vector>

namespace dorvane::ui {

// file:// URI of a path given as bytes; every byte outside the unreserved set
// and '/' is percent-encoded, so names that are not UTF-8 survive.
QByteArray FileUri(const std::string& path);

// The clipboard content for paths (full paths, as bytes). Caller owns it.
QMimeData* FileListMimeData(const std::vector<std::string>& paths);

// Replaces the clipboard content by paths. An empty list leaves the
// clipboard unchanged.
void CopyFilesToClipboard(const std::vector<std::string>& paths);

} // namespace dorvane::ui
