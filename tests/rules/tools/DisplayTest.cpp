/*
 * Runs ChooseDisplay over a table of environments and compares each answer with the expected
 * choice; a failing row prints its three values under their variable names.
 */
#include "tools/Display.h"

#include <gtest/gtest.h>

namespace tavorin {
namespace {

TEST(Display, WaylandWithXWaylandGoesThroughX11UnlessTheUserChose) {
    struct Case {
        DisplayEnv env;
        DisplayChoice expected;
    };
    // The strings in a row are the Qt platform, the Wayland display and the X11 display.
    // "wayland-0" with ":0" gives ThroughX11, but the same pair with "wayland" in front stays
    // AsChosen.
    for (const Case& c : {
             Case{{"", "", ":0"}, DisplayChoice::AsChosen},                 // X11 session
             Case{{"", "wayland-0", ":0"}, DisplayChoice::ThroughX11},      // with XWayland
             Case{{"", "wayland-0", ""}, DisplayChoice::AsChosen},          // without: native
             Case{{"wayland", "wayland-0", ":0"}, DisplayChoice::AsChosen}, // the user's choice
             Case{{"xcb", "", ":0"}, DisplayChoice::AsChosen},
             Case{{"offscreen", "", ""}, DisplayChoice::AsChosen}, // no display needed
             Case{{"", "", ""}, DisplayChoice::None},
         })
        EXPECT_EQ(c.expected, ChooseDisplay(c.env))
            << "QT_QPA_PLATFORM=" << c.env.qtPlatform << " WAYLAND_DISPLAY=" << c.env.waylandDisplay
            << " DISPLAY=" << c.env.x11Display;
}

} // namespace
} // namespace tavorin
