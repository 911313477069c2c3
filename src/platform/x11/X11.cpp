// What the program asks of the X server directly; xcb stays inside this file.
#include "screen/Screen.h"
#include "x11/XcbReply.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <xcb/xcb.h>

namespace tavorin {

namespace {

// The application's own X connection, or null without X11.
xcb_connection_t* Connection() {
    // Null before the application exists and on platforms other than xcb. The connection belongs
    // to Qt: callers send on it but must not close it.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The display's own screen (":0.1" is the second one); null when the setup lacks it.
const xcb_screen_t* DisplayScreen(xcb_connection_t* conn) {
    const xcb_setup_t* setup = xcb_get_setup(conn);
    if (!setup)
        return nullptr;
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    // A null name makes xcb read DISPLAY. If that cannot be parsed, the first screen is taken;
    // `host` is then still null, which free accepts.
    if (!xcb_parse_display(nullptr, &host, &display, &screen))
        screen = 0;
    std::free(host);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    // For ":0.1" this steps once. With fewer screens than the number asks for, `rem` reaches 0 and
    // the result is null.
    for (; screen > 0 && screens.rem; --screen)
        xcb_screen_next(&screens);
    return screens.rem ? screens.data : nullptr;
}

// Bits per pixel of the pixmap format that matches the depth of the display's own screen.
int X11BitsPerPixel(xcb_connection_t* conn) {
    // Depth counts the planes that carry colour, not the storage: a depth of 24 is commonly kept
    // in 32 bits. If no format lists the depth, the depth itself is returned, and 0 means that no
    // screen was found.
    const xcb_screen_t* screen = DisplayScreen(conn);
    if (!screen)
        return 0;
    const xcb_setup_t* setup = xcb_get_setup(conn);
    const uint8_t depth = screen->root_depth;
    xcb_format_iterator_t it = xcb_setup_pixmap_formats_iterator(setup);
    for (; it.rem; xcb_format_next(&it))
        if (it.data->depth == depth)
            return it.data->bits_per_pixel;
    return depth;
}

} // namespace

// The X server's pixmap format comes first, then Qt's depth, and 0 stands for unknown.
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
    // Both requests go out before either reply is awaited, so the two atoms cost one round trip.
    // The 0 passed for only_if_exists lets the server create a name it does not know yet.
    const xcb_intern_atom_cookie_t iconName = intern("_NET_WM_ICON_NAME");
    const xcb_intern_atom_cookie_t utf8 = intern("UTF8_STRING");
    const XcbReply<xcb_intern_atom_reply_t> iconNameAtom(
        xcb_intern_atom_reply(conn, iconName, nullptr));
    const XcbReply<xcb_intern_atom_reply_t> utf8Atom(xcb_intern_atom_reply(conn, utf8, nullptr));
    if (!iconNameAtom || !utf8Atom)
        return;
    // With format 8 the length counts bytes of the UTF-8 text, without a NUL.
    xcb_change_property(conn, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window),
                        iconNameAtom->atom, utf8Atom->atom, 8, static_cast<uint32_t>(text.size()),
                        text.data());
    // xcb only buffers requests; without the flush the change could stay unsent until something
    // else goes out.
    xcb_flush(conn);
}

