#pragma once
// Opening a file or folder whose name is kept as bytes. A name that is valid
// UTF-8 is handed to the desktop as a path; any other name as a file URL
// built from its bytes (each byte outside the plain characters written as
// %XX), which file managers and the desktop's opener resolve to those bytes.

#include <QString>

#include <string>

class QWidget;

namespace dorvane::ui {

// The file URL of a path's bytes: "file://" + percent-encoded bytes, '/' kept.
QString FileUrlOfBytes(const std::string& path);

// Opens path with the desktop's associated program. When nothing could be
// started, tells the user which file could not be opened (parent: the
// message's owner) and returns false.
bool OpenPathBytes(QWidget* parent, const std::string& path);

} // namespace dorvane::ui
