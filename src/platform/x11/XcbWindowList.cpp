/*
 * Reports the windows of an X display and activates one of them, over a connection of its own. The
 * constructor connects and looks up the atoms; if that fails the connection stays null, the list
 * comes back empty and the methods that act on windows do nothing. Listing sends its requests in
 * batches and reads the replies afterwards. PresentInstance puts up an unseen marker window with
 * this process's id, which another instance can find in its own listing, and MainWindowShown takes
 * it down. The connection, root, atoms and marker live in State, whose destructor closes the
 * connection.
 */
#include "x11/XcbWindowList.h"
#include "x11/XcbReply.h"

#include "tools/LinuxSystem.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <xcb/xcb.h>

namespace tavorin {

namespace {

// Indexes both kAtomNames and State::atoms, so a new entry needs its string at the same position.
// The order of the window types matters too: IsTool counts those from TypeUtility to TypeSplash as
// tools and the later ones as not.
enum Atom {
    NetClientList,
    NetSupportingWmCheck,
    NetWmWindowType,
    NetWmName,
    Utf8String,
    NetWmPid,
    WmState,
    NetActiveWindow,
    // The window types of EWMH; the first one a window names that is among them counts.
    TypeFirst,
    TypeUtility = TypeFirst,
    TypeToolbar,
    TypeMenu,
    TypeDock,
    TypeSplash,
    TypeNormal,
    TypeDialog,
    TypeDesktop,
    TypeDropdownMenu,
    TypePopupMenu,
    TypeTooltip,
    TypeNotification,
    TypeCombo,
    TypeDnd,
    AtomCount
};
// Same order as the enum. One string too few would still compile and leave a null pointer at the
// end, which the constructor hands to strlen.
constexpr const char* kAtomNames[AtomCount] = {
    "_NET_CLIENT_LIST",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_NAME",
    "UTF8_STRING",
    "_NET_WM_PID",
    "WM_STATE",
    "_NET_ACTIVE_WINDOW",
    "_NET_WM_WINDOW_TYPE_UTILITY",
    "_NET_WM_WINDOW_TYPE_TOOLBAR",
    "_NET_WM_WINDOW_TYPE_MENU",
    "_NET_WM_WINDOW_TYPE_DOCK",
    "_NET_WM_WINDOW_TYPE_SPLASH",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_DESKTOP",
    "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
    "_NET_WM_WINDOW_TYPE_POPUP_MENU",
    "_NET_WM_WINDOW_TYPE_TOOLTIP",
    "_NET_WM_WINDOW_TYPE_NOTIFICATION",
    "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_WM_WINDOW_TYPE_DND",
};
// The value of IconicState in the first field of WM_STATE, which a window manager sets on a
// minimised window.
constexpr uint32_t kIconicState = 3;
// Enough 32-bit units for 259 characters of four bytes each.
constexpr uint32_t kTextUnits = 260;
// WM_TRANSIENT_FOR and the like: one window, one atom, one number.
constexpr uint32_t kOneUnit = 1;

// A reply, with the error (a window that went away meanwhile) dropped instead of queued as
// an event that nobody reads.
template <class R, class C>
XcbReply<R> Get(xcb_connection_t* conn, C cookie,
                R* (*reply)(xcb_connection_t*, C, xcb_generic_error_t**)) {
    // Asking for the error here makes xcb hand it over with the reply. A failed request gives a
    // null result, which callers must check.
    xcb_generic_error_t* error = nullptr;
    XcbReply<R> r(reply(conn, cookie, &error));
    std::free(error);
    return r;
}

XcbReply<xcb_get_property_reply_t> GetProperty(xcb_connection_t* conn,
                                               xcb_get_property_cookie_t cookie) {
    return Get(conn, cookie, &xcb_get_property_reply);
}

// The view points into the reply and is valid only while the reply lives. A missing property, or
// one not made of bytes, gives an empty view.
std::string_view Bytes(const xcb_get_property_reply_t* r) {
    if (!r || r->type == XCB_ATOM_NONE || r->format != 8)
        return {};
    return {static_cast<const char*>(xcb_get_property_value(r)),
            static_cast<size_t>(xcb_get_property_value_length(r))};
}

// 32-bit values of a property (windows, atoms, cardinals).
std::vector<uint32_t> Values(const xcb_get_property_reply_t* r) {
    // Copies the numbers, so the reply may be a temporary. A missing property has format 0 and
    // gives an empty list, like a null reply.
    if (!r || r->format != 32)
        return {};
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
    return {v, v + xcb_get_property_value_length(r) / 4};
}

std::string Latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            // Each Latin-1 byte is its own code point, so two UTF-8 bytes are enough: 0xE9 gives
            // 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

} // namespace

// Every window's questions are sent before any answer is read, and the answers of one batch
// are read together: a rebuild waits for the server two or three times, whatever the number of
// windows.
struct XcbWindowList::State {
    // Null when there is no usable server; root and atoms mean something only when it is set.
    xcb_connection_t* conn = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_atom_t atoms[AtomCount] = {};
    // The window made by PresentInstance while it is up, XCB_WINDOW_NONE otherwise.
    xcb_window_t marker = XCB_WINDOW_NONE;

