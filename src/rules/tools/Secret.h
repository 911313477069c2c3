#pragma once
// A password on its way from the person to the client: kept in one buffer that is wiped when
// it goes, never copied by accident.
#include <string>
#include <string_view>

namespace tavorin {

class Secret {
public:
    Secret() = default;
    explicit Secret(std::string_view text) : m_text(text) {}
    Secret(Secret&& other) noexcept : m_text(std::move(other.m_text)) { other.Wipe(); }
    Secret& operator=(Secret&& other) noexcept;
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    ~Secret() { Wipe(); }

    std::string_view View() const { return m_text; }
    bool Empty() const { return m_text.empty(); }
    // Overwrites the buffer, then empties it.
    void Wipe();

private:
    std::string m_text;
};

// Overwrites `bytes` in a way the compiler may not drop.
void WipeBytes(void* bytes, std::size_t size);

} // namespace tavorin
