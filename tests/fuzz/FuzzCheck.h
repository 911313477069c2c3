#pragma once
// What the fuzz targets share: a broken promise stops the fuzzer, which keeps the input.
#include <cstdlib>
#include <string>

namespace fuzz {

inline void Require(bool ok) {
    if (!ok)
        std::abort();
}

// Characters of a UTF-8 text (the lead bytes).
inline size_t CodePoints(const std::string& utf8) {
    size_t n = 0;
    for (unsigned char c : utf8)
        n += (c & 0xC0) != 0x80;
    return n;
}

} // namespace fuzz
