/*
 * Turns a row, 0 to kSizeRows - 1, into its text; widths -1 and 0 are markers.
 */
#include "rdp/DisplaySizes.h"

namespace tavorin {

std::string SizeBoxText(int row) {
    if (ResWidths[row] == -1)
        return "Window Fit";
    if (ResWidths[row] == 0)
        return "Vollbild";
    return std::to_string(ResWidths[row]) + " x " + std::to_string(ResHeights[row]);
}

} // namespace tavorin
