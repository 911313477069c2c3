#pragma once
// The display sizes the size box offers, and the choice of the session's screen mode and
// desktop size from the chosen row and the local screen.
#include "tools/System.h"

#include <cstdint>
#include <string>

namespace tavorin {

inline constexpr int kSizeRows = 10;
inline constexpr int kWindowFitRow = 8; // as large as the local screen less the corrections
inline constexpr int kFullScreenRow = 9;

inline constexpr std::int32_t ResWidths[kSizeRows] = {640,  800,  1024, 1024, 1152,
                                                      1280, 1280, 1300, -1,   0};
inline constexpr std::int32_t ResHeights[kSizeRows] = {480, 600,  700, 768, 864,
                                                       720, 1024, 900, -1,  0};

// Window-Fit corrections until the user's own are read.
inline constexpr std::int32_t kDefaultFitWidth = 20;
inline constexpr std::int32_t kDefaultFitHeight = 80;

// The box text of a row: "640 x 480", ..., "Window Fit", "Vollbild".
std::string SizeBoxText(int row);

// Screen mode 1 is a window of the desktop size, 2 full screen.
struct ScreenChoice {
    int mode = 2;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(const ScreenChoice&) const = default;
};

// What the size box's row gives on a screen of `screenWidth` x `screenHeight`. A row at least
// as wide as the screen, or within 30 pixels of its height, becomes full screen; Window Fit
// needs the standard client, else it is full screen too. No row (-1, or any index outside the
// table) is full screen. The corrections are applied unchecked, in 32-bit arithmetic.
ScreenChoice ChooseScreen(int row, bool standardClient, std::int32_t screenWidth,
                          std::int32_t screenHeight, std::int32_t fitWidth, std::int32_t fitHeight);

// The two Window-Fit correction dialogs, one after the other (the second also after Cancel on
// the first). A text that is no integer raises the conversion error and leaves the value it
// was meant for unchanged; after such an error in the first, the second is not shown.
void EditFitCorrections(UserDialogs& dialogs, std::int32_t& fitWidth, std::int32_t& fitHeight);

} // namespace tavorin