    // The server removes a client's windows when its connection closes, so a marker still up goes
    // with it.
    ~State() {
        if (conn)
            xcb_disconnect(conn);
    }

    // `units` limits the answer to that many 32-bit units; a longer value comes back cut off.
    xcb_get_property_cookie_t Property(xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                                       uint32_t units) const {
        return xcb_get_property(conn, 0, w, property, type, 0, units);
    }

    // The pending answers for one window. Each cookie has to be read, or its reply stays stored in
    // the connection.
    struct FactCookies {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_property_cookie_t state, transientFor, type, netName, name, wmClass, pid;
    };

    // Only sends and does not wait, so the requests of many windows can share one round trip.
    // ReadFacts collects the answers.
    FactCookies AskFacts(xcb_window_t w) const {
        return {
            xcb_get_window_attributes(conn, w),
            Property(w, atoms[WmState], atoms[WmState], kOneUnit),
            Property(w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, kOneUnit),
            Property(w, atoms[NetWmWindowType], XCB_ATOM_ATOM, 32),
            Property(w, atoms[NetWmName], atoms[Utf8String], kTextUnits),
            Property(w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, kTextUnits),
            Property(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 2 * kTextUnits),
            Property(w, atoms[NetWmPid], XCB_ATOM_CARDINAL, kOneUnit),
        };
    }

    // False for a window that has gone since it was listed.
    bool ReadFacts(const FactCookies& c, xcb_window_t w, WindowFacts& f) const {
        // All eight replies are fetched before the early return below, so a vanished window leaves
        // none behind.
        const auto attributes = Get(conn, c.attributes, &xcb_get_window_attributes_reply);
        const auto state = GetProperty(conn, c.state);
        const auto transientFor = GetProperty(conn, c.transientFor);
        const auto type = GetProperty(conn, c.type);
        const auto netName = GetProperty(conn, c.netName);
        const auto name = GetProperty(conn, c.name);
        const auto wmClass = GetProperty(conn, c.wmClass);
        const auto pid = GetProperty(conn, c.pid);
        if (!attributes)
            return false;
        f.wnd = w;
        // Minimised windows and those on another desktop stay visible, as on Windows.
        const std::vector<uint32_t> wmState = Values(state.get());
        // A minimised window is often unmapped, but its WM_STATE is 3, so it counts as visible; an
        // unmapped window without that state does not.
        f.visible = attributes->map_state != XCB_MAP_STATE_UNMAPPED ||
                    (!wmState.empty() && wmState[0] == kIconicState);
        if (const std::vector<uint32_t> owner = Values(transientFor.get()); !owner.empty())
            f.owner = owner[0];
        f.tool = IsTool(type.get());
        // _NET_WM_NAME wins whenever it is set, even if empty. WM_NAME comes next, read as UTF-8
        // if its type says so and as Latin-1 otherwise; with no name at all the text is empty.
        if (netName && netName->type != XCB_ATOM_NONE)
            f.text = std::string(Bytes(netName.get()));
        else if (name && name->type == atoms[Utf8String])
            f.text = std::string(Bytes(name.get()));
        else
            f.text = Latin1ToUtf8(Bytes(name.get()));
        // "instance\0class\0": the class is the second string.
        const std::string_view classes = Bytes(wmClass.get());
        if (const size_t nul = classes.find('\0'); nul != std::string_view::npos)
            f.className = Latin1ToUtf8(classes.substr(nul + 1));
        // A client sets this property itself and may leave it out; processId then keeps its
        // initial value.
        if (const std::vector<uint32_t> p = Values(pid.get()); !p.empty())
            f.processId = p[0];
        return true;
    }

