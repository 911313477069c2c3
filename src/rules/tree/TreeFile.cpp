#include "tree/TreeFile.h"

#include "tools/Mtools.h"
#include "tools/TextDecode.h"

#include <QCollator>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <numeric>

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

} // namespace

TreeFileContent ReadTreeFile(const IniFile& ini, bool withConfig) {
    TreeFileContent content;
    if (withConfig)
        content.config = ReadConfig(ini);
    // "]" can never name a section, so the walk ends there at the latest.
    for (int c = 'A'; c <= 0x7F; ++c) {
        const std::string section(1, static_cast<char>(c));
        std::string root = ini.ReadString(section, kRootKey, kFolderEnd);
        if (root == kFolderEnd)
            break;
        TreeFolder folder;
        folder.caption = std::move(root);
        folder.expand = ini.ReadBool(section, kExpandKey, false);
        for (int n = 0;; ++n) {
            const std::string num = std::to_string(n);
            const auto key = [&num](std::string_view suffix) { return num + std::string(suffix); };
            std::string caption = ini.ReadString(section, key(EntryKeys::caption), "");
            if (caption.empty())
                break;
            TreeEntry entry;
            entry.caption = std::move(caption);
            entry.data.Command = ini.ReadString(section, key(EntryKeys::command), "");
            std::string params = ini.ReadString(section, key(EntryKeys::params), "");
            if (ini.ReadBool(section, key(EntryKeys::scrambled), false))
                params = Unscramble(params);
            entry.data.Params = std::move(params);
            entry.data.KeepOpen = ini.ReadBool(section, key(EntryKeys::keepOpen), false);
            folder.entries.push_back(std::move(entry));
        }
        content.folders.push_back(std::move(folder));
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
