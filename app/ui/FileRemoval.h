#pragma once
// What the result lists' "Löschen" asks and says: the question names whether
// the files go to the trash or are deleted for good, and a file that could
// not be removed gets its reason in German.

#include "platform/engine/Trash.h"

#include <QString>

namespace dorvane::ui {

// "Sind Sie sicher, dass Sie die gewählten" CR LF "Dateien löschen möchten?",
// followed by what will happen to them.
QString DeleteQuestion(bool toTrash);

// Why a file stayed where it was.
QString RemoveFailureText(const TRemoveResult& result);

} // namespace dorvane::ui
