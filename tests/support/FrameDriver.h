// Drives a real main window the way the toolkit would: menu and tool commands,
// motion events with button state, and reading back what the canvas shows.
// Needs no GoogleTest: the benchmark drives the window with it too.
#pragma once

#include <initializer_list>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/weakref.h>

#include "frame/OmbrelFrm.h"

enum class Button { None, Left, Middle, Right };

class FrameDriver {
public:
    FrameDriver();
    // A window whose client area has this size from the moment it is shown,
    // rather than resized after: the window system maps it at that size.
    explicit FrameDriver(wxSize clientSize);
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
    // Null once the window is gone, whoever destroyed it.
    wxWeakRef<OmbrelFrm> window;
};

// Colour of one pixel.
wxColour pixelAt(const wxImage& image, int x, int y);
// True when every pixel of two images is equal (sizes included).
bool samePixels(const wxImage& a, const wxImage& b);
// How many pixels of the image have the colour.
int countPixels(const wxImage& image, const wxColour& colour);

// Tells whether the canvas showed anything new since the watch started.
class PictureWatch {
public:
    explicit PictureWatch(FrameDriver& ui);
    bool repainted() const;

private:
    FrameDriver& driver;
    long before;
};

// Makes every toolkit assertion print where it failed and end the program:
// for a program without GoogleTest (the benchmark), whose figures would mean
// nothing after one.
void abortOnToolkitAssertions();
