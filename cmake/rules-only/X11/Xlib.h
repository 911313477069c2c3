// Stands in front of the system's <X11/Xlib.h> for the rules layer and the check: they are plain
// C++ and Qt Core, and all X11 code lives in src/platform/x11.
#error "<X11/Xlib.h> in a rules or check source: X11 code belongs in src/platform/x11"
