#pragma once
// Where the tree files lie, which set is shown, and the tabs that switch between sets.
#include <string>
#include <string_view>
#include <vector>

namespace tavorin {

// `programDir` + "daten/" when that is a directory, else `programDir` (which ends in "/").
std::string ChooseDataDir(const std::string& programDir);

// Names in a directory, files and directories alike, hidden ones too, in name order (ASCII
// case folded first, then bytes, so the order is the same on every machine). A directory that
// cannot be read lists nothing.
std::vector<std::string> ListDirectory(const std::string& dir);

// Whether the file `name` belongs to the set `setName` (file names, no folder): it is the base
// of `setName` (the part before its last "."), ASCII case folded, alone or followed by "." and
// anything.
bool BelongsToSet(std::string_view name, std::string_view setName);

// Full paths of the configuration set: every name of `configName`'s directory that belongs to
// it (BelongsToSet), in name order. An empty `configName` names no set.
std::vector<std::string> ConfigSetFiles(const std::string& dataDir, const std::string& configName);

// The same from names of that directory already listed (ListDirectory of the folder that
// `dataDir` + `configName` lies in), for a caller that looks at many sets of one folder.
std::vector<std::string> ConfigSetFiles(const std::string& dataDir, const std::string& configName,
                                        const std::vector<std::string>& listed);

// The folder `dataDir` + `configName` lies in, as ListDirectory takes it ("" for the current).
std::string SetFolderOf(const std::string& dataDir, const std::string& configName);

// One tab per ".ini" name (HasIniExtension) of the data directory; none when there is only one such
// name. The tab whose text equals the base of `configName` (ASCII case folded) is selected, the
// first one otherwise.
struct TabSet {
    std::vector<std::string> texts;
    int selected = -1;
};
TabSet FindTabs(const std::vector<std::string>& names, const std::string& configName);

// A name without its last `count` characters, of UTF-8 or else of Windows-1252; empty when it
// has no more.
std::string DropLastChars(const std::string& name, size_t count);

} // namespace tavorin
