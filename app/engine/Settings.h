#pragma once
// The user preferences and their defaults. The window keeps them in
// QSettings (an INI file under $XDG_CONFIG_HOME/Velbrook/); the command line
// reads the same file through ReadSettingsFile.

#include "crypto/container/CompressionMethod.h"

#include <optional>
#include <string>

namespace dorvane {

struct TSettings {
    // A TCompressorFamily and a TCompressionPriority number (the method table's).
    int CompressionType = static_cast<int>(TCompressorFamily::Zlib);
    int CompressionPriority = static_cast<int>(TCompressionPriority::Time);
    int DeletionType = 0; // 0 plain delete, 1..3 overwrite schemes
    bool IgnoreZerofiles = true;
    bool CheckUpdate = true;
    int ContainerFormat = 0;   // new containers: 0 compatible (.dvc 4.02), 1 sealed
    bool DeleteToTrash = true; // "Löschen" in the results moves files to the trash
};

// Value names as stored.
inline constexpr const char* kSettingCompressionType = "CompressionType";
inline constexpr const char* kSettingCompressionPriority = "CompressionPriority";
inline constexpr const char* kSettingDeletionType = "DeletionType";
inline constexpr const char* kSettingIgnoreZerofiles = "IgnoreZerofiles";
inline constexpr const char* kSettingCheckUpdate = "CheckUpdate";
inline constexpr const char* kSettingContainerFormat = "ContainerFormat";
inline constexpr const char* kSettingDeleteToTrash = "DeleteToTrash";

// Reads one stored number for a field: a value that is not a whole number, or
// lies outside the field's range, gives the field's default.
int SettingOrDefault(const char* name, std::optional<long long> stored);

// The settings file's path: $XDG_CONFIG_HOME (or ~/.config) + "/Velbrook/Dorvane.conf".
std::string SettingsFilePath();

// Reads the settings file without Qt; a missing file or value gives defaults.
TSettings ReadSettingsFile(const std::string& path);

} // namespace dorvane
