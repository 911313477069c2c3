#include "tools/Secret.h"

namespace tavorin {

void WipeBytes(void* bytes, std::size_t size) {
    // Through a volatile pointer: stores to memory that is freed next are otherwise dropped.
    volatile unsigned char* byte = static_cast<unsigned char*>(bytes);
    for (std::size_t i = 0; i < size; ++i)
        byte[i] = 0;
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
