// The real screen: waiting for the window system, reading what the screen
// shows, and a display of one's own.
#pragma once

#include <functional>
#include <string>
#include <wx/gdicmn.h>
#include <wx/image.h>

#include "tests/support/FrameDriver.h"

// Where a window is on the screen, from the output of xdotool's
// `getwindowgeometry --shell`.
wxRect geometryFromXdotool(const std::string& shellOutput);

// Processes window-system work until ok() holds; false if it still does not
// hold after timeoutMs.
bool waitUntil(const std::function<bool()>& ok, int timeoutMs = 5000);

// After a size change: waits until the client area has settled (the same size
// for several rounds, with the canvas covering it) at a size ok() accepts.
bool waitForClientSize(FrameDriver& ui, const std::function<bool(wxSize)>& ok,
                       int timeoutMs = 5000);

// What this program's display shows in a rectangle of screen pixels, read back
// from the display itself: what a person would see, not a bitmap the program
// keeps. The rectangle is in the window system's logical pixels; the image has
// the display's device pixels (twice as many each way at scale 2).
wxImage screenPixels(const wxRect& area);

// Sets this program's display scale (device pixels per logical pixel), as
// GTK does when its windows move to a monitor of another scale.
void setDisplayScale(int scale);

// What the screen shows where the canvas of the window lies.
wxImage canvasOnScreen(FrameDriver& ui);

// Tests that read the screen or move the real pointer must have the display to
// themselves: other test programs running at the same time open windows that
// would cover this one or catch its pointer. Such a test starts with
//     if (rerunOnOwnDisplay()) return;
// The first call runs the current test again in a child process on a display
// of its own (a private Xvfb), makes the child's outcome this test's outcome
// and returns true. In the child it returns false and the test goes on. With
// `scale` 2 the display counts two device pixels to each of the window's.
bool rerunOnOwnDisplay(int scale = 1);
