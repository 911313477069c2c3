#pragma once
// Which display the program runs on, decided from the session's environment before Qt starts.
#include <string>

namespace tavorin {

// The variables that decide it, as the environment holds them ("" for unset).
struct DisplayEnv {
    std::string qtPlatform;     // QT_QPA_PLATFORM: the user's own choice
    std::string waylandDisplay; // WAYLAND_DISPLAY
    std::string x11Display;     // DISPLAY
};

enum class DisplayChoice {
    None,       // no graphical display: the program says so and ends
    AsChosen,   // Qt's own choice, or the user's: X11, or Wayland without XWayland
    ThroughX11, // a Wayland session with XWayland: X11, where the window can dock at the edge
};

// Docking at the right edge and the window list of the single-instance check need X11, which
// a Wayland session offers through XWayland; so the program goes there by itself unless the
// user chose a platform. Without XWayland it runs natively: no placement, and the session lock
// in place of the window list.
DisplayChoice ChooseDisplay(const DisplayEnv& env);

} // namespace tavorin
