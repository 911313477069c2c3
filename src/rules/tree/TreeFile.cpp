#include "tree/TreeFile.h"

#include "tools/Mtools.h"
#include "tools/TextDecode.h"

#include <QCollator>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <array>
#include <numeric>
#include <span>

namespace tavorin {

bool HasIniExtension(const std::string& path) {
    const std::string_view name = FileNameOf(path);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    return LowerAscii(name.substr(dot)) == ".ini";
}

namespace {

TreeConfig ReadConfig(const IniFile& ini) {
    TreeConfig c; // the defaults
    for (const ConfigKey& k : kConfigKeys) {
        if (k.unless && c.*k.unless)
            continue;
        switch (k.type) {
        case ConfigKey::Type::Text:
            c.*k.text = ini.ReadString(kConfigSection, k.name, c.*k.text);
            break;
        case ConfigKey::Type::Integer:
            c.*k.integer = ini.ReadInteger(kConfigSection, k.name, c.*k.integer);
            break;
        case ConfigKey::Type::Boolean:
            c.*k.boolean = ini.ReadBool(kConfigSection, k.name, c.*k.boolean);
            break;
        }
    }
    return c;
}

constexpr size_t SuffixAt(std::string_view suffix) {
    size_t at = 0;
    while (at + 1 < kEntrySuffixes.size() && kEntrySuffixes[at] != suffix)
        ++at;
    return at;
}

bool IsOn(std::string_view value) {
    return ParseIniInteger(value).value_or(0) != 0;
}

// Entries 0, 1, ... up to the first without a caption, from the keys of their folder's section
// in one walk: looking up the five keys of every entry by name would cost a look-up into the
// whole section for each.
std::vector<TreeEntry> ReadEntries(std::span<const IniFile::Key> keys) {
    // Per entry number, the position + 1 of each of its keys (0: none), by the suffix's place
    // in kEntrySuffixes. An entry is only reached through a caption for each number before
    // it, so no number of as many as there are keys can be.
    std::vector<std::array<std::uint32_t, kEntrySuffixes.size()>> found;
    for (size_t k = 0; k < keys.size(); ++k) {
        const std::optional<EntryKey> key = ParseEntryKey(keys[k].name);
        if (!key || static_cast<size_t>(key->n) >= keys.size())
            continue;
        const auto n = static_cast<size_t>(key->n);
        if (n >= found.size())
            found.resize(n + 1);
        std::uint32_t& at = found[n][SuffixAt(key->suffix)];
        if (at == 0) // the first key of a name counts
            at = static_cast<std::uint32_t>(k + 1);
    }
    const auto value = [&](size_t n, std::string_view suffix) {
        const std::uint32_t at = found[n][SuffixAt(suffix)];
        return at ? keys[at - 1].value : std::string_view();
    };
    size_t count = 0;
    while (count < found.size() && !value(count, EntryKeys::caption).empty())
        ++count;
    std::vector<TreeEntry> entries(count);
    for (size_t n = 0; n < count; ++n) {
        TreeEntry& entry = entries[n];
        entry.caption = value(n, EntryKeys::caption);
        entry.data.Command = value(n, EntryKeys::command);
        const std::string_view params = value(n, EntryKeys::params);
        entry.data.Params = IsOn(value(n, EntryKeys::scrambled)) ? Unscramble(std::string(params))
                                                                 : std::string(params);
        entry.data.KeepOpen = IsOn(value(n, EntryKeys::keepOpen));
    }
    return entries;
}

} // namespace

std::optional<TreeFolder> ReadTreeFolder(const IniFile& ini, int index, bool withEntries) {
    // "]" can never name a section, so the folders end there at the latest.
    if (index < 0 || 'A' + index > 0x7F)
        return std::nullopt;
    const std::string section(1, static_cast<char>('A' + index));
    std::string root = ini.ReadString(section, kRootKey, kFolderEnd);
    if (root == kFolderEnd)
        return std::nullopt;
    TreeFolder folder;
    folder.caption = std::move(root);
    folder.expand = ini.ReadBool(section, kExpandKey, false);
    if (withEntries)
        folder.entries = ReadEntries(ini.Keys(section));
    return folder;
}

TreeFileContent ReadTreeFile(const IniFile& ini, bool withConfig) {
    TreeFileContent content;
    if (withConfig)
        content.config = ReadConfig(ini);
    for (int i = 0;; ++i) {
        std::optional<TreeFolder> folder = ReadTreeFolder(ini, i);
        if (!folder)
            break;
        content.folders.push_back(std::move(*folder));
    }
    return content;
}

TreeFileContent LoadTreeFile(const std::string& path) {
    return ReadTreeFile(IniFile::Load(path), HasIniExtension(path));
}

namespace {

template <class T> void SortByCaption(std::vector<T>& items, const QCollator& collator) {
    if (items.size() < 2)
        return;
    // Comparing directly lets the collator take its fast path for Latin text, which halves
    // the time of building a sort key for every caption.
    std::vector<QString> texts;
    texts.reserve(items.size());
    for (const T& item : items)
        texts.push_back(QString::fromStdString(item.caption));
    std::vector<size_t> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return collator.compare(texts[a], texts[b]) < 0; });
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (size_t i : order)
        sorted.push_back(std::move(items[i]));
    items = std::move(sorted);
}

} // namespace

