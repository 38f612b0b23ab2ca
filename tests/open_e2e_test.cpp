// The real program, driven through the window system like a user: a drawing
// named on the command line opens at start (a bad one leaves the window empty
// and shows the message), and a drawing saved through File > Save comes back
// through File > Open and the real GTK open dialog, which opens again where
// the last open happened. What the screen shows is compared with the saved
// PNG as ImageMagick decodes it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/utils.h>

#include "shapes/ShapeFactory.h"
#include "tests/support/BmpReader.h"
#include "tests/support/Commands.h"
#include "tests/support/FrameDriver.h"
#include "tests/support/Processes.h"
#include "tests/support/RealProgram.h"
#include "tests/support/Scratch.h"
#include "tests/support/Screen.h"

namespace {

void pause(int ms) {
    wxMilliSleep(ms);
}

// A picture decoded by ImageMagick into 8-bit red, green and blue.
wxImage decodePicture(const wxString& file) {
    const RunResult size = runProgram({"identify", "-format", "%w %h", file.utf8_string()});
    int width = 0, height = 0;
    if (size.status != 0 || std::sscanf(size.output.c_str(), "%d %d", &width, &height) != 2)
        return wxImage();
    const wxString raw = file + ".rgb";
    runProgram({"convert", file.utf8_string(), "-depth", "8", "rgb:" + raw.utf8_string()});
    const std::vector<unsigned char> rgb = readFileBytes(raw);
    wxRemoveFile(raw);
    if (rgb.size() != static_cast<size_t>(width) * height * 3)
        return wxImage();
    wxImage image(width, height, false);
    std::copy(rgb.begin(), rgb.end(), image.GetData());
    return image;
}

// The canvas of a window: from its first row that is white from edge to
// edge (the toolbar and menu bar are not), `height` rows down.
wxRect canvasOf(const wxRect& window, int height) {
    wxRect canvas;
    waitUntil(
        [&] {
            const wxImage shown = screenPixels(window);
            for (int y = 0; y < shown.GetHeight(); ++y)
                if (rowIsWhite(shown, y)) {
                    canvas = wxRect(window.x, window.y + y, window.width, height);
                    return true;
                }
            return false;
        },
        10000);
    return canvas;
}

// Whether the screen shows the picture at the canvas, within a while.
bool screenShows(const wxRect& canvas, const wxImage& picture) {
    return waitUntil([&] { return samePixels(screenPixels(canvas), picture); }, 15000);
}

// A drawing made and saved by the program's own window in this process,
// which is gone again when the real program starts: a few shapes, clear of
// the canvas's top rows.
struct Saved {
    wxString path;
    wxImage picture;
};

Saved saveADrawing(const wxString& path) {
    {
        FrameDriver ui;
        for (ShapeKind kind : {ShapeKind::Rectangle, ShapeKind::Ellipse, ShapeKind::Line}) {
            const int n = static_cast<int>(kind);
            Object* shape = makeShape(kind, Point(40 + n * 90, 60 + n * 20)).release();
            shape->setParams(3 + n, wxColour(250, 180, 20 * n), wxColour(20, 40 * n, 200));
            shape->setPoint(Point(160 + n * 100, 200 + n * 40));
            ui->appendShape(shape);
        }
        LogCapture log;
        EXPECT_TRUE(ui->savePicture(ui->GetClientSize(), path)) << log.text();
    }
    FrameDriver::pump();
    return {path, decodePicture(path)};
}

// ---------------------------------------------------------------------------
// The command line.

TEST(CommandLine, AFileNamedOnItOpensAtStart) {
    if (rerunOnOwnDisplay())
        return;
    ScratchDir dir;
    ASSERT_FALSE(dir.path.empty());
    // A name with a space that begins with a dash, given relative to the
    // program's working folder, after the "--" that ends the options.
    const Saved saved = saveADrawing(dir.file("-start drawing.png"));
    ASSERT_TRUE(saved.picture.IsOk());

    ChildProcess program = startProgramIn(dir.path.utf8_string(), {"--", "-start drawing.png"});
    wxRect window;
    ASSERT_TRUE(waitForMainWindow(program, window, 20));
    EXPECT_EQ(window.width, saved.picture.GetWidth());
    const wxRect canvas = canvasOf(window, saved.picture.GetHeight());
    ASSERT_GT(canvas.width, 0) << "no canvas found";
    EXPECT_TRUE(screenShows(canvas, saved.picture)) << "the canvas does not show the drawing";
    EXPECT_FALSE(windowVisible("Error$"));
    EXPECT_TRUE(program.running());
}

TEST(CommandLine, ABadFileLeavesTheWindowEmptyAndShowsTheMessage) {
    if (rerunOnOwnDisplay())
        return;
    ScratchDir dir;
    ASSERT_FALSE(dir.path.empty());
    const wxString notes = dir.file("notes.png");
    {
        FILE* f = std::fopen(notes.utf8_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("not a picture\n", f);
        std::fclose(f);
    }
    ChildProcess program = startProgramIn(dir.path.utf8_string(), {notes.utf8_string()});
    wxRect window;
    ASSERT_TRUE(waitForMainWindow(program, window, 20));
    // The toolkit's message, over the window.
    const std::string message = waitForWindow("^Ombrel Error$");
    EXPECT_FALSE(message.empty()) << "no message was shown";
    // The window is there, empty: its canvas is white from top to bottom.
    const wxRect canvas = canvasOf(window, 1);
    ASSERT_GT(canvas.width, 0) << "no canvas found";
    const wxImage below = screenPixels(wxRect(window.x, canvas.y, window.width, 300));
    int white = 0;
    for (int y = 0; y < below.GetHeight(); ++y)
        white += rowIsWhite(below, y);
    EXPECT_GT(white, 200) << "the canvas is not empty";
    EXPECT_TRUE(program.running());
}

// What the program answers and its exit status, for command lines that
// open no window.
TEST(CommandLine, HelpAndMistakesOpenNoWindow) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: ombrel [FILE]"},
        {{"-h"}, 0, "Usage: ombrel [FILE]"},
        {{"a.png", "b.png"}, 2, "ombrel: only one file can be opened at a time\nUsage: ombrel"},
        {{"--nonsense"}, 2, "ombrel: unknown option '--nonsense'\nUsage: ombrel"},
        {{"-x", "a.png"}, 2, "ombrel: unknown option '-x'\nUsage: ombrel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::vector<std::string> argv = {OMBREL_BINARY};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const RunResult run = runProgram(argv, {}, 60000);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
}

// The same answers with no display at all, each on its own stream: help on
// standard output, a mistake on standard error, and nothing on the other.
TEST(CommandLine, HelpAndMistakesNeedNoDisplay) {
    struct Case {
        const char* lang;
        const char* arg;
        int status;
        const char* stdoutSays; // nullptr: nothing
        const char* stderrSays;
    };
    const Case cases[] = {
        {"C.UTF-8", "--help", 0, "Usage: ombrel [FILE]\n", nullptr},
        {"C.UTF-8", "-h", 0, "Usage: ombrel [FILE]\n", nullptr},
        {"C.UTF-8", "--nonsense", 2, nullptr,
         "ombrel: unknown option '--nonsense'\nUsage: ombrel [FILE]\n"},
        {"de_DE.UTF-8", "--help", 0, "Aufruf: ombrel [DATEI]\n", nullptr},
        {"de_DE.UTF-8", "-x", 2, nullptr,
         "ombrel: unbekannte Option \u201e-x\u201c\nAufruf: ombrel [DATEI]\n"},
    };
    // The program with one of its streams (1 or 2) kept and the other dropped.
    const auto run = [&](const Case& c, int kept) {
        const std::string drop = kept == 1 ? "2>/dev/null" : ">/dev/null";
        const ProcessSetup noDisplay(
            environmentWith({"DISPLAY", "WAYLAND_DISPLAY", std::string("LANG=") + c.lang}));
        return runProgram({"/bin/sh", "-c", "exec \"$0\" \"$1\" " + drop, OMBREL_BINARY, c.arg},
                          noDisplay, 60000);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + c.arg);
        const RunResult out = run(c, 1), err = run(c, 2);
        EXPECT_EQ(out.status, c.status) << out.output;
        EXPECT_EQ(err.status, c.status) << err.output;
        for (const auto& [shown, says] : {std::pair{out, c.stdoutSays}, {err, c.stderrSays}}) {
            if (says)
                EXPECT_EQ(shown.output.rfind(says, 0), 0u) << shown.output;
            else
                EXPECT_EQ(shown.output, "");
        }
    }
}

// ---------------------------------------------------------------------------
// The menus and dialogs.

class ThroughTheMenus : public testing::Test {
protected:
    void SetUp() override {
        ranElsewhere = rerunOnOwnDisplay();
        if (ranElsewhere)
            return;
        ASSERT_FALSE(working.path.empty());
        ASSERT_FALSE(target.path.empty());
        program = startProgramIn(working.path.utf8_string());
        ASSERT_TRUE(waitForMainWindow(program, window, 20));
        ASSERT_TRUE(findEmptyCanvas(window, canvas));
    }

