/*
 * Turns a row of the size box into its label and into a session's screen mode and desktop size, by
 * lookup in the parallel tables ResWidths and ResHeights. A width of -1 marks Window Fit and 0
 * marks full screen. The correction dialogs edit the two numbers that ChooseScreen subtracts for
 * Window Fit.
 */
#include "rdp/DisplaySizes.h"

#include "tree/IniFile.h"

namespace tavorin {

namespace {

// 32-bit arithmetic that wraps instead of overflowing.
std::int32_t Minus(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

} // namespace

std::string SizeBoxText(int row) {
    if (ResWidths[row] == -1)
        return "Window Fit";
    if (ResWidths[row] == 0)
        return "Vollbild";
    return std::to_string(ResWidths[row]) + " x " + std::to_string(ResHeights[row]);
}

ScreenChoice ChooseScreen(int row, bool standardClient, std::int32_t screenWidth,
                          std::int32_t screenHeight, std::int32_t fitWidth,
                          std::int32_t fitHeight) {
    if (row < 0 || row >= kSizeRows)
        row = kFullScreenRow;
    const int selected = row;
    if (ResWidths[row] >= screenWidth || ResWidths[row] == 0)
        row = kFullScreenRow;
    // On a screen 1050 pixels high the limit is 1020, so 1280 x 1024 becomes full screen; at 1920
    // x 1080 the limit is 1050 and it stays a window.
    if (ResHeights[selected] >= Minus(screenHeight, 30))
        row = kFullScreenRow;
    if (!standardClient && row == kWindowFitRow)
        row = kFullScreenRow;
    if (row == kWindowFitRow)
        return {1, Minus(screenWidth, fitWidth), Minus(screenHeight, fitHeight)};
    if (row == kFullScreenRow)
        return {2, screenWidth, screenHeight};
    return {1, ResWidths[row], ResHeights[row]};
}

void EditFitCorrections(UserDialogs& dialogs, std::int32_t& fitWidth, std::int32_t& fitHeight) {
    // The pairs hold pointers, so the parsed number lands in the caller's own variable.
    for (auto [caption, field] : {std::pair{"Horizontale Korrektur", &fitWidth},
                                  std::pair{"Vertikale Korrektur", &fitHeight}}) {
        std::string text = std::to_string(*field);
        if (dialogs.InputQuery(caption, "Pixel", text))
            *field = StrToInt(text);
    }
}

} // namespace tavorin
