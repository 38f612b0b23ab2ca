// Drives a real main window the way the toolkit would: menu and tool commands,
// motion events with button state, and reading back what the canvas shows.
#pragma once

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

    // What the canvas currently shows (the last presented picture).
    wxImage shown() const;
    // A fresh full render of the store at this moment, as the canvas would show it.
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

// Tells whether the canvas was given a new picture since the watch started.
class PictureWatch {
public:
    explicit PictureWatch(FrameDriver& ui);
    bool repainted() const;

private:
    FrameDriver& driver;
    wxBitmap before; // kept alive, so a new picture can never reuse its identity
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
