// What the program asks of the X server directly; xcb stays inside this file.
#include "tools/X11.h"

#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace tavorin {

namespace {

// The application's own X connection, or null without X11.
xcb_connection_t* Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T> using Reply = std::unique_ptr<T, FreeReply>;

// Bits per pixel of the pixmap format that matches the depth of the display's own screen
// (":0.1" is the second one).
int X11BitsPerPixel(xcb_connection_t* conn) {
    const xcb_setup_t* setup = xcb_get_setup(conn);
    if (!setup)
        return 0;
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    if (!xcb_parse_display(nullptr, &host, &display, &screen))
        screen = 0;
    std::free(host);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    for (; screen > 0 && screens.rem; --screen)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return 0;
    const uint8_t depth = screens.data->root_depth;
    xcb_format_iterator_t it = xcb_setup_pixmap_formats_iterator(setup);
    for (; it.rem; xcb_format_next(&it))
        if (it.data->depth == depth)
            return it.data->bits_per_pixel;
    return depth;
}

} // namespace

int ScreenColorDepth() {
    if (xcb_connection_t* conn = Connection())
        if (int bpp = X11BitsPerPixel(conn))
            return bpp;
    // No X11 (Wayland, offscreen): only the planes are known; 24 of them take 32 bits a pixel.
    if (QScreen* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr)
        return screen->depth() == 24 ? 32 : screen->depth();
    return 0;
}

// Qt 6 sets the window's name but no icon name, and taskbars fall back to the name: the
// caption, with the host in front of the title.
void SetTaskbarText(std::uintptr_t window, const std::string& text) {
    xcb_connection_t* conn = Connection();
    if (!conn || !window)
        return;
    const auto intern = [conn](const char* name) {
        return xcb_intern_atom(conn, 0, static_cast<uint16_t>(std::strlen(name)), name);
    };
    const xcb_intern_atom_cookie_t iconName = intern("_NET_WM_ICON_NAME");
    const xcb_intern_atom_cookie_t utf8 = intern("UTF8_STRING");
    const Reply<xcb_intern_atom_reply_t> iconNameAtom(
        xcb_intern_atom_reply(conn, iconName, nullptr));
    const Reply<xcb_intern_atom_reply_t> utf8Atom(xcb_intern_atom_reply(conn, utf8, nullptr));
    if (!iconNameAtom || !utf8Atom)
        return;
    xcb_change_property(conn, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window),
                        iconNameAtom->atom, utf8Atom->atom, 8, static_cast<uint32_t>(text.size()),
                        text.data());
    xcb_flush(conn);
}

} // namespace tavorin
