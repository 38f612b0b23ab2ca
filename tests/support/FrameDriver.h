// Drives a real main window the way the toolkit would: menu and tool commands,
// motion events with button state, and reading back what the canvas shows.
#pragma once

#include <gtest/gtest.h>
#include <initializer_list>
#include <wx/bitmap.h>
#include <wx/image.h>

#include "frame/OmbrelFrm.h"

enum class Button { None, Left, Middle, Right };

class FrameDriver {
public:
    FrameDriver();
    ~FrameDriver();
    FrameDriver(const FrameDriver&) = delete;
    FrameDriver& operator=(const FrameDriver&) = delete;

    OmbrelFrm& frame() { return *window; }
    OmbrelFrm* operator->() { return window; }

    // A command as a menu item or toolbar tool sends it.
    void command(int id);
    void toggleEditMode();
    void setSpin(int id, int value);

    // One motion event over the canvas.
    void move(int x, int y, Button held = Button::None);
    // A whole gesture: motions with the button held through the points, then a
    // motion without a button at the last point.
    void drag(std::initializer_list<wxPoint> points, Button held = Button::Left);

    // What the canvas currently shows (its picture, in device pixels).
    wxImage shown() const;
    // A fresh full render of the store at this moment, as the canvas would show
    // it (at the canvas's display scale).
    wxImage freshRender() const;

    // Processes pending window-system work.
    static void pump();

    // Closes the window as the user would and lets the toolkit delete it.
    void close();

private:
    OmbrelFrm* window;
};

// Colour of one pixel.
wxColour pixelAt(const wxImage& image, int x, int y);
// True when every pixel of two images is equal (sizes included).
bool samePixels(const wxImage& a, const wxImage& b);

// ---------------------------------------------------------------------------
// Answering modal dialogs, watching the canvas and reading BMP files.

#include <functional>
#include <string>
#include <vector>
#include <wx/modalhook.h>

class wxColourDialog;
class wxFileDialog;

// Answers the colour and file dialogs while it lives, so that no dialog ever
// waits for a person. A colour dialog is confirmed with the chosen colour (it
// keeps that colour exactly as if the user had picked it) or cancelled; a file
// dialog is confirmed with a directory and file name or cancelled (the
// default). Any other dialog fails the test and is cancelled.
class ModalAnswers : public wxModalDialogHook {
public:
    ModalAnswers();
    ~ModalAnswers() override;
    ModalAnswers(const ModalAnswers&) = delete;
    ModalAnswers& operator=(const ModalAnswers&) = delete;

    void pickColour(const wxColour& colour);
    void cancelColour();
    void chooseFile(const wxString& directory, const wxString& name);
    void cancelFile();

    // Runs while a file dialog is up, before it is answered.
    std::function<void(wxFileDialog*)> onFileDialog;
    // Runs after a file was chosen, just before the dialog returns OK: the
    // world may change between the user's choice and the program's write.
    std::function<void()> afterFileChosen;

    int colourDialogsShown = 0;
    int fileDialogsShown = 0;
    int otherDialogsShown = 0;
    wxColourDialog* lastColourDialog = nullptr;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    wxColour colour;
    bool colourOk = false;
    wxString fileDirectory;
    wxString fileName;
    bool fileOk = false;
    bool loading = false;
};

// Tells whether the canvas showed anything new since the watch started.
class PictureWatch {
public:
    explicit PictureWatch(FrameDriver& ui);
    bool repainted() const;

private:
    FrameDriver& driver;
    long before;
};

// A BMP file decoded byte by byte (headers, rows, padding), independent of the
// toolkit's own reader.
struct BmpFile {
    bool ok = false;
    std::string error;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    bool bottomUp = true;
    size_t paddingBytes = 0;   // bytes that pad rows to four bytes
    size_t nonZeroPadding = 0; // of those, how many are not zero
    wxImage pixels;            // top row first
};

BmpFile decodeBmp(const std::vector<unsigned char>& bytes);
BmpFile readBmpFile(const wxString& path);
std::vector<unsigned char> readFileBytes(const wxString& path);

// ---------------------------------------------------------------------------
// The real screen and real input: waiting for the window system, reading what
// the screen shows, a display of one's own, and other programs.

#include <functional>
#include <ostream>
#include <string>
#include <sys/types.h>
#include <vector>

// Colours in test messages as (r, g, b).
void PrintTo(const wxColour& colour, std::ostream* os);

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

// A program started in the background; ended when the object dies.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv,
                          const std::vector<std::string>& extraEnv = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid > 0; }
    pid_t id() const { return pid; }
    // True while the program has not ended.
    bool running();
    // Asks the program to end (SIGTERM), then makes it (SIGKILL), and reaps it.
    void stop();

private:
    pid_t pid = -1;
};

// Runs a program to its end (at most timeoutMs). status is its exit status, or
// -1 when it could not start, was killed or ran out of time; output is what it
// wrote to stdout and stderr.
struct RunResult {
    int status = -1;
    std::string output;
};
RunResult runProgram(const std::vector<std::string>& argv,
                     const std::vector<std::string>& extraEnv = {}, int timeoutMs = 60000);

// A colour expected at a point of the canvas.
struct Expect {
    wxPoint at; // in canvas pixels
    wxColour colour;
};
// True when the image has every expected colour.
bool showsAll(const wxImage& image, const std::vector<Expect>& expected);
// A failure that lists each expected colour the image does not have.
testing::AssertionResult mismatches(const wxImage& image, const std::vector<Expect>& expected);
