#include "tools/Secret.h"

#include <cstring>

namespace tavorin {

void WipeBytes(void* bytes, std::size_t size) {
    if (size != 0)
        explicit_bzero(bytes, size);
}

Secret& Secret::operator=(Secret&& other) noexcept {
    if (this != &other) {
        Wipe();
        m_text = std::move(other.m_text);
        other.Wipe();
    }
    return *this;
}

void Secret::Wipe() {
    // The whole capacity: a shorter text may have left a longer one's tail behind.
    m_text.resize(m_text.capacity());
    WipeBytes(m_text.data(), m_text.size());
    m_text.clear();
}

} // namespace tavorin
