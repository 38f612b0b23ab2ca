// The real program, driven through the window system like a user: draw a line,
// choose File > Save from the menu bar, type a full path into the save dialog,
// and compare the written file with what the canvas shows on screen.
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/time.h>
#include <wx/utils.h>

#include "tests/support/BmpReader.h"
#include "tests/support/ExpectedPixels.h"
#include "tests/support/FrameDriver.h"
#include "tests/support/Processes.h"
#include "tests/support/Scratch.h"
#include "tests/support/Screen.h"

namespace {

// Runs a shell command and returns what it printed.
std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

// The position and size of a window.
wxRect geometryOf(const std::string& window) {
    return geometryFromXdotool(run("xdotool getwindowgeometry --shell " + window));
}

// Waits (up to a limit) for a visible window whose title matches, and returns its id.
std::string waitForWindow(const std::string& titlePattern, int seconds = 20) {
    std::string id =
        run("timeout " + std::to_string(seconds) + " xdotool search --sync --onlyvisible --name '" +
            titlePattern + "' 2>/dev/null | head -n 1");
    while (!id.empty() && (id.back() == '\n' || id.back() == ' '))
        id.pop_back();
    return id;
}

bool windowVisible(const std::string& titlePattern) {
    return !run("xdotool search --onlyvisible --name '" + titlePattern + "' 2>/dev/null").empty();
}

// The whole screen as RGB bytes.
struct Screen {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    wxColour at(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return wxColour(rgb[i], rgb[i + 1], rgb[i + 2]);
    }
    wxImage crop(const wxRect& r) const {
        wxImage image(r.width, r.height, false);
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) {
                const wxColour c = at(r.x + x, r.y + y);
                image.SetRGB(x, y, c.Red(), c.Green(), c.Blue());
            }
        return image;
    }
};

Screen grabScreen(const wxString& scratch) {
    Screen screen;
    std::istringstream size(run("xdotool getdisplaygeometry"));
    size >> screen.width >> screen.height;
    const wxString file = scratch + "/screen.rgb";
    run(("import -window root -depth 8 rgb:" + file).utf8_string());
    screen.rgb = readFileBytes(file);
    wxRemoveFile(file);
    if (screen.rgb.size() != static_cast<size_t>(screen.width) * screen.height * 3)
        screen.width = screen.height = 0;
    return screen;
}

void pause(int ms) {
    wxMilliSleep(ms);
}

void xdo(const std::string& args) {
    run("xdotool " + args);
}

// The program under test, in a working directory of its own; stopped at the end.
ChildProcess startProgram(const wxString& workingDirectory) {
    ProcessSetup setup;
    setup.directory = workingDirectory.utf8_string();
    return ChildProcess({OMBREL_BINARY}, setup);
}

bool rowIsWhite(const Screen& s, const wxRect& w, int y) {
    for (int x = w.x; x < w.x + w.width; ++x)
        if (s.at(x, y) != *wxWHITE)
            return false;
    return true;
}

// One session with the real program: it starts in a working directory of its
// own, which is also where its save dialog opens.
class SaveThroughTheMenu : public testing::Test {
protected:
    void SetUp() override {
        // The real pointer and the screen must be this test's alone.
        ranElsewhere = rerunOnOwnDisplay();
        if (ranElsewhere)
            return;
        ASSERT_FALSE(target.path.empty());
        ASSERT_FALSE(working.path.empty());
        ASSERT_FALSE(scratch.path.empty());
        program = startProgram(working.path);
        ASSERT_GT(program.id(), 0);
        const std::string main = waitForWindow("^Ombrel 1.0$");
        ASSERT_FALSE(main.empty()) << "the main window did not appear";
        window = geometryOf(main);
        ASSERT_GT(window.width, 0);
        findCanvas();
    }