    // Keeps the order of `windows` but leaves out those that have gone, so the result can be
    // shorter and its indexes need not match.
    std::vector<WindowFacts> Facts(const std::vector<xcb_window_t>& windows) const {
        std::vector<FactCookies> cookies;
        cookies.reserve(windows.size());
        for (xcb_window_t w : windows)
            cookies.push_back(AskFacts(w));
        std::vector<WindowFacts> facts;
        facts.reserve(windows.size());
        for (size_t i = 0; i < windows.size(); ++i)
            if (WindowFacts f; ReadFacts(cookies[i], windows[i], f))
                facts.push_back(std::move(f));
        return facts;
    }

    // A window may name several types in order of preference, and unknown ones are skipped. An
    // unknown type followed by dock is a tool; normal followed by utility is not, since normal is
    // found first. No known type means no tool.
    bool IsTool(const xcb_get_property_reply_t* types) const {
        for (uint32_t type : Values(types))
            for (int a = TypeFirst; a < AtomCount; ++a)
                if (type == atoms[a])
                    return a <= TypeSplash;
        return false;
    }

    // The nearest ancestor below the root that is a client itself; the window manager's frames
    // in between are no parents. `at` holds each client's own parent, `topLevel` the root's
    // children.
    std::vector<uint32_t> ClientParents(const std::vector<xcb_window_t>& clients,
                                        std::vector<xcb_window_t> at,
                                        const std::unordered_set<xcb_window_t>& topLevel) const {
        // All clients climb together, one level a round, so a round costs one trip to the server
        // however many clients there are. A client whose parent is a plain window inside another
        // client is asked about once: the next round finds that other client and records it.
        const std::unordered_set<xcb_window_t> isClient(clients.begin(), clients.end());
        // 0 means that no other client lies above the window.
        std::vector<uint32_t> parents(clients.size(), 0);
        std::vector<xcb_query_tree_cookie_t> cookies(clients.size());
        std::vector<bool> open(clients.size());
        // Sixteen rounds bound the waiting; a client still climbing after that keeps parent 0.
        for (int depth = 0; depth < 16; ++depth) {
            bool any = false;
            for (size_t i = 0; i < at.size(); ++i) {
                const xcb_window_t up = at[i];
                open[i] = false;
                // A settled client keeps its `at`, so later rounds end in this branch or the next
                // one again and send nothing more for it.
                if (isClient.count(up)) {
                    parents[i] = up;
                } else if (up == XCB_WINDOW_NONE || up == root || topLevel.count(up)) {
                    // The root, or a window manager's frame on it.
                } else {
                    open[i] = any = true;
                    cookies[i] = xcb_query_tree(conn, up);
                }
            }
            if (!any)
                break;
            for (size_t i = 0; i < at.size(); ++i) {
                if (!open[i])
                    continue;
                const auto tree = Get(conn, cookies[i], &xcb_query_tree_reply);
                // A window that vanished during the climb gives XCB_WINDOW_NONE, which ends its
                // climb in the next round.
                at[i] = tree ? tree->parent : xcb_window_t{XCB_WINDOW_NONE};
            }
        }
        return parents;
    }

