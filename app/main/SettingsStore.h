#pragma once
// Reading and writing the preferences with QSettings in its native
// format: an INI file "Dorvane.conf" under $XDG_CONFIG_HOME/Velbrook/.

#include "app/engine/Settings.h"

#include <QString>

namespace dorvane::ui {

class SettingsStore {
public:
    // Whether the settings file exists at all (nothing is created by reading).
    static bool Exists();
    // Every value present and readable is taken; the others keep their defaults.
    static TSettings Load();
    // Writes the values of the settings panel (not CheckUpdate).
    static bool SavePanelValues(const TSettings& settings);
    static bool SaveCheckUpdate(bool checkUpdate);
    static QString FilePath();
};

} // namespace dorvane::ui
