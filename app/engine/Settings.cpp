/*
 * Reads the user preferences from an INI-style file without Qt and fills a TSettings from them.
 * ReadSettingsFile collects the value of each known key found under [General], and
 * ParseWholeNumber turns that value into a whole number or nothing. SettingOrDefault then maps the
 * result to the field's value: kRanges clamps the ranged fields to their fallback, and every other
 * name is read as a boolean that defaults to true.
 */
#include "app/engine/Settings.h"

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace dorvane {

namespace {

// A stored number in low..high inclusive is kept; anything else, or no value at all, gives
// fallback.
struct Range {
    const char* name;
    int low;
    int high;
    int fallback;
};

// Names absent from this table are read as booleans. Example: DeletionType stored as 5 exceeds
// high 3 and gives 0.
constexpr Range kRanges[] = {
    {kSettingCompressionType, 0, kCompressionTypeCount - 1, static_cast<int>(TCompressorFamily::Zlib)},
    {kSettingCompressionPriority, 0, kCompressionPriorityCount - 1, static_cast<int>(TCompressionPriority::Time)},
    {kSettingDeletionType, 0, 3, 0},
    {kSettingContainerFormat, 0, 1, 0},
};

std::optional<long long> ParseWholeNumber(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // The whole text must be consumed: "12" gives 12, while "12x" stops early and gives nothing.
    // strtoll itself skips leading whitespace and accepts a sign.
    if (end == text.c_str() || *end != '\0')
        return std::nullopt;
    return value;
}

std::string Trim(const std::string& text)
{
    // Removing '\r' lets files with CRLF line ends parse; an all-blank line gives an empty string.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

} // namespace

int SettingOrDefault(const char* name, std::optional<long long> stored)
{
    for (const Range& range : kRanges) {
        if (std::strcmp(range.name, name) != 0)
            continue;
        if (!stored || *stored < range.low || *stored > range.high)
            return range.fallback;
        return static_cast<int>(*stored);
    }
    // Booleans: default true; any stored number other than 0 reads as true.
    if (!stored)
        return 1;
    return *stored != 0 ? 1 : 0;
}

std::string SettingsFilePath()
{
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home != nullptr)
        base = std::string(home) + "/.config";
    return base + "/Velbrook/Dorvane.conf";
}

TSettings ReadSettingsFile(const std::string& path)
{
    constexpr int kCount = 7;
    std::optional<long long> values[kCount];
    const char* names[kCount] = {kSettingCompressionType, kSettingCompressionPriority, kSettingDeletionType,
                                 kSettingIgnoreZerofiles, kSettingCheckUpdate,         kSettingContainerFormat,
                                 kSettingDeleteToTrash};
    // A file that cannot be opened skips the loop, so every field takes its default.
    std::ifstream in(path);
    std::string line;
    // Lines before any section header count as [General]; any other header stops reading until
    // [General] appears again.
    bool inGeneral = true;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            inGeneral = line == "[General]";
            continue;
        }
        const auto eq = line.find('=');
        if (!inGeneral || eq == std::string::npos)
            continue;
        const std::string key = Trim(line.substr(0, eq));
        // A key given twice keeps its last value, and an unparsable last value gives the default.
        for (int i = 0; i < kCount; ++i)
            if (key == names[i])
                values[i] = ParseWholeNumber(Trim(line.substr(eq + 1)));
    }
    TSettings settings;
    settings.CompressionType = SettingOrDefault(names[0], values[0]);
    settings.CompressionPriority = SettingOrDefault(names[1], values[1]);
    settings.DeletionType = SettingOrDefault(names[2], values[2]);
    settings.IgnoreZerofiles = SettingOrDefault(names[3], values[3]) != 0;
    settings.CheckUpdate = SettingOrDefault(names[4], values[4]) != 0;
    settings.ContainerFormat = SettingOrDefault(names[5], values[5]);
    settings.DeleteToTrash = SettingOrDefault(names[6], values[6]) != 0;
    return settings;
}

} // namespace dorvane
