// The real program, driven through the window system like a user: draw a line,
// choose File > Save from the menu bar, type a full path into the save dialog,
// and compare the written file with what the canvas shows on screen.
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/time.h>
#include <wx/utils.h>

#include "tests/support/BmpReader.h"
#include "tests/support/Commands.h"
#include "tests/support/ExpectedPixels.h"
#include "tests/support/FrameDriver.h"
#include "tests/support/Processes.h"
#include "tests/support/RealProgram.h"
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

// How long the program may take to write a file or show it: a sanitized
// program on a busy machine needs more than ten seconds now and then.
constexpr int patienceMs = 30000;

void pause(int ms) {
    wxMilliSleep(ms);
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
        program = startProgramIn(working.path.utf8_string());
        ASSERT_TRUE(waitForMainWindow(program, window, 20));
        ASSERT_TRUE(findEmptyCanvas(window, canvas));
    }

    // A line dragged with the mouse; the pointer then moves on without a
    // button, which ends the line.
    void drawLine(wxPoint from, wxPoint to) {
        from += canvas.GetPosition();
        to += canvas.GetPosition();
        dragLine(from, to, to + wxPoint(5, 5));
    }

    // File > Save, then a full path typed into the dialog's name field.
    void saveAs(const wxString& path) {
        ASSERT_TRUE(chooseFromFileMenu(window, ID_MNU_SAVE_1007));
        const std::string dialog = waitForWindow("^Choose a file$", 10);
        ASSERT_FALSE(dialog.empty()) << "the save dialog did not appear";
        xdotool({"windowfocus", dialog});
        xdotool({"key", "--delay", "50", "ctrl+a"});
        xdotool({"type", "--delay", "40", path.utf8_string()});
        pause(100);
        xdotool({"key", "Return"});
        // Keep the pointer off the window, so no tooltip covers the canvas.
        xdotool({"mousemove", "0", "0"});
    }

    // Waits for a file at any of the places; the first found, or empty.
    static wxString waitForFile(const std::vector<wxString>& places) {
        const wxLongLong deadline = wxGetLocalTimeMillis() + patienceMs;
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
        const wxLongLong deadline = wxGetLocalTimeMillis() + patienceMs;
        do {
            if (!windowVisible("^Choose a file$") && samePixels(screenPixels(canvas), picture))
                return true;
            pause(100);
        } while (wxGetLocalTimeMillis() < deadline);
        return false;
    }

    bool ranElsewhere = false; // the test ran in a child on its own display
    ScratchDir target;         // elsewhere
    ScratchDir working;        // the program's working directory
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
    const wxLongLong deadline = wxGetLocalTimeMillis() + patienceMs;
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
