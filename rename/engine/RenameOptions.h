#pragma once
// The rules of the batch rename as the rules page sets them. Texts are byte
// strings (UTF-8 from the window), the same form file names are carried in.

#include <string>

namespace dorvane {

enum class TRenameNameSource {
    nsOld,     // "Bisherigen Dateinamen verwenden": the current stem
    nsNew,     // "Neuen Dateinamen verwenden": one fixed text for every row
    nsReplace, // "In Dateiname ersetzen": the stem with a text replaced
};

// Items of the date source drop-down, in its order.
enum class TRenameDateType {
    dtCurrent,  // "Aktuelles Datum"
    dtChange,   // "Änderungsdatum der Datei"
    dtCreation, // "Erstellungsdatum der Datei"
    dtAccess,   // "Zugriffsdatum der Datei"
};

struct TRenameOptions {
    TRenameNameSource NameSource = TRenameNameSource::nsOld;
    std::string NewName;    // FlatEditRenameNew
    std::string ReplaceOld; // FlatEditRenameReplaceOld
    std::string ReplaceNew; // FlatEditRenameReplaceNew

    bool AddText = false;     // "Zeichenfolge anfügen"
    std::string Text;         // FlatEditRenameTextAdd
    bool TextInFront = false; // position "vorne" (else "hinten")

    bool AddNumbers = false;     // "Nummerierung anfügen"
    bool NumbersAtStart = false; // "Ziffern vorne einsetzen" (else "hinten anhängen")
    std::string NumbersSeparator = " - ";
    int NumbersDigits = 0; // 0 = "automatisch", else 2..10

    bool AddDate = false; // "Datum/Uhrzeit anfügen"
    TRenameDateType DateType = TRenameDateType::dtCurrent;
    bool DatePart = true; // "Datum anhängen"
    bool TimePart = true; // "Uhrzeit anhängen"
};

} // namespace dorvane
