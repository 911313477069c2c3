#pragma once
// xcb replies owned by RAII. For the platform's own sources only: xcb stays out of the headers
// that the rest of the program includes.
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace tavorin {

struct FreeXcbReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T> using XcbReply = std::unique_ptr<T, FreeXcbReply>;

} // namespace tavorin
