#pragma once
// Top-level windows that a test or benchmark makes itself on its private X server, with the
// properties the window list reads. All of them go when the object goes.
#include "support/Xcb.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavorin::test {

struct WindowSpec {
    xcb_window_t parent = XCB_WINDOW_NONE; // none: the root
    bool mapped = true;
    bool overrideRedirect = false;
    std::optional<std::string> wmName{};  // WM_NAME, Latin-1
    std::optional<std::string> netName{}; // _NET_WM_NAME, UTF-8
    std::optional<std::string> wmClass{}; // WM_CLASS as it stands: "instance\0class\0"
    std::uint32_t pid = 0;                // _NET_WM_PID; 0: none
    xcb_window_t transientFor = XCB_WINDOW_NONE;
    const char* type = nullptr; // e.g. "_NET_WM_WINDOW_TYPE_UTILITY"
};

class XWindows {
public:
    XWindows() : m_conn(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(m_conn))
            throw std::runtime_error("no X display");
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data->root;
    }
    ~XWindows() {
        // Gone before the next test looks, not whenever the server notices the disconnect.
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
            xcb_destroy_window(m_conn, *it);
        Sync();
        xcb_disconnect(m_conn);
    }
    XWindows(const XWindows&) = delete;
    XWindows& operator=(const XWindows&) = delete;

    xcb_connection_t* conn() const { return m_conn; }
    xcb_window_t root() const { return m_root; }
    xcb_atom_t Atom(const char* name) const { return InternAtom(m_conn, name); }

    xcb_window_t Make(const WindowSpec& spec) {
        const xcb_window_t w = xcb_generate_id(m_conn);
        const uint32_t overrideRedirect = spec.overrideRedirect ? 1 : 0;
        xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, w, spec.parent ? spec.parent : m_root, 0, 0,
                          40, 30, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
        if (spec.wmName)
            SetBytes(w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, *spec.wmName);
        if (spec.netName)
            SetBytes(w, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"), *spec.netName);
        if (spec.wmClass)
            SetBytes(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, *spec.wmClass);
        if (spec.pid)
            SetValues(w, Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, {spec.pid});
        if (spec.transientFor)
            SetValues(w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, {spec.transientFor});
        if (spec.type)
            SetValues(w, Atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, {Atom(spec.type)});
        if (spec.mapped)
            xcb_map_window(m_conn, w);
        m_made.push_back(w);
        Sync();
        return w;
    }

    void SetBytes(xcb_window_t w, xcb_atom_t property, xcb_atom_t type, const std::string& bytes) {
        xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, w, property, type, 8,
                            static_cast<uint32_t>(bytes.size()), bytes.data());
        Sync();
    }
    void SetValues(xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                   const std::vector<uint32_t>& values) {
        xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, w, property, type, 32,
                            static_cast<uint32_t>(values.size()), values.data());
        Sync();
    }
    void Remove(xcb_window_t w, xcb_atom_t property) {
        xcb_delete_property(m_conn, w, property);
        Sync();
    }

    // Returns once the server has handled every request sent so far, so that another
    // connection sees their effect.
    void Sync() const {
        XcbReply<xcb_get_input_focus_reply_t>(
            xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));
    }

private:
    xcb_connection_t* m_conn;
    xcb_window_t m_root;
    std::vector<xcb_window_t> m_made;
};

} // namespace tavorin::test
