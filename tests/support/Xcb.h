#pragma once
// Asking the X server from tests and benchmarks: replies owned by RAII, atoms and properties.
#include "x11/XcbReply.h"

#include <cstring>
#include <string>
#include <xcb/xcb.h>

namespace tavorin::test {

using tavorin::XcbReply;

inline xcb_atom_t InternAtom(xcb_connection_t* conn, const char* name) {
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        conn, xcb_intern_atom(conn, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// A window's property as bytes ("" when it has none).
inline std::string GetProperty(xcb_connection_t* conn, xcb_window_t window, xcb_atom_t property,
                               xcb_atom_t type) {
    const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        conn, xcb_get_property(conn, 0, window, property, type, 0, 1 << 16), nullptr));
    if (!reply)
        return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<size_t>(xcb_get_property_value_length(reply.get())));
}

} // namespace tavorin::test
