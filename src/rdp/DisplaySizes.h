#pragma once
// The display sizes the size box offers.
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

// The box text of a row: "640 x 480", ..., "Window Fit", "Vollbild".
std::string SizeBoxText(int row);

} // namespace tavorin