void SortTree(std::vector<TreeFolder>& folders) {
    // Without a language (the C locale) Qt collates by code point; the program's own language
    // gives alphabetical order there.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::German, QLocale::Germany);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseSensitive);
    SortByCaption(folders, collator);
    for (TreeFolder& folder : folders)
        SortByCaption(folder.entries, collator);
}

WindowPlacement PlaceWindow(std::int32_t widthValue, bool hasTabs, double dpi, int screenWidth,
                            int screenHeight, std::optional<ScreenArea> workArea) {
    std::int64_t width = std::int64_t{widthValue} + 20;
    if (hasTabs)
        width += 30;
    if (dpi > 96)
        width += 50;
    // Keep absurd values within what a window can be, instead of overflowing.
    width = std::clamp<std::int64_t>(width, 0, 16777215);
    WindowPlacement p;
    p.width = static_cast<int>(width);
    p.left = screenWidth - p.width;
    p.height = screenHeight - 30;
    p.top = 0;
    p.gordpLeft = p.width - 38;
    p.rdphostWidth = p.width - 70;
    // Only the part of the work area that lies on the screen counts.
    if (workArea) {
        const int left = std::max(workArea->left, 0);
        const int top = std::max(workArea->top, 0);
        const int right = static_cast<int>(
            std::min<std::int64_t>(std::int64_t{workArea->left} + workArea->width, screenWidth));
        const int bottom = static_cast<int>(
            std::min<std::int64_t>(std::int64_t{workArea->top} + workArea->height, screenHeight));
        const bool smaller = left > 0 || top > 0 || right < screenWidth || bottom < screenHeight;
        if (smaller && right > left && bottom > top) {
            p.left = right - p.width;
            p.top = top;
            p.height = bottom - top;
            p.inWorkArea = true;
        }
    }
    return p;
}

ScreenPoint KeepOnScreen(int left, int top, int width, int height, int screenWidth,
                         int screenHeight) {
    const auto within = [](int at, int size, int room) {
        return std::max(0, std::min(at, room - size));
    };
    return {within(left, width, screenWidth), within(top, height, screenHeight)};
}

UpdateLocks LocksForUpdateTyp(std::int32_t updatetyp) {
    UpdateLocks locks;
    switch (updatetyp) {
    case 0:
        locks.aktualisierung = locks.serverdatei = true;
        break;
    case 1:
        locks.konfiguration = true;
        break;
    case 2:
        locks.programm = true;
        break;
    default:
        break;
    }
    return locks;
}

} // namespace tavorin
