// The built program run as a user runs it: started in the background on the
// test's display, its windows found by title and driven with xdotool.
#pragma once

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <wx/gdicmn.h>
#include <wx/image.h>

#include "tests/support/Processes.h"

// xdotool with these arguments; what it printed. An argument of numbers
// with spaces between them (a position, "100 200") gives each number.
std::string xdotool(const std::vector<std::string>& args, int timeoutMs = 20000);

// The first visible window whose title matches, or empty.
std::string visibleWindow(const std::string& titlePattern);
bool windowVisible(const std::string& titlePattern);

// A visible window whose title matches, waited for at most `seconds`; its
// id, or empty. xdotool looks every half second: a window is not found the
// moment it maps, and the tests that click into it rely on that.
std::string waitForWindow(const std::string& titlePattern, int seconds = 20);

// Where a window is on the screen.
wxRect geometryOf(const std::string& window);

// A left click at a point of the screen.
void click(wxPoint at);

// A line dragged with the real pointer from `from` to `to`, points on the
// screen, pausing after each step so that each motion arrives on its own;
// the pointer goes to `afterwards` once the button is up.
void dragLine(wxPoint from, wxPoint to, wxPoint afterwards);

// Opens the File menu of the main window at `window` and clicks its item `id`.
testing::AssertionResult chooseFromFileMenu(const wxRect& window, int id);

// Whether row y of the image is white from edge to edge.
bool rowIsWhite(const wxImage& image, int y);

// The program (OMBREL_BINARY) with these arguments, in the background.
ChildProcess startProgram(const std::vector<std::string>& args, const ProcessSetup& setup = {});
// The same with `folder` as its working folder.
ChildProcess startProgramIn(const std::string& folder, const std::vector<std::string>& args = {});

// Waits for the main window of a program just started; where it is on the
// screen.
testing::AssertionResult waitForMainWindow(ChildProcess& program, wxRect& window, int seconds = 30);

// The empty canvas of the window: its rows that are white from edge to
// edge, waited for until there are more than 200 of them.
testing::AssertionResult findEmptyCanvas(const wxRect& window, wxRect& canvas,
                                         int timeoutMs = 20000);
