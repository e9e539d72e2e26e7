#include "search/engine/ExportFileList.h"

#include "platform/engine/SafeOutputFile.h"

#include <stdexcept>

namespace dorvane {

namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& reason)
{
    throw std::runtime_error("Cannot create file \"" + path + "\". " + reason);
}

} // namespace

void ExportFileList(const std::string& target, const std::vector<std::string>& lines)
{
    std::string content;
    std::size_t total = 0;
    for (const std::string& line : lines)
        total += line.size() + 2;
    content.reserve(total);
    for (const std::string& line : lines)
        content.append(line).append("\r\n");

    // The user picked this name in the export dialog: a link standing there
    // is written through (its target gets the list), an existing file is
    // replaced as a whole and keeps its permissions.
    TSafeOutputOptions options;
    options.link = TLinkAtDestination::WriteThrough;
    options.existing = TExistingDestination::Replace;
    TSafeOutputFile output;
    if (!output.Create(target, options) ||
        !output.Write(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()) || !output.Commit())
        Fail(target, output.Error());
}

} // namespace dorvane
