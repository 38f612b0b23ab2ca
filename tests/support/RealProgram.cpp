/*
 * Drives the built program from outside through xdotool, each call running as a child process with
 * a time limit. Windows are found by searching and passed around as the id text xdotool prints;
 * geometryOf() turns an id into a screen rectangle from which click positions are worked out. A
 * test typically starts the program, waits for its main window, finds the white canvas within that
 * rectangle, and then clicks or drags in screen coordinates.
 */
#include "tests/support/RealProgram.h"

#include <sstream>
#include <wx/utils.h>

#include "tests/support/Commands.h"
#include "tests/support/Screen.h"

#ifndef OMBREL_BINARY
#error "OMBREL_BINARY names the program under test"
#endif

std::string xdotool(const std::vector<std::string>& args, int timeoutMs) {
    std::vector<std::string> argv = {"xdotool"};
    for (const std::string& arg : args) {
        // Arguments made up only of digits, minus signs and spaces are split: "100 200" becomes
        // two arguments, while "^ombrel$" is passed on whole.
        const bool numbers =
            !arg.empty() && arg.find_first_not_of("-0123456789 ") == std::string::npos;
        if (!numbers) {
            argv.push_back(arg);
            continue;
        }
        std::istringstream words(arg);
        for (std::string word; words >> word;)
            argv.push_back(word);
    }
    return runProgram(argv, {}, timeoutMs).output;
}

namespace {

// The first window an xdotool search finds, or "" for none.
std::string firstWindow(const std::vector<std::string>& search, int timeoutMs = 20000) {
    std::vector<std::string> args = {"search"};
    args.insert(args.end(), search.begin(), search.end());
    std::istringstream ids(xdotool(args, timeoutMs));
    std::string first;
    // Takes the first word of the output; with no output, `first` stays empty.
    ids >> first;
    return first;
}

} // namespace

std::string visibleWindow(const std::string& titlePattern) {
    return firstWindow({"--onlyvisible", "--name", titlePattern});
}

bool windowVisible(const std::string& titlePattern) {
    return !visibleWindow(titlePattern).empty();
}

std::string waitForWindow(const std::string& titlePattern, int seconds) {
    // With --sync the search waits until a match appears, so the limit on the xdotool process is
    // what bounds it.
    return firstWindow({"--sync", "--onlyvisible", "--name", titlePattern}, seconds * 1000);
}

wxRect geometryOf(const std::string& window) {
    return geometryFromXdotool(xdotool({"getwindowgeometry", "--shell", window}));
}

void click(wxPoint at) {
    // One xdotool run does both, so the click follows the move without another process starting in
    // between.
    xdotool({"mousemove", std::to_string(at.x), std::to_string(at.y), "click", "1"});
}

void dragLine(wxPoint from, wxPoint to, wxPoint afterwards) {
    const auto moveTo = [](wxPoint p) {
        xdotool({"mousemove", std::to_string(p.x), std::to_string(p.y)});
        wxMilliSleep(50);
    };
    moveTo(from);
    xdotool({"mousedown", "1"});
    wxMilliSleep(50);
    // Multiplies before dividing, so step 4 lands exactly on `to`. From (0, 0) to (100, 40) the
    // pointer stops at (25, 10), (50, 20), (75, 30) and (100, 40).
    for (int step = 1; step <= 4; ++step)
        moveTo(from + (to - from) * step / 4);
    xdotool({"mouseup", "1"});
    wxMilliSleep(50);
    xdotool({"mousemove", std::to_string(afterwards.x), std::to_string(afterwards.y)});
}

testing::AssertionResult chooseFromFileMenu(const wxRect& window, int id) {
    // "File" sits at the left end of the menu bar.
    click(window.GetPosition() + wxPoint(15, 10));
    const std::string menu = waitForWindow("^ombrel$", 10);
    if (menu.empty())
        return testing::AssertionFailure() << "the File menu did not open";
    const wxRect popup = geometryOf(menu);
    // fileMenuMiddle() gives a fraction of the popup's height: for a popup at y 100 that is 200
    // high, 0.25 clicks at y 150.
    click(wxPoint(popup.x + popup.width / 2, popup.y + int(popup.height * fileMenuMiddle(id))));
    return testing::AssertionSuccess();
}

// Stops at the first pixel that is not white. The row must lie within the image, as y is not
// checked.
bool rowIsWhite(const wxImage& image, int y) {
    for (int x = 0; x < image.GetWidth(); ++x)
        if (pixelAt(image, x, y) != *wxWHITE)
            return false;
    return true;
}

ChildProcess startProgram(const std::vector<std::string>& args, const ProcessSetup& setup) {
    std::vector<std::string> argv = {OMBREL_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    return ChildProcess(argv, setup);
}

ChildProcess startProgramIn(const std::string& folder, const std::vector<std::string>& args) {
    ProcessSetup setup;
    // The child changes folder before exec, so a relative path in OMBREL_BINARY would be resolved
    // from `folder`.
    setup.directory = folder;
    return startProgram(args, setup);
}

// --all makes xdotool require both the process id and the title; by default a match on either
// would do. `window` is written only once a main window was found.
testing::AssertionResult waitForMainWindow(ChildProcess& program, wxRect& window, int seconds) {
    if (!program.started())
        return testing::AssertionFailure() << "the program did not start";
    // By the process as well as the title: two programs at once show two
    // windows of the same title.
    const std::string main = firstWindow({"--sync", "--onlyvisible", "--all", "--pid",
                                          std::to_string(program.id()), "--name", "^Ombrel 1.0$"},
                                         seconds * 1000);
    if (main.empty())
        return testing::AssertionFailure() << "the main window did not appear";
    window = geometryOf(main);
    if (window.width <= 0)
        return testing::AssertionFailure() << "the main window has no size";
    return testing::AssertionSuccess();
}

testing::AssertionResult findEmptyCanvas(const wxRect& window, wxRect& canvas, int timeoutMs) {
    int top = -1, bottom = -1;
    waitUntil(
        [&] {
            const wxImage shown = screenPixels(window);
            // Reset on every try, so rows seen in an earlier screenshot do not count. After the
            // wait they hold the result of the last try, which is checked again below.
            top = bottom = -1;
            for (int y = 0; y < shown.GetHeight(); ++y)
                if (rowIsWhite(shown, y)) {
                    top = top < 0 ? y : top;
                    bottom = y;
                }
            // Measures from the first white row to the last, without asking whether the rows
            // between are white.
            return top >= 0 && bottom - top > 200;
        },
        timeoutMs);
    if (top < 0 || bottom - top <= 200)
        return testing::AssertionFailure() << "no white canvas found";
    // Rows are counted from the top of the window, so its y is added. With top 60 and bottom 459
    // the canvas starts 60 below the window's top and is 400 high, both end rows included.
    canvas = wxRect(window.x, window.y + top, window.width, bottom - top + 1);
    return testing::AssertionSuccess();
}
