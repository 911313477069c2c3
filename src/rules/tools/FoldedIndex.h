#pragma once
// Finds names without regard to the case of A-Z among names kept elsewhere, in a list of keys
// or of sections: a table of their positions with open addressing. Each slot holds the name's
// hash in its upper half and its position + 1 in the lower half (0: an empty slot), and at
// least half of the slots stay empty, so a look-up costs the name's length and about one
// slot, however many names there are.
#include "tools/TextDecode.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace tavorin {

class FoldedIndex {
public:
    // Makes room for `names` names at once.
    void Reserve(size_t names) {
        if (names * 2 > m_slots.size())
            Grow(std::bit_ceil(names * 2));
    }

    // The position of `name`, or -1; `nameAt(position)` is the name kept at that position.
    template <class NameAt> std::int64_t Find(std::string_view name, NameAt nameAt) const {
        return Find(name, FoldedHash(name), nameAt);
    }

    // Adds `position` for `name` unless the name is there already. Returns the position the
    // name has now and whether it was added.
    template <class NameAt>
    std::pair<std::uint32_t, bool> Add(std::string_view name, std::uint32_t position,
                                       NameAt nameAt) {
        const std::uint32_t hash = FoldedHash(name);
        if (const std::int64_t at = Find(name, hash, nameAt); at >= 0)
            return {static_cast<std::uint32_t>(at), false};
        if ((m_count + 1) * 2 > m_slots.size())
            Grow(std::max<size_t>(16, m_slots.size() * 2));
        Put(std::uint64_t{hash} << 32 | (std::uint64_t{position} + 1));
        ++m_count;
        return {position, true};
    }

private:
    template <class NameAt>
    std::int64_t Find(std::string_view name, std::uint32_t hash, NameAt nameAt) const {
        if (m_slots.empty())
            return -1;
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const std::uint64_t slot = m_slots[i];
            if (slot == 0)
                return -1;
            const auto at = static_cast<std::uint32_t>(slot) - 1;
            if (slot >> 32 == hash && EqualFoldingAscii(nameAt(at), name))
                return at;
        }
    }

    void Put(std::uint64_t slot) {
        const size_t mask = m_slots.size() - 1;
        size_t i = (slot >> 32) & mask;
        while (m_slots[i] != 0)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }

    void Grow(size_t size) {
        std::vector<std::uint64_t> old(size);
        old.swap(m_slots);
        for (const std::uint64_t slot : old)
            if (slot != 0)
                Put(slot);
    }

    std::vector<std::uint64_t> m_slots;
    size_t m_count = 0;
};

} // namespace tavorin
