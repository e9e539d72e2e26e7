/*
 * Checks the new names of the rename rows before any file changes, marking each row with a
 * problem, the row it clashes with, and a readable reason. It plays the renames through in row
 * order over a map of paths. First every old path is claimed by its row. Then each row without a
 * problem frees its old path and takes its new one, so a later row may take a name an earlier row
 * gives up. A name that the map doesn't know is looked up on disk.
 */
#include "rename/engine/NameCheck.h"

#include "rename/engine/NameBuilder.h"
#include "rename/engine/RenameExecution.h"

#include <strings.h>
#include <sys/stat.h>
#include <unordered_map>

namespace dorvane {

namespace {

// Who holds a name while the run is played through.
enum class THolder { hFree, hOutside, hOldNameOfRow, hNewNameOfRow };

struct TOccupant {
    // Row says which row holds the name when a row does. The default is hFree with row 0.
    THolder Holder = THolder::hFree;
    std::size_t Row = 0;
};

std::string Quoted(const std::string& name)
{
    return "'" + name + "'";
}

// On a file system that ignores letter case, "Foto.jpg" finds "foto.jpg":
// the row's own file under another case is no obstacle to its rename.
bool IsOwnFileByAnotherCase(const TRenameRow& row, const struct stat& found)
{
    // The same device and inode mean the entry found is the row's own file. The two names must
    // also have equal length and differ only in letter case.
    struct stat own {};
    return lstat(row.OldPath().c_str(), &own) == 0 && own.st_dev == found.st_dev && own.st_ino == found.st_ino &&
           row.OldName.size() == row.NewName.size() && strcasecmp(row.OldName.c_str(), row.NewName.c_str()) == 0;
}

} // namespace

TNameProblem NameProblemOf(std::string_view oldName, std::string_view newName)
{
    // Exact comparison: a change of letter case alone is a real rename.
    if (newName == oldName)
        return TNameProblem::npUnchanged;
    if (newName.empty())
        return TNameProblem::npEmpty;
    if (!IsPlainFileName(newName))
        return TNameProblem::npInvalid;
    // "a.txt" turned into ".txt" is an emptied name, and a hidden file nobody
    // asked for; a file that was hidden already may stay so.
    if (const TNameParts old = SplitFileName(oldName);
        !old.Stem.empty() && !old.Extension.empty() && SplitFileName(newName).Stem.empty())
        return TNameProblem::npOnlyExtension;
    // Checked after the other rules, against kMaxFileNameBytes in bytes, not in characters.
    if (newName.size() > kMaxFileNameBytes)
        return TNameProblem::npTooLong;
    return TNameProblem::npNone;
}

std::string NameProblemText(const TRenameRow& row)
{
    // OtherRow counts from zero and the text counts from one, so index 2 reads as row 3.
    const std::string otherRow = std::to_string(row.OtherRow + 1);
    switch (row.Problem) {
    case TNameProblem::npNone:
        return {};
    case TNameProblem::npUnchanged:
        return "the new name is the old name";
    case TNameProblem::npEmpty:
        return "the new name is empty";
    case TNameProblem::npOnlyExtension:
        return "nothing is left of the new name but the extension " + Quoted(row.NewName);
    case TNameProblem::npInvalid:
        return Quoted(row.NewName) + " is not a valid file name";
    case TNameProblem::npTooLong:
        return "the new name is longer than " + std::to_string(kMaxFileNameBytes) + " bytes";
    case TNameProblem::npSourceGone:
        return "the file is not there any more";
    case TNameProblem::npListedTwice:
        return "the same file stands in row " + otherRow;
    case TNameProblem::npRepeated:
        return Quoted(row.NewName) + " is the new name of row " + otherRow + " as well";
    case TNameProblem::npHeldByRow:
        return Quoted(row.NewName) + " is still the name of the file in row " + otherRow;
    case TNameProblem::npExists:
        return Quoted(row.NewName) + " exists already";
    case TNameProblem::npSystem:
        // npSystem passes on the row's stored Reason as it is.
        return row.Reason;
    }
    return {};
}

std::size_t CheckNewNames(std::vector<TRenameRow>& rows)
{
    // Names the run itself holds or frees; any other name is looked up.
    std::unordered_map<std::string, TOccupant> names;
    // Each row can add its old path and its new path.
    names.reserve(rows.size() * 2);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        TRenameRow& row = rows[i];
        // Results of an earlier check are reset, so the check can run again on the same rows.
        row.Problem = TNameProblem::npNone;
        row.OtherRow = 0;
        row.Reason.clear();
        // try_emplace keeps the first row for a path. A repeat is marked as listed twice, with
        // that first row as OtherRow.
        const auto [held, fresh] = names.try_emplace(row.OldPath(), TOccupant{THolder::hOldNameOfRow, i});
        if (!fresh) {
            row.Problem = TNameProblem::npListedTwice;
            row.OtherRow = held->second.Row;
        }
    }
    // The map is asked first, so the run's own changes take precedence over the disk. Otherwise
    // lstat decides, and a missing entry or the row's own file under another case counts as free.
    auto holderOf = [&names](const TRenameRow& row) {
        const std::string path = row.NewPath();
        if (const auto known = names.find(path); known != names.end())
            return known->second;
        struct stat found {};
        if (lstat(path.c_str(), &found) != 0 || IsOwnFileByAnotherCase(row, found))
            return TOccupant{};
        return TOccupant{THolder::hOutside, 0};
    };

    std::size_t problems = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        TRenameRow& row = rows[i];
        if (row.Problem == TNameProblem::npNone)
            row.Problem = NameProblemOf(row.OldName, row.NewName);
        struct stat own {};
        // lstat, so a link as the row's file counts as present even when its target is gone.
        if (row.Problem == TNameProblem::npNone && lstat(row.OldPath().c_str(), &own) != 0)
            row.Problem = TNameProblem::npSourceGone;
        if (row.Problem == TNameProblem::npNone) {
            const TOccupant holder = holderOf(row);
            switch (holder.Holder) {
            case THolder::hFree:
                // With rows a to b and then b to c, b is still row 1's old name when row 0 is
                // checked, so row 0 is held by a row. In the order b to c and then a to b, row 0
                // frees b first and both rows pass.
                names[row.OldPath()] = TOccupant{};
                names[row.NewPath()] = TOccupant{THolder::hNewNameOfRow, i};
                break;
            case THolder::hOutside:
                row.Problem = TNameProblem::npExists;
                break;
            case THolder::hOldNameOfRow:
                row.Problem = TNameProblem::npHeldByRow;
                row.OtherRow = holder.Row;
                break;
            case THolder::hNewNameOfRow:
                row.Problem = TNameProblem::npRepeated;
                row.OtherRow = holder.Row;
                break;
            }
        }
        if (row.Problem != TNameProblem::npNone) {
            // Only rows with a problem get a reason. The count returned is the number of such
            // rows, 0 when every row can be renamed.
            row.Reason = NameProblemText(row);
            ++problems;
        }
    }
    return problems;
}

} // namespace dorvane