namespace {

// Notes the server time of the latest key or button event that Qt receives, without consuming it.
// The time is the X server's own clock in milliseconds, not the system's, and is what window
// managers compare in activation requests.
class UserTimeFilter : public QAbstractNativeEventFilter {
public:
    explicit UserTimeFilter(xcb_connection_t* conn) {
        const char name[] = "XInputExtension";
        // The server assigns an extension's major opcode at run time, so it has to be asked for.
        // It stays 0 without XInput, and generic events are then ignored.
        const XcbReply<xcb_query_extension_reply_t> xinput(xcb_query_extension_reply(
            conn, xcb_query_extension(conn, sizeof name - 1, name), nullptr));
        if (xinput && xinput->present)
            m_xinput = xinput->major_opcode;
    }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks events sent by another client; masking it lets them match the same
        // cases.
        switch (event->response_type & 0x7f) {
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
            // Key and button events share one layout in the core protocol, so the key event's type
            // serves for all four.
            time = reinterpret_cast<const xcb_key_press_event_t*>(event)->time;
            break;
        case XCB_GE_GENERIC: {
            // Qt takes the mouse through XInput 2, whose device events carry the time after
            // their type and device.
            const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
            // The XInput 2 types in this range are key press (2), key release (3), button press
            // (4) and button release (5). Motion is 6 and stays out: moving the mouse is not taken
            // as user input here.
            constexpr std::uint16_t kKeyPress = 2, kButtonRelease = 5;
            // The copy starts at byte 12: response type and extension take 2 bytes, sequence 2,
            // length 4, event type 2 and device 2.
            if (m_xinput && ge->extension == m_xinput && ge->event_type >= kKeyPress &&
                ge->event_type <= kButtonRelease)
                std::memcpy(&time, reinterpret_cast<const char*>(event) + 12, sizeof time);
            break;
        }
        default:
            break;
        }
        // True would keep the event from Qt, and the window would stop reacting to it.
        return false;
    }
    std::uint32_t time = 0;

private:
    std::uint8_t m_xinput = 0;
};

// Null until WatchUserTime has run on an X connection; LastUserTime gives 0 until then.
UserTimeFilter* g_userTime = nullptr;

} // namespace

// A second call does nothing, so only one filter is ever installed. A connection exists only with
// an application object, so instance() is not null here.
void WatchUserTime() {
    xcb_connection_t* conn = Connection();
    if (!conn || g_userTime)
        return;
    g_userTime = new UserTimeFilter(conn); // lives as long as the application
    QCoreApplication::instance()->installNativeEventFilter(g_userTime);
}

std::uint32_t LastUserTime() {
    return g_userTime ? g_userTime->time : 0;
}

void SyncWithServer() {
    xcb_connection_t* conn = Connection();
    if (!conn)
        return;
    // A request with a reply: the server answers it after everything sent before it.
    const XcbReply<xcb_get_input_focus_reply_t> done(
        xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));
}

// Takes two round trips, because the root is known only from the window's own geometry reply. A
// window that has gone, or no X11, gives an empty size.
DeviceSize RootSize(std::uintptr_t window) {
    xcb_connection_t* conn = Connection();
    if (!conn || !window)
        return {};
    const XcbReply<xcb_get_geometry_reply_t> own(xcb_get_geometry_reply(
        conn, xcb_get_geometry(conn, static_cast<xcb_window_t>(window)), nullptr));
    if (!own)
        return {};
    const XcbReply<xcb_get_geometry_reply_t> root(
        xcb_get_geometry_reply(conn, xcb_get_geometry(conn, own->root), nullptr));
    return root ? DeviceSize{root->width, root->height} : DeviceSize{};
}

std::optional<DeviceRect> WorkArea() {
    xcb_connection_t* conn = Connection();
    const xcb_screen_t* screen = conn ? DisplayScreen(conn) : nullptr;
    if (!screen)
        return std::nullopt;
    // Both questions are sent before either answer is awaited: two waits for the server
    // instead of four.
    const char* const names[] = {"_NET_WORKAREA", "_NET_CURRENT_DESKTOP"};
    const std::uint32_t counts[] = {4 * 64, 1}; // four numbers a desktop
    xcb_intern_atom_cookie_t atomCookies[2];
    for (int i = 0; i < 2; ++i)
        atomCookies[i] =
            xcb_intern_atom(conn, 1, static_cast<uint16_t>(std::strlen(names[i])), names[i]);
    xcb_atom_t atoms[2] = {XCB_ATOM_NONE, XCB_ATOM_NONE};
    for (int i = 0; i < 2; ++i)
        if (const XcbReply<xcb_intern_atom_reply_t> atom(
                xcb_intern_atom_reply(conn, atomCookies[i], nullptr));
            atom)
            atoms[i] = atom->atom;
    xcb_get_property_cookie_t propertyCookies[2] = {};
    for (int i = 0; i < 2; ++i)
        if (atoms[i] != XCB_ATOM_NONE)
            propertyCookies[i] =
                xcb_get_property(conn, 0, screen->root, atoms[i], XCB_ATOM_CARDINAL, 0, counts[i]);
    std::vector<std::uint32_t> values[2];
    for (int i = 0; i < 2; ++i) {
        if (atoms[i] == XCB_ATOM_NONE)
            continue;
        const XcbReply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(conn, propertyCookies[i], nullptr));
        if (reply && reply->format == 32) {
            const auto* data =
                static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
            values[i].assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
        }
    }
    // A manager that keeps one area for all desktops publishes only the first.
    const std::vector<std::uint32_t>& areas = values[0];
    const std::vector<std::uint32_t>& current = values[1];
    std::size_t at = current.empty() ? 0 : 4 * std::size_t{current.front()};
    if (at + 4 > areas.size())
        at = 0;
    if (areas.size() < 4 || areas[at + 2] == 0 || areas[at + 3] == 0)
        return std::nullopt;
    const auto value = [&](std::size_t i) {
        return static_cast<int>(std::min<std::uint32_t>(areas[at + i], 1u << 30));
    };
    return DeviceRect{value(0), value(1), value(2), value(3)};
}

