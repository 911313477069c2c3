/*
 * Finds the data folder, the files that make up a configuration set and the tabs to offer for the
 * sets. The set's folder comes from SetFolderOf, its sorted contents from ListDirectory, and
 * BelongsToSet filters them by name before the folder is put back in front. FindTabs works on a
 * list of names alone and reads no disk.
 */
#include "tree/ConfigSets.h"

#include "tools/TextDecode.h"
#include "tree/TreeFile.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace tavorin {

std::string ChooseDataDir(const std::string& programDir) {
    // Joined without a separator, so `programDir` has to end in one.
    const std::string daten = programDir + "daten";
    std::error_code error;
    if (std::filesystem::is_directory(FsPath(daten), error))
        return daten + kPathSeparator;
    return programDir;
}

std::vector<std::string> ListDirectory(const std::string& dir) {
    std::vector<std::string> names;
    // Errors land here instead of being thrown: an unreadable folder gives an empty list, and a
    // failure midway keeps the names read so far.
    std::error_code error;
    for (std::filesystem::directory_iterator it(FsPath(dir.empty() ? "." : dir), error), end;
         !error && it != end; it.increment(error))
        names.push_back(PathText(it->path().filename()));
    // Names equal but for case fall back to byte order, so the result does not depend on the order
    // the system lists them in.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string la = LowerAscii(a), lb = LowerAscii(b);
        return la != lb ? la < lb : a < b;
    });
    return names;
}

bool BelongsToSet(std::string_view name, std::string_view setName) {
    const std::string_view base = setName.substr(0, setName.rfind('.'));
    // For the set "Kunden.ini" this accepts "kunden.txt" and "Kunden" but not "Kunden2.ini", since
    // a dot or the end must follow the base.
    return name.size() >= base.size() && EqualFoldingAscii(name.substr(0, base.size()), base) &&
           (name.size() == base.size() || name[base.size()] == '.');
}

std::string SetFolderOf(const std::string& dataDir, const std::string& configName) {
    // Joined first because `configName` may itself hold a subfolder, which then belongs to the
    // result.
    const std::string pattern = dataDir + configName;
    const size_t slash = LastSeparator(pattern);
    return slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
}

std::vector<std::string> ConfigSetFiles(const std::string& dataDir, const std::string& configName,
                                        const std::vector<std::string>& listed) {
    if (configName.empty())
        return {}; // no set chosen: the tree stays empty
    const std::string dir = SetFolderOf(dataDir, configName);
    const std::string_view setName = FileNameOf(configName);
    std::vector<std::string> paths;
    for (const std::string& name : listed)
        if (BelongsToSet(name, setName))
            paths.push_back(dir + name);
    return paths;
}

std::vector<std::string> ConfigSetFiles(const std::string& dataDir, const std::string& configName) {
    // Checked before listing, so no folder is read when no set is chosen.
    if (configName.empty())
        return {};
    return ConfigSetFiles(dataDir, configName, ListDirectory(SetFolderOf(dataDir, configName)));
}

std::string DropLastChars(const std::string& name, size_t count) {
    // A name that is not UTF-8 is Windows-1252, one byte a character.
    if (!IsValidUtf8(name))
        return name.size() > count ? name.substr(0, name.size() - count) : std::string();
    const size_t chars = DecodeUtf8(name).size();
    if (chars <= count)
        return {};
    return std::string(Utf8Prefix(name, chars - count));
}

TabSet FindTabs(const std::vector<std::string>& names, const std::string& configName) {
    const std::string base = DropLastChars(configName, 4);
    TabSet tabs;
    for (const std::string& name : names) {
        if (!HasIniExtension(name))
            continue;
        tabs.texts.push_back(DropLastChars(name, 4));
        // Indexes `texts`, not `names`, as skipped files get no tab.
        const int k = static_cast<int>(tabs.texts.size()) - 1;
        // The first tab is the default until a name matches; with several matches the last one
        // wins.
        if (k == 0 || EqualFoldingAscii(base, tabs.texts.back()))
            tabs.selected = k;
    }
    // A single tab offers no choice, so it is dropped as well.
    if (tabs.texts.size() < 2)
        tabs = TabSet{};
    return tabs;
}

} // namespace tavorin