    // With a running window manager the result is its clients, with their parents, followed by the
    // mapped windows it does not manage. Without one it is the facts of all the root's children.
    std::vector<WindowFacts> TopLevelWindows() const {
        // First batch: is there a window manager, its clients, the root's children.
        const auto checkCookie =
            Property(root, atoms[NetSupportingWmCheck], XCB_ATOM_WINDOW, kOneUnit);
        // Room for 65536 windows.
        const auto clientsCookie = Property(root, atoms[NetClientList], XCB_ATOM_WINDOW, 1 << 16);
        const xcb_query_tree_cookie_t treeCookie = xcb_query_tree(conn, root);
        const std::vector<uint32_t> check = Values(GetProperty(conn, checkCookie).get());
        const auto clientList = GetProperty(conn, clientsCookie);
        const auto tree = Get(conn, treeCookie, &xcb_query_tree_reply);
        std::vector<xcb_window_t> children;
        if (tree) {
            const xcb_window_t* c = xcb_query_tree_children(tree.get());
            children.assign(c, c + xcb_query_tree_children_length(tree.get()));
        }
        const xcb_window_t checkWindow = check.empty() ? xcb_window_t{XCB_WINDOW_NONE} : check[0];
        // No check window, or no client list of the right type, means that no manager can be
        // asked, so the root's children stand in.
        if (checkWindow == XCB_WINDOW_NONE || !clientList || clientList->type != XCB_ATOM_WINDOW)
            return Facts(children);

        // Second batch, on the guess that the manager still runs: its check window names
        // itself, the clients' facts and parents, which of the root's children it leaves alone.
        const std::vector<xcb_window_t> clients = Values(clientList.get());
        // A manager that ended may leave its properties on the root, but its check window is gone,
        // so this question then fails and `self` is empty.
        const auto selfCookie =
            Property(checkWindow, atoms[NetSupportingWmCheck], XCB_ATOM_WINDOW, kOneUnit);
        std::vector<FactCookies> factCookies;
        std::vector<xcb_query_tree_cookie_t> upCookies;
        for (xcb_window_t w : clients) {
            factCookies.push_back(AskFacts(w));
            // The first step up is asked here along with the facts, so ClientParents begins with
            // the parents already known.
            upCookies.push_back(xcb_query_tree(conn, w));
        }
        std::vector<xcb_get_window_attributes_cookie_t> childCookies;
        for (xcb_window_t w : children)
            childCookies.push_back(xcb_get_window_attributes(conn, w));

        // From here each answer of the batch is read, even if the manager turns out to be gone;
        // returning earlier would leave replies stored in the connection.
        const std::vector<uint32_t> self = Values(GetProperty(conn, selfCookie).get());
        const bool managerRuns = !self.empty() && self[0] == checkWindow;
        std::vector<WindowFacts> facts;
        std::vector<bool> present(clients.size(), false);
        for (size_t i = 0; i < clients.size(); ++i) {
            WindowFacts f;
            present[i] = ReadFacts(factCookies[i], clients[i], f);
            // Vanished clients are pushed too, so that `facts`, `present`, `firstUp` and `parents`
            // all share the index of `clients`.
            facts.push_back(std::move(f));
        }
        std::vector<xcb_window_t> firstUp;
        for (const xcb_query_tree_cookie_t& cookie : upCookies) {
            const auto up = Get(conn, cookie, &xcb_query_tree_reply);
            firstUp.push_back(up ? up->parent : xcb_window_t{XCB_WINDOW_NONE});
        }
        std::vector<xcb_window_t> unmanaged;
        for (size_t i = 0; i < children.size(); ++i) {
            const auto a = Get(conn, childCookies[i], &xcb_get_window_attributes_reply);
            // Override-redirect windows, such as menus and tooltips, bypass the manager and are
            // missing from its client list. The marker of PresentInstance is one of them, which is
            // how it gets into this listing.
            if (a && a->override_redirect && a->map_state != XCB_MAP_STATE_UNMAPPED)
                unmanaged.push_back(children[i]);
        }
        if (!managerRuns) // gone, and its root properties left behind
            return Facts(children);

        const std::vector<uint32_t> parents =
            ClientParents(clients, std::move(firstUp),
                          std::unordered_set<xcb_window_t>(children.begin(), children.end()));
        std::vector<WindowFacts> listed;
        listed.reserve(facts.size() + unmanaged.size());
        for (size_t i = 0; i < clients.size(); ++i)
            if (present[i]) {
                facts[i].parent = parents[i];
                listed.push_back(std::move(facts[i]));
            }
        // These facts are asked only now, in a further trip, because the attributes had to show
        // first which children count. They get no parent here.
        for (WindowFacts& f : Facts(unmanaged))
            listed.push_back(std::move(f));
        return listed;
    }
};

XcbWindowList::XcbWindowList(const char* display) : m(std::make_unique<State>()) {
    int screenNumber = 0;
    xcb_connection_t* conn = xcb_connect(display, &screenNumber);
    // xcb_connect returns an object even on failure, and that one must be released as well.
    // m->conn stays null, which the other methods check.
    if (xcb_connection_has_error(conn)) {
        xcb_disconnect(conn);
        return;
    }
    m->conn = conn;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(conn));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    // When the display's screen number is beyond the last screen, the first one is used.
    if (!screens.rem)
        screens = xcb_setup_roots_iterator(xcb_get_setup(conn));
    m->root = screens.data->root;
    // The lookups for all atoms are sent together and then read, one round trip instead of one for
    // each name. A lookup that fails leaves its atom at 0.
    xcb_intern_atom_cookie_t cookies[AtomCount];
    for (int a = 0; a < AtomCount; ++a)
        cookies[a] = xcb_intern_atom(conn, 0, static_cast<uint16_t>(std::strlen(kAtomNames[a])),
                                     kAtomNames[a]);
    for (int a = 0; a < AtomCount; ++a)
        if (const auto r = Get(conn, cookies[a], &xcb_intern_atom_reply))
            m->atoms[a] = r->atom;
}

