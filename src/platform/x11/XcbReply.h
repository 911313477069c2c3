#pragma once
// Replies from xcb, which the caller must free, owned by RAII. For the platform's .cpp files
// (and the tests that ask the X server): no other header includes this one, so xcb stays
// out of the rules and the window.
#include <cstdlib>
#include <memory>

namespace tavorin {

struct FreeXcbReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T> using XcbReply = std::unique_ptr<T, FreeXcbReply>;

} // namespace tavorin
