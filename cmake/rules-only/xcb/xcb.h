// Stands in front of the system's <xcb/xcb.h> for the rules layer and the check: they are plain
// C++ and Qt Core, and all X11 code lives in src/platform/x11.
#error "<xcb/xcb.h> in a rules or check source: X11 code belongs in src/platform/x11"
