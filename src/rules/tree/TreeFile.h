#pragma once
// Reading one tree file into folders and entries, the Config section, and sorting the tree.
#include "tree/IniFile.h"
#include "tree/TreeSchema.h"
#include "tree/konstanten.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavorin {

struct TreeEntry {
    std::string caption;
    Tdaten data;
};

struct TreeFolder {
    std::string caption;
    bool expand = false;
    std::vector<TreeEntry> entries;
};

struct TreeFileContent {
    std::vector<TreeFolder> folders;
    std::optional<TreeConfig> config; // only for a file whose extension is ".ini"
};

// True when the file name's extension (from its last "." on), lower-cased, is ".ini".
bool HasIniExtension(const std::string& path);

// Sections "A", "B", ... up to the first without a "Root" value or with "*"; in each, entries
// 0, 1, ... up to the first empty caption. Scrambled parameter strings are made plain.
TreeFileContent ReadTreeFile(const IniFile& ini, bool withConfig);

// One folder as ReadTreeFile reads it: section "A" + `index`, when the folders before it are
// there and it is one; without its entries unless asked for.
std::optional<TreeFolder> ReadTreeFolder(const IniFile& ini, int index, bool withEntries = true);

// Reads the file at `path`; the Config section only when it has the ".ini" extension.
TreeFileContent LoadTreeFile(const std::string& path);

// Sorts folders by caption, then the entries of every folder, with the user's locale
// collation (both cases together; case decides only between otherwise equal captions).
// Equal captions keep their order.
void SortTree(std::vector<TreeFolder>& folders);

// A rectangle relative to the screen's top left corner.
struct ScreenArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ScreenArea&) const = default;
};

// Where the Config section puts the window on a screen of the given size: at the right edge,
// as tall as the screen less 30 pixels (room for a taskbar). Where the desktop reports a work
// area (`workArea`, the screen less its panels) smaller than the screen, the window fills the
// work area's height at the work area's right edge instead, wherever the panels sit.
struct WindowPlacement {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int gordpLeft = 0;       // connect button, relative to the TS box
    int rdphostWidth = 0;    // host box
    bool inWorkArea = false; // placed by the work area rather than by the screen
    bool operator==(const WindowPlacement&) const = default;
};
WindowPlacement PlaceWindow(std::int32_t widthValue, bool hasTabs, double dpi, int screenWidth,
                            int screenHeight, std::optional<ScreenArea> workArea = std::nullopt);

// Where a window placed at `left`, `top` with the given size stands on a screen of the given
// size: where it was when it lies on the screen, otherwise moved just enough to lie on it (one
// larger than the screen keeps its size and stands at the screen's top left corner).
struct ScreenPoint {
    int left = 0;
    int top = 0;
    bool operator==(const ScreenPoint&) const = default;
};
ScreenPoint KeepOnScreen(int left, int top, int width, int height, int screenWidth,
                         int screenHeight);

// Menu entries that "updatetyp" disables.
struct UpdateLocks {
    bool aktualisierung = false; // "&Aktualisierung" with its submenu
    bool serverdatei = false;    // "&Serverdatei bearbeiten"
    bool konfiguration = false;  // "Konfiguration"
    bool programm = false;       // "Programm"
    bool operator==(const UpdateLocks&) const = default;
};
UpdateLocks LocksForUpdateTyp(std::int32_t updatetyp);

} // namespace tavorin