// Defined here because State is complete only in this file, and unique_ptr needs the complete type
// to delete it.
XcbWindowList::~XcbWindowList() = default;

std::vector<WindowFacts> XcbWindowList::TopLevelWindows() {
    if (!m->conn)
        return {};
    return m->TopLevelWindows();
}

std::string XcbWindowList::ProgramFile(std::uint32_t pid) {
    return ProcessProgramFile(pid);
}

std::string XcbWindowList::OwnProgramFile() {
    return RunningProgramFile();
}

// Does nothing while a marker is already up, so repeated calls are harmless.
void XcbWindowList::PresentInstance() {
    if (!m->conn || m->marker != XCB_WINDOW_NONE)
        return;
    xcb_connection_t* conn = m->conn;
    m->marker = xcb_generate_id(conn);
    const uint32_t overrideRedirect = 1;
    // An input-only window draws nothing, and at (-1, -1) with one pixel it lies outside the
    // screen. Override-redirect keeps the manager from framing or listing it.
    xcb_create_window(conn, 0, m->marker, m->root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
    const uint32_t pid = static_cast<uint32_t>(getpid());
    // Set before the window is mapped, so whoever finds the marker mapped also finds the process
    // id on it.
    xcb_change_property(conn, XCB_PROP_MODE_REPLACE, m->marker, m->atoms[NetWmPid],
                        XCB_ATOM_CARDINAL, 32, 1, &pid);
    // Mapped before anyone else looks: the request is answered only once the server has
    // handled everything before it.
    const xcb_void_cookie_t mapped = xcb_map_window_checked(conn, m->marker);
    std::free(xcb_request_check(conn, mapped));
}

void XcbWindowList::MainWindowShown() {
    if (!m->conn || m->marker == XCB_WINDOW_NONE)
        return;
    xcb_destroy_window(m->conn, m->marker);
    // Nothing else may be sent for a while, and an unflushed marker would go on announcing this
    // instance as starting.
    xcb_flush(m->conn);
    m->marker = XCB_WINDOW_NONE;
}

// Does nothing for window 0. The requests give no success back: a manager may refuse, and the
// caller is not told.
void XcbWindowList::Activate(std::uint32_t wnd, std::uint32_t userTime) {
    if (!m->conn || !wnd)
        return;
    xcb_connection_t* conn = m->conn;
    const auto manager =
        GetProperty(conn, xcb_get_property(conn, 0, m->root, m->atoms[NetSupportingWmCheck],
                                           XCB_ATOM_WINDOW, 0, 1));
    // The property's presence alone decides here, without the check window being asked to confirm
    // itself as in TopLevelWindows.
    if (manager && manager->type != XCB_ATOM_NONE && xcb_get_property_value_length(manager.get())) {
        // Asked of the window manager as an application acting on the user's input at
        // `userTime`; managers refuse requests that carry no recent user time.
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = wnd;
        request.type = m->atoms[NetActiveWindow];
        // Source indication 1 stands for a normal application. The fields not set stay 0, so no
        // currently active window of the sender is named.
        request.data.data32[0] = 1;
        request.data.data32[1] = userTime;
        // Goes to the root, with `wnd` named only inside the event: the manager listens there with
        // the redirect mask, and a message sent to the window would reach its own program instead.
        xcb_send_event(conn, 0, m->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&request));
    } else {
        // Without a manager the window is raised and given the keyboard directly.
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(conn, wnd, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        // Should the window disappear later, the focus falls back to whatever window is under the
        // pointer.
        xcb_set_input_focus(conn, XCB_INPUT_FOCUS_POINTER_ROOT, wnd,
                            userTime ? userTime : XCB_CURRENT_TIME);
    }
    // On the server before the program ends.
    Get(conn, xcb_get_input_focus(conn), &xcb_get_input_focus_reply);
}

bool XcbWindowList::ClaimSessionLock(const std::string&) {
    return true;
}

} // namespace tavorin