// Places the window so that its frame, not its client area, fills the given rectangle. With
// extents of 5 left and right, 30 on top and 0 below, a frame of 800 x 600 at (0, 0) becomes a
// client of 790 x 570 at (5, 30).
void PlaceFrame(std::uintptr_t window, int left, int top, int width, int height) {
    xcb_connection_t* conn = Connection();
    if (!conn || !window)
        return;
    const auto id = static_cast<xcb_window_t>(window);
    const char name[] = "_NET_FRAME_EXTENTS";
    const XcbReply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 1, sizeof name - 1, name), nullptr));
    std::uint32_t extents[4] = {}; // left, right, top, bottom
    // Without the property, or with one that is not exactly four numbers, the extents stay 0 and
    // the window is treated as frameless.
    if (atom && atom->atom != XCB_ATOM_NONE) {
        const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            conn, xcb_get_property(conn, 0, id, atom->atom, XCB_ATOM_CARDINAL, 0, 4), nullptr));
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 16)
            std::memcpy(extents, xcb_get_property_value(reply.get()), sizeof extents);
    }
    // Under a scale such as 1.5 Qt announces resize steps of 2 pixels, to which the window
    // manager would round the width; placed to the pixel, the window needs none.
    const XcbReply<xcb_get_property_reply_t> hints(xcb_get_property_reply(
        conn,
        xcb_get_property(conn, 0, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18),
        nullptr));
    // Only a complete property of 18 fields is edited; a shorter one is left as it is.
    if (hints && hints->format == 32 && xcb_get_property_value_length(hints.get()) >= 4 * 18) {
        std::uint32_t fields[18];
        std::memcpy(fields, xcb_get_property_value(hints.get()), sizeof fields);
        constexpr std::uint32_t kResizeSteps = 1u << 6, kBaseSize = 1u << 8;
        if (fields[0] & (kResizeSteps | kBaseSize)) {
            // Clearing the two flags is enough to void the steps and base size; the other hints,
            // such as the minimum size, are written back unchanged. This is sent before the
            // configure request because the server handles requests in order.
            fields[0] &= ~(kResizeSteps | kBaseSize);
            xcb_change_property(conn, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NORMAL_HINTS,
                                XCB_ATOM_WM_SIZE_HINTS, 32, 18, fields);
        }
    }
    const int clientWidth = width - static_cast<int>(extents[0] + extents[1]);
    const int clientHeight = height - static_cast<int>(extents[2] + extents[3]);
    const std::uint32_t values[] = {static_cast<std::uint32_t>(left + static_cast<int>(extents[0])),
                                    static_cast<std::uint32_t>(top + static_cast<int>(extents[2])),
                                    static_cast<std::uint32_t>(std::max(1, clientWidth)),
                                    static_cast<std::uint32_t>(std::max(1, clientHeight))};
    xcb_configure_window(conn, id,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(conn);
}

} // namespace tavorin