    // A line dragged with the mouse; the pointer then leaves the window.
    void drawLine(wxPoint from, wxPoint to) {
        dragLine(canvas.GetPosition() + from, canvas.GetPosition() + to, wxPoint(0, 0));
    }

    // The File menu's item `id`.
    void chooseFromFileMenu(int id) { ASSERT_TRUE(::chooseFromFileMenu(window, id)); }

    // Types the path into the dialog of that title and confirms it.
    void answerDialog(const std::string& title, const std::string& keys, const wxString& path) {
        const std::string dialog = waitForWindow("^" + title + "$", 10);
        ASSERT_FALSE(dialog.empty()) << "the dialog \"" << title << "\" did not appear";
        xdotool({"windowfocus", dialog});
        pause(200);
        xdotool({"key", "--delay", "50", keys});
        pause(200);
        xdotool({"type", "--delay", "40", path.utf8_string()});
        pause(200);
        xdotool({"key", "Return"});
        xdotool({"mousemove", "0", "0"});
        ASSERT_TRUE(waitUntil([&] { return !windowVisible("^" + title + "$"); }, 10000))
            << "the dialog \"" << title << "\" stayed";
    }

    void saveAs(const wxString& path) {
        ASSERT_NO_FATAL_FAILURE(chooseFromFileMenu(ID_MNU_SAVE_1007));
        ASSERT_NO_FATAL_FAILURE(answerDialog("Choose a file", "ctrl+a", path));
        ASSERT_TRUE(waitUntil([&] { return wxFileExists(path); }, 10000)) << "no " << path;
    }