    // The canvas: the rows of the window that are white from edge to edge.
    void findCanvas() {
        int top = -1, bottom = -1;
        const wxLongLong deadline = wxGetLocalTimeMillis() + 10000;
        while (top < 0 && wxGetLocalTimeMillis() < deadline) {
            const Screen screen = grabScreen(scratch.path);
            ASSERT_GT(screen.width, 0);
            for (int y = window.y; y < window.y + window.height; ++y) {
                if (rowIsWhite(screen, window, y)) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                }
            }
            if (top < 0)
                pause(50);
        }
        ASSERT_GE(top, 0) << "no white canvas found";
        canvas = wxRect(window.x, top, window.width, bottom - top + 1);
        ASSERT_GT(canvas.height, 200);
    }

    // A line dragged with the mouse, pausing so each motion arrives on its own.
    void drawLine(wxPoint from, wxPoint to) {
        from += canvas.GetPosition();
        to += canvas.GetPosition();
        xdo("mousemove " + std::to_string(from.x) + " " + std::to_string(from.y));
        pause(50);
        xdo("mousedown 1");
        pause(50);
        for (int step = 1; step <= 4; ++step) {
            const wxPoint p = from + (to - from) * step / 4;
            xdo("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y));
            pause(50);
        }
        xdo("mouseup 1");
        pause(50);
        xdo("mousemove " + std::to_string(to.x + 5) + " " + std::to_string(to.y + 5));
    }

    // File > Save, then a full path typed into the dialog's name field.
    void saveAs(const wxString& path) {
        // "File" sits at the left end of the menu bar; "Save" is the fourth
        // of the five items of the menu that opens (New, Open, Recover, Save, Exit).
        xdo("mousemove " + std::to_string(window.x + 15) + " " + std::to_string(window.y + 10) +
            " click 1");
        const std::string menu = waitForWindow("^ombrel$", 10);
        ASSERT_FALSE(menu.empty()) << "the File menu did not open";
        const wxRect popup = geometryOf(menu);
        xdo("mousemove " + std::to_string(popup.x + popup.width / 2) + " " +
            std::to_string(popup.y + popup.height * 7 / 10) + " click 1");

        const std::string dialog = waitForWindow("^Choose a file$", 10);
        ASSERT_FALSE(dialog.empty()) << "the save dialog did not appear";
        xdo("windowfocus " + dialog);
        xdo("key --delay 50 ctrl+a");
        xdo("type --delay 40 '" + path.utf8_string() + "'");
        pause(100);
        xdo("key Return");
        // Keep the pointer off the window, so no tooltip covers the canvas.
        xdo("mousemove 0 0");
    }

    // Waits for a file at any of the places; the first found, or empty.
    static wxString waitForFile(const std::vector<wxString>& places) {
        const wxLongLong deadline = wxGetLocalTimeMillis() + 10000;
        do {
            for (const wxString& place : places)
                if (wxFileExists(place))
                    return place;
            pause(50);
        } while (wxGetLocalTimeMillis() < deadline);
        return wxString();
    }

    // Whether the canvas on screen shows the picture, once the dialog has gone.
    bool screenShows(const wxImage& picture) {
        const wxLongLong deadline = wxGetLocalTimeMillis() + 10000;
        do {
            if (!windowVisible("^Choose a file$")) {
                const Screen screen = grabScreen(scratch.path);
                if (screen.width > 0 && samePixels(screen.crop(canvas), picture))
                    return true;
            }
            pause(100);
        } while (wxGetLocalTimeMillis() < deadline);
        return false;
    }

    bool ranElsewhere = false; // the test ran in a child on its own display
    ScratchDir target;         // elsewhere
    ScratchDir working;        // the program's working directory
    ScratchDir scratch;        // screenshots
    ChildProcess program;
    wxRect window;
    wxRect canvas;
};

TEST_F(SaveThroughTheMenu, TheFileHoldsWhatTheCanvasShows) {
    if (ranElsewhere)
        return;
    const wxPoint from(60, 40), to(400, 250);
    drawLine(from, to);
    const wxString wanted = working.path + "/drawing.bmp";
    saveAs(wanted);
    ASSERT_FALSE(HasFatalFailure());
    const wxString written = waitForFile({wanted});
    ASSERT_FALSE(written.empty()) << "no file was written";

    const BmpFile bmp = readBmpFile(written);
    ASSERT_TRUE(bmp.ok) << bmp.error;
    EXPECT_EQ(bmp.width, canvas.width);
    EXPECT_EQ(bmp.height, canvas.height);
    EXPECT_EQ(bmp.nonZeroPadding, 0u);
    // The line is in the file where it was drawn.
    const wxPoint middle = (from + to) / 2;
    int inked = 0;
    for (int dy = -2; dy <= 2; ++dy)
        if (pixelAt(bmp.pixels, middle.x, middle.y + dy) == *wxBLACK)
            ++inked;
    EXPECT_GE(inked, 1);
    EXPECT_EQ(pixelAt(bmp.pixels, 10, 200), *wxWHITE);
    EXPECT_TRUE(screenShows(bmp.pixels)) << "the file differs from the canvas on screen";
}

