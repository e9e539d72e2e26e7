/*
 * Builds the German texts of a delete. The confirmation question gets a closing paragraph that
 * depends on whether the files go to the trash. The reason shown for a file that stayed is chosen
 * from a TRemoveResult's failure kind.
 */
#include "app/ui/FileRemoval.h"

#include <cstring>

namespace dorvane::ui {

QString DeleteQuestion(bool toTrash)
{
    const QString question = QStringLiteral("Sind Sie sicher, dass Sie die gewählten\r\nDateien löschen möchten?");
    // The shared question gets a blank line (two CR LF pairs) and then one of two endings: moved
    // to the trash, or deleted for good with no way back.
    if (toTrash)
        return question + QStringLiteral("\r\n\r\nDie Dateien werden in den Papierkorb verschoben.");
    return question + QStringLiteral("\r\n\r\nDie Dateien werden endgültig gelöscht; sie kommen nicht in den "
                                     "Papierkorb und lassen sich nicht wiederherstellen.");
}

QString RemoveFailureText(const TRemoveResult& result)
{
    switch (result.Failure) {
    // No failure gives an empty text.
    case TRemoveFailure::None:
        return {};
    case TRemoveFailure::Missing:
        return QStringLiteral("Die Datei ist nicht mehr vorhanden.");
    case TRemoveFailure::ReadOnly:
        return QStringLiteral("Die Datei ist schreibgeschützt.");
    case TRemoveFailure::NoTrash:
        return QStringLiteral("Kein nutzbarer Papierkorb auf diesem Dateisystem; die Datei wurde nicht gelöscht.");
    // A System failure leaves the switch and is described by the C library's message for
    // result.Error, decoded from the local 8-bit encoding.
    case TRemoveFailure::System:
        break;
    }
    return QStringLiteral("Die Datei konnte nicht entfernt werden: %1")
        .arg(QString::fromLocal8Bit(std::strerror(result.Error)));
}

} // namespace dorvane::ui
