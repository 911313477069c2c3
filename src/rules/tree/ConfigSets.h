#pragma once
// Where the tree files lie, which set is shown, and the tabs that switch between sets.
#include <string>
#include <vector>

namespace tavorin {

// `programDir` + "daten/" when that is a directory, else `programDir` (which ends in "/").
std::string ChooseDataDir(const std::string& programDir);

// Names in a directory, files and directories alike, hidden ones too, in name order (ASCII
// case folded first, then bytes, so the order is the same on every machine). A directory that
// cannot be read lists nothing.
std::vector<std::string> ListDirectory(const std::string& dir);

// Full paths of the configuration set: every name of `configName`'s directory whose base name
// is that of `configName` (the part before its last "."), with any extension or none, ASCII
// case folded; in name order. An empty `configName` names no set.
std::vector<std::string> ConfigSetFiles(const std::string& dataDir, const std::string& configName);

// One tab per ".ini" name of the data directory; none when there is only one such name.
// The tab whose text equals the base of `configName` (ASCII case folded) is selected, the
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
