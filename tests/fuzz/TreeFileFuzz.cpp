// Any bytes as a tree file: the reader must neither crash nor break the rules it promises.
#include "FuzzCheck.h"
#include "tools/Mtools.h"
#include "tools/TextDecode.h"
#include "tree/IniFile.h"
#include "tree/TreeFile.h"

#include <cstdlib>
#include <string>

namespace {

using fuzz::CodePoints;
using fuzz::Require;

// What the reader hands on is text the rest of the program can take as UTF-8, within the
// value length limit.
void RequireValue(const std::string& value) {
    Require(tavorin::IsValidUtf8(value));
    Require(CodePoints(value) <= tavorin::IniFile::kMaxValueChars);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tavorin;
    const IniFile ini = IniFile::FromBytes(std::string(reinterpret_cast<const char*>(data), size));
    // The reader's lines are those FindIniLineEnd gives, by which the check counts lines.
    const std::string_view text = ini.Text();
    size_t pos = 0;
    ForEachIniLine(text, [&](const IniLine& line) {
        const IniLineSpan span = FindIniLineEnd(text, pos);
        const IniLine expected = ParseIniLine(text.substr(pos, span.end - pos));
        Require(line.kind == expected.kind && line.name == expected.name &&
                line.value == expected.value);
        pos = span.next;
    });
    Require(pos >= text.size());
    TreeFileContent content = ReadTreeFile(ini, true);
    for (const TreeFolder& folder : content.folders) {
        RequireValue(folder.caption);
        Require(folder.caption != "*"); // an empty one is a folder, "*" ends the walk
        for (const TreeEntry& entry : folder.entries) {
            RequireValue(entry.caption);
            Require(!entry.caption.empty());
            RequireValue(entry.data.Command);
            RequireValue(entry.data.Params);
            Require(Unscramble(Unscramble(entry.data.Params)) == entry.data.Params);
        }
    }
    // The entries are those the profile functions find by their keys' names.
    for (size_t f = 0; f < content.folders.size(); ++f) {
        const std::string section(1, static_cast<char>('A' + f));
        const std::vector<TreeEntry>& entries = content.folders[f].entries;
        for (size_t n = 0;; ++n) {
            const auto read = [&](const char* suffix) {
                return ini.ReadString(section, std::to_string(n) + suffix, "");
            };
            const std::string caption = read("b");
            if (caption.empty()) {
                Require(entries.size() == n);
                break;
            }
            Require(n < entries.size() && entries[n].caption == caption &&
                    entries[n].data.Command == read("d"));
            const bool scrambled = ini.ReadBool(section, std::to_string(n) + "v", false);
            Require(entries[n].data.Params == (scrambled ? Unscramble(read("p")) : read("p")));
            Require(entries[n].data.KeepOpen ==
                    ini.ReadBool(section, std::to_string(n) + "dc", false));
        }
    }
    const size_t folders = content.folders.size();
    SortTree(content.folders);
    Require(content.folders.size() == folders);
    return 0;
}
