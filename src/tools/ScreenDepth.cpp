// Colour depth as the X server states it; xcb stays inside this file.
#include "tools/Mtools.h"

#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>
#include <xcb/xcb.h>

namespace tavorin {

namespace {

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
    if (auto* x11 =
            qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        if (xcb_connection_t* conn = x11->connection())
            if (int bpp = X11BitsPerPixel(conn))
                return bpp;
    }
    // No X11 (Wayland, offscreen): only the planes are known; 24 of them take 32 bits a pixel.
    if (QScreen* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr)
        return screen->depth() == 24 ? 32 : screen->depth();
    return 0;
}

} // namespace tavorin
