// Starts a command and prints the milliseconds until its first top-level window is mapped,
// then ends it. Usage: time_to_map [--timeout SECONDS] [--peak] command [args...]
// With --peak it prints the program's peak resident memory until then (VmHWM, KiB) as well.
//
// Works with and without a window manager: every window created on the root is watched
// itself, so its MapNotify arrives even after a window manager has reparented it into a frame.
// A window counts when its _NET_WM_PID names the started process, which leaves out the
// window manager's frames. The time is taken when the event is read, before any query.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <poll.h>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include "support/Xcb.h"

namespace {

using Clock = std::chrono::steady_clock;

// The window's _NET_WM_PID, or -1.
long WindowPid(xcb_connection_t* conn, xcb_window_t window, xcb_atom_t pidAtom) {
    const std::string pid = tavorin::test::GetProperty(conn, window, pidAtom, XCB_ATOM_CARDINAL);
    if (pid.size() < sizeof(uint32_t))
        return -1;
    uint32_t value = 0;
    std::memcpy(&value, pid.data(), sizeof value);
    return static_cast<long>(value);
}

// The highest resident set size of a running process so far, in KiB; -1 when unknown.
long PeakKib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            return std::atol(line.c_str() + 6);
    return -1;
}

void Stop(pid_t child) {
    kill(child, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(child, nullptr, WNOHANG) == child)
            return;
        usleep(10000);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

} // namespace

int main(int argc, char** argv) {
    int arg = 1;
    double timeoutSeconds = 30;
    bool peak = false;
    for (;;) {
        if (arg + 1 < argc && std::strcmp(argv[arg], "--timeout") == 0) {
            timeoutSeconds = std::atof(argv[arg + 1]);
            arg += 2;
        } else if (arg < argc && std::strcmp(argv[arg], "--peak") == 0) {
            peak = true;
            ++arg;
        } else {
            break;
        }
    }
    if (arg >= argc) {
        std::fprintf(stderr, "usage: time_to_map [--timeout SECONDS] [--peak] command [args...]\n");
        return 2;
    }

    int screenNumber = 0;
    xcb_connection_t* conn = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(conn)) {
        std::fprintf(stderr, "time_to_map: cannot open the display\n");
        return 2;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(conn));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    const xcb_atom_t pidAtom = tavorin::test::InternAtom(conn, "_NET_WM_PID");

    const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (xcb_generic_error_t* error = xcb_request_check(
            conn, xcb_change_window_attributes_checked(conn, root, XCB_CW_EVENT_MASK, &rootMask))) {
        std::fprintf(stderr, "time_to_map: cannot watch the root window (error %d)\n",
                     error->error_code);
        std::free(error);
        return 2;
    }

    // The clock starts before the fork, so the program's whole start counts.
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("time_to_map: fork");
        return 2;
    }
    if (child == 0) {
        close(xcb_get_file_descriptor(conn));
        execvp(argv[arg], argv + arg);
        std::fprintf(stderr, "time_to_map: cannot start %s: %s\n", argv[arg], std::strerror(errno));
        _exit(127);
    }

    const Clock::time_point deadline = start + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double>(timeoutSeconds));
    std::set<xcb_window_t> candidates; // top-level windows created since the start
    std::map<xcb_window_t, xcb_window_t> clientOfFrame;
    auto isOurs = [&](xcb_window_t window) { return WindowPid(conn, window, pidAtom) == child; };
    auto isViewable = [&](xcb_window_t window) {
        tavorin::test::XcbReply<xcb_get_window_attributes_reply_t> reply(
            xcb_get_window_attributes_reply(conn, xcb_get_window_attributes(conn, window),
                                            nullptr));
        return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    };
    pollfd pfd{xcb_get_file_descriptor(conn), POLLIN, 0};
    while (true) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(conn)) {
            tavorin::test::XcbReply<xcb_generic_event_t> owned(event);
            const uint8_t type = event->response_type & 0x7F;
            if (type == XCB_CREATE_NOTIFY) {
                const auto* e = reinterpret_cast<xcb_create_notify_event_t*>(event);
                if (e->parent == root && !e->override_redirect) {
                    candidates.insert(e->window);
                    // Its own MapNotify still reaches us once a window manager has framed it.
                    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                    xcb_change_window_attributes(conn, e->window, XCB_CW_EVENT_MASK, &mask);
                    xcb_flush(conn);
                }
            } else if (type == XCB_REPARENT_NOTIFY) {
                const auto* e = reinterpret_cast<xcb_reparent_notify_event_t*>(event);
                if (candidates.count(e->window) && e->parent != root)
                    clientOfFrame[e->parent] = e->window;
            } else if (type == XCB_MAP_NOTIFY) {
                const Clock::time_point mapped = Clock::now();
                const auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (e->override_redirect || !candidates.count(e->window))
                    continue;
                bool done = isOurs(e->window);
                // A frame mapped around a client whose own MapNotify came before we watched it.
                if (!done)
                    if (auto client = clientOfFrame.find(e->window); client != clientOfFrame.end())
                        done = isOurs(client->second) && isViewable(client->second);
                if (!done)
                    continue;
                const double ms = std::chrono::duration<double, std::milli>(mapped - start).count();
                const long kib = peak ? PeakKib(child) : 0;
                Stop(child);
                if (peak)
                    std::printf("%.2f %ld\n", ms, kib);
                else
                    std::printf("%.2f\n", ms);
                xcb_disconnect(conn);
                return 0;
            }
        }
        if (xcb_connection_has_error(conn)) {
            std::fprintf(stderr, "time_to_map: lost the display\n");
            Stop(child);
            return 2;
        }
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "time_to_map: %s ended before mapping a window (status %d)\n",
                         argv[arg], status);
            return 1;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            std::fprintf(stderr, "time_to_map: no window within %g s\n", timeoutSeconds);
            Stop(child);
            return 1;
        }
        // Wake up now and then to notice a child that died without a window.
        poll(&pfd, 1, static_cast<int>(std::min<long long>(left.count(), 50)));
    }
}