    // File > Open, with the path typed into the dialog's location field.
    void open(const wxString& path) {
        ASSERT_NO_FATAL_FAILURE(chooseFromFileMenu(ID_MNU_OPEN_1086));
        ASSERT_NO_FATAL_FAILURE(answerDialog("Open a drawing", "ctrl+l", path));
    }

    bool ranElsewhere = false;
    ScratchDir working; // the program's working folder
    ScratchDir target;  // where the drawings go
    ChildProcess program;
    wxRect window, canvas;
};

TEST_F(ThroughTheMenus, SaveNewAndOpenGiveTheSavedPictureBackWhereTheLastOpenWas) {
    if (ranElsewhere)
        return;
    drawLine({60, 40}, {400, 250});
    const wxString first = target.file("first.png");
    ASSERT_NO_FATAL_FAILURE(saveAs(first));
    drawLine({500, 60}, {100, 300});
    const wxString second = target.file("second.png");
    ASSERT_NO_FATAL_FAILURE(saveAs(second));
    const wxImage firstPicture = decodePicture(first);
    const wxImage secondPicture = decodePicture(second);
    ASSERT_EQ(firstPicture.GetSize(), canvas.GetSize());
    ASSERT_EQ(secondPicture.GetSize(), canvas.GetSize());
    ASSERT_FALSE(samePixels(firstPicture, secondPicture));
    ASSERT_TRUE(screenShows(canvas, secondPicture));
    // A file of the same name in the program's working folder, with the
    // other drawing: a dialog that opened there would take it.
    ASSERT_TRUE(wxCopyFile(first, working.file("second.png")));

    ASSERT_NO_FATAL_FAILURE(chooseFromFileMenu(ID_MNU_NEW_1006));
    wxImage white(canvas.GetSize());
    white.SetRGB(wxRect(canvas.GetSize()), 255, 255, 255);
    ASSERT_TRUE(screenShows(canvas, white)) << "New left the canvas as it was";

    ASSERT_NO_FATAL_FAILURE(open(first));
    EXPECT_TRUE(screenShows(canvas, firstPicture)) << "the canvas does not show " << first;

    // The dialog opens where the last open happened: a bare name is found there.
    ASSERT_NO_FATAL_FAILURE(open("second.png"));
    EXPECT_TRUE(screenShows(canvas, secondPicture)) << "the canvas does not show " << second;
    EXPECT_FALSE(windowVisible("Error$"));
}

} // namespace
