/*
 * Plays the user at a main window by building wxWidgets events by hand and passing them to the
 * window's event handler, so the handlers have run when a call returns. Commands, spins and
 * motions do not pump; a test that depends on deferred work calls pump() itself. Results are read
 * back as images, either the picture the canvas holds or a new render, and compared pixel by pixel
 * or through the canvas's update counter.
 */
#include "tests/support/FrameDriver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <wx/app.h>
#include <wx/spinctrl.h>
#include <wx/tglbtn.h>
#include <wx/utils.h>

#include "frame/DrawingArea.h"

FrameDriver::FrameDriver() : window(new OmbrelFrm(nullptr)) {
    window->Show(true);
    pump();
}

FrameDriver::FrameDriver(wxSize clientSize) : window(new OmbrelFrm(nullptr)) {
    window->Show(true);
    window->SetClientSize(clientSize);
    pump();
}

FrameDriver::~FrameDriver() {
    if (window)
        window->Destroy();
    pump();
}

// One round is not enough to rely on: idle handlers can queue new events, which the next wxYield()
// delivers. Three rounds bound the wait where looping until quiet might not end.
void FrameDriver::pump() {
    for (int i = 0; i < 3; ++i) {
        wxYield();
        if (wxTheApp)
            wxTheApp->ProcessIdle();
    }
}

void FrameDriver::close() {
    window->Close(false);
    // Dropped before pumping, so the destructor does not call Destroy() on a window that is
    // already closing.
    window = nullptr;
    pump();
}

void FrameDriver::command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

void FrameDriver::toggleEditMode() {
    // SetValue() changes the button without sending an event, so the event is built here and
    // carries the new state.
    window->WxToggleButton1->SetValue(!window->WxToggleButton1->GetValue());
    wxCommandEvent event(wxEVT_TOGGLEBUTTON, ID_WXTOGGLEBUTTON1_1047);
    event.SetEventObject(window->WxToggleButton1);
    event.SetInt(window->WxToggleButton1->GetValue());
    window->GetEventHandler()->ProcessEvent(event);
}

void FrameDriver::setSpin(int id, int value) {
    // Any id other than ID_PENWIDTH_1050 selects RoundSpin, while the event still carries the id
    // that was passed in.
    wxSpinCtrl* spin = id == ID_PENWIDTH_1050 ? window->penWidth : window->RoundSpin;
    spin->SetValue(value);
    wxSpinEvent event(wxEVT_SPINCTRL, id);
    event.SetEventObject(spin);
    event.SetPosition(value);
    window->GetEventHandler()->ProcessEvent(event);
}

void FrameDriver::move(int x, int y, Button held) {
    wxMouseEvent event(wxEVT_MOTION);
    event.m_x = x;
    event.m_y = y;
    event.m_leftDown = held == Button::Left;
    event.m_middleDown = held == Button::Middle;
    event.m_rightDown = held == Button::Right;
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

void FrameDriver::drag(std::initializer_list<wxPoint> points, Button held) {
    wxPoint last;
    for (const wxPoint& p : points) {
        move(p.x, p.y, held);
        last = p;
    }
    move(last.x, last.y, Button::None);
}

wxImage FrameDriver::shown() const {
    const wxBitmap& picture = window->paintspace->picture();
    return picture.IsOk() ? picture.ConvertToImage() : wxImage();
}

wxImage FrameDriver::freshRender() const {
    wxBitmap picture;
    // The client size is in logical pixels and the scale turns it into device pixels: 400x300 at
    // scale 2 gives an 800x600 bitmap.
    picture.CreateWithDIPSize(window->GetClientSize(), window->paintspace->GetContentScaleFactor());
    window->renderDrawing(picture, OmbrelFrm::select);
    return picture.ConvertToImage();
}

wxColour pixelAt(const wxImage& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

bool samePixels(const wxImage& a, const wxImage& b) {
    // Two invalid images also count as different, so a missing picture cannot pass as a match.
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize())
        return false;
    // wxImage keeps three bytes per pixel, so 10x4 pixels compare 120 bytes. Alpha lives in a
    // separate buffer and is not compared.
    const size_t bytes = static_cast<size_t>(a.GetWidth()) * a.GetHeight() * 3;
    return std::equal(a.GetData(), a.GetData() + bytes, b.GetData());
}

int countPixels(const wxImage& image, const wxColour& colour) {
    int n = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (pixelAt(image, x, y) == colour)
                ++n;
    return n;
}

// Keeps a reference to the driver, which must therefore outlive the watch.
PictureWatch::PictureWatch(FrameDriver& ui) : driver(ui), before(ui->paintspace->updates()) {}

bool PictureWatch::repainted() const {
    return driver->paintspace->updates() != before;
}

namespace {

void abortOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                   const wxString& msg) {
    std::fprintf(stderr, "wxWidgets assertion at %s:%d in %s: %s %s\n", file.utf8_str().data(),
                 line, func.utf8_str().data(), cond.utf8_str().data(), msg.utf8_str().data());
    std::abort();
}

} // namespace

void abortOnToolkitAssertions() {
    wxSetAssertHandler(abortOnAssert);
}