// With GTK, a full path typed into the name field leaves the dialog's own
// directory (its GetDirectory) at the folder it shows; the file must still go
// where the typed path says.
TEST_F(SaveThroughTheMenu, TheFileGoesWhereTheTypedPathSays) {
    if (ranElsewhere)
        return;
    drawLine({60, 40}, {400, 250});
    const wxString wanted = target.path + "/drawing.bmp";
    const wxString misplaced = working.path + "/drawing.bmp";
    saveAs(wanted);
    ASSERT_FALSE(HasFatalFailure());
    const wxString written = waitForFile({wanted, misplaced});
    ASSERT_FALSE(written.empty()) << "no file was written";
    EXPECT_EQ(written.utf8_string(), wanted.utf8_string());
    const BmpFile bmp = readBmpFile(written);
    ASSERT_TRUE(bmp.ok) << bmp.error;
    EXPECT_TRUE(screenShows(bmp.pixels));
}

// A name chosen in the real dialog that is a symbolic link: the file it
// leads to gets the picture, and the link stays a link.
TEST_F(SaveThroughTheMenu, SavingOverALinkWritesTheFileItLeadsTo) {
    if (ranElsewhere)
        return;
    const wxString real = target.path + "/real.bmp", link = working.path + "/link.bmp";
    {
        FILE* f = fopen(real.utf8_str(), "wb");
        ASSERT_NE(f, nullptr);
        fputs("the previous picture", f);
        fclose(f);
    }
    ASSERT_EQ(symlink(real.utf8_str(), link.utf8_str()), 0);
    drawLine({60, 40}, {400, 250});
    saveAs(link);
    ASSERT_FALSE(HasFatalFailure());
    BmpFile bmp;
    const wxLongLong deadline = wxGetLocalTimeMillis() + 10000;
    do {
        pause(50);
        bmp = readBmpFile(real);
    } while (!bmp.ok && wxGetLocalTimeMillis() < deadline);
    ASSERT_TRUE(bmp.ok) << bmp.error;
    EXPECT_TRUE(screenShows(bmp.pixels));
    char destination[4096] = {};
    ASSERT_GT(readlink(link.utf8_str(), destination, sizeof destination - 1), 0)
        << "the link is gone";
    EXPECT_EQ(std::string(destination), real.utf8_string());
    EXPECT_EQ(working.entries(), std::vector<wxString>{link});
    EXPECT_EQ(target.entries(), std::vector<wxString>{real});
}

} // namespace

namespace {

// A name typed with ".png" gives a PNG file, as ImageMagick reads it: the
// picture the canvas shows.
TEST_F(SaveThroughTheMenu, APngNameGivesAPngOfTheCanvas) {
    if (ranElsewhere)
        return;
    drawLine({60, 40}, {400, 250});
    const wxString wanted = working.path + "/drawing.png";
    saveAs(wanted);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(waitForFile({wanted}).empty()) << "no file was written";
    // The file appears whole: it is renamed into place once written.
    const std::vector<unsigned char> start = readFileBytes(wanted);
    ASSERT_GE(start.size(), 8u);
    EXPECT_EQ(std::string(start.begin(), start.begin() + 8), "\x89PNG\r\n\x1a\n");

    const std::string rgb = run("convert '" + wanted.utf8_string() + "' -depth 8 rgb:-");
    ASSERT_EQ(rgb.size(), static_cast<size_t>(canvas.width) * canvas.height * 3);
    wxImage decoded(canvas.width, canvas.height, false);
    std::copy(rgb.begin(), rgb.end(), decoded.GetData());
    EXPECT_TRUE(screenShows(decoded)) << "the file differs from the canvas on screen";
}

} // namespace
