#include "FrameDriver.h"

#include <wx/app.h>
#include <wx/spinctrl.h>
#include <wx/tglbtn.h>
#include <wx/utils.h>

#include "frame/DrawingArea.h"

FrameDriver::FrameDriver() : window(new OmbrelFrm(nullptr)) {
    window->Show(true);
    pump();
}

FrameDriver::~FrameDriver() {
    if (window)
        window->Destroy();
    pump();
}

void FrameDriver::pump() {
    for (int i = 0; i < 3; ++i) {
        wxYield();
        if (wxTheApp)
            wxTheApp->ProcessIdle();
    }
}

void FrameDriver::close() {
    window->Close(false);
    window = nullptr;
    pump();
}

void FrameDriver::command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

void FrameDriver::toggleEditMode() {
    window->WxToggleButton1->SetValue(!window->WxToggleButton1->GetValue());
    wxCommandEvent event(wxEVT_TOGGLEBUTTON, 1047);
    event.SetEventObject(window->WxToggleButton1);
    event.SetInt(window->WxToggleButton1->GetValue());
    window->GetEventHandler()->ProcessEvent(event);
}

void FrameDriver::setSpin(int id, int value) {
    wxSpinCtrl* spin = id == 1050 ? window->penWidth : window->RoundSpin;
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
    wxBitmap picture(window->GetClientSize());
    window->renderDrawing(picture, OmbrelFrm::select);
    return picture.ConvertToImage();
}

wxColour pixelAt(const wxImage& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

bool samePixels(const wxImage& a, const wxImage& b) {
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize())
        return false;
    const size_t bytes = static_cast<size_t>(a.GetWidth()) * a.GetHeight() * 3;
    return std::equal(a.GetData(), a.GetData() + bytes, b.GetData());
}

// ---------------------------------------------------------------------------
// Answering modal dialogs, watching the canvas and reading BMP files.

#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <wx/colordlg.h>
#include <wx/filedlg.h>

ModalAnswers::ModalAnswers() {
    Register();
}

ModalAnswers::~ModalAnswers() {
    Unregister();
}

void ModalAnswers::pickColour(const wxColour& c) {
    colour = c;
    colourOk = true;
}

void ModalAnswers::cancelColour() {
    colourOk = false;
}

void ModalAnswers::chooseFile(const wxString& directory, const wxString& name) {
    fileDirectory = directory;
    fileName = name;
    fileOk = true;
}

void ModalAnswers::cancelFile() {
    fileOk = false;
}

int ModalAnswers::Enter(wxDialog* dialog) {
    if (auto* chooser = dynamic_cast<wxColourDialog*>(dialog)) {
        // The inner call below only loads the colour into the native chooser.
        if (loading)
            return wxID_CANCEL;
        ++colourDialogsShown;
        lastColourDialog = chooser;
        if (!colourOk)
            return wxID_CANCEL;
        // The GTK dialog reads its colour back from the native chooser after
        // OK, and loads the chooser from its colour data when shown: load it.
        chooser->GetColourData().SetColour(colour);
        loading = true;
        chooser->ShowModal();
        loading = false;
        return wxID_OK;
    }
    if (auto* files = dynamic_cast<wxFileDialog*>(dialog)) {
        ++fileDialogsShown;
        if (onFileDialog)
            onFileDialog(files);
        if (!fileOk)
            return wxID_CANCEL;
        files->SetPath(fileDirectory + "/" + fileName);
        return wxID_OK;
    }
    ++otherDialogsShown;
    ADD_FAILURE() << "unexpected modal dialog \"" << dialog->GetTitle() << "\"";
    return wxID_CANCEL;
}

void ModalAnswers::Exit(wxDialog*) {}

PictureWatch::PictureWatch(FrameDriver& ui) : driver(ui), before(ui->paintspace->picture()) {}

bool PictureWatch::repainted() const {
    return !driver->paintspace->picture().IsSameAs(before);
}

namespace {

std::uint32_t littleEndian(const std::vector<unsigned char>& bytes, size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | bytes[at + i];
    return value;
}

} // namespace

BmpFile decodeBmp(const std::vector<unsigned char>& bytes) {
    BmpFile bmp;
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') {
        bmp.error = "not a BMP file";
        return bmp;
    }
    if (littleEndian(bytes, 2, 4) != bytes.size()) {
        bmp.error = "file size field does not match the file";
        return bmp;
    }
    const size_t offset = littleEndian(bytes, 10, 4);
    const std::uint32_t infoSize = littleEndian(bytes, 14, 4);
    const auto width = static_cast<std::int32_t>(littleEndian(bytes, 18, 4));
    const auto height = static_cast<std::int32_t>(littleEndian(bytes, 22, 4));
    const std::uint32_t planes = littleEndian(bytes, 26, 2);
    const std::uint32_t bits = littleEndian(bytes, 28, 2);
    const std::uint32_t compression = littleEndian(bytes, 30, 4);
    if (infoSize != 40 || planes != 1 || compression != 0 || (bits != 24 && bits != 32)) {
        bmp.error = "unexpected info header (size " + std::to_string(infoSize) + ", planes " +
                    std::to_string(planes) + ", bits " + std::to_string(bits) + ", compression " +
                    std::to_string(compression) + ")";
        return bmp;
    }
    if (width <= 0 || height == 0 || offset < 54) {
        bmp.error = "bad dimensions or pixel offset";
        return bmp;
    }
    bmp.width = width;
    bmp.height = height > 0 ? height : -height;
    bmp.bitsPerPixel = static_cast<int>(bits);
    bmp.bottomUp = height > 0;
    const size_t bytesPerPixel = bits / 8;
    const size_t used = static_cast<size_t>(bmp.width) * bytesPerPixel;
    const size_t stride = (used + 3) / 4 * 4;
    if (offset + stride * bmp.height > bytes.size()) {
        bmp.error = "pixel rows run past the end of the file";
        return bmp;
    }
    bmp.pixels.Create(bmp.width, bmp.height, false);
    for (int row = 0; row < bmp.height; ++row) {
        const size_t start = offset + stride * row;
        const int y = bmp.bottomUp ? bmp.height - 1 - row : row;
        for (int x = 0; x < bmp.width; ++x) {
            const size_t at = start + x * bytesPerPixel;
            bmp.pixels.SetRGB(x, y, bytes[at + 2], bytes[at + 1], bytes[at]);
        }
        for (size_t pad = start + used; pad < start + stride; ++pad) {
            ++bmp.paddingBytes;
            if (bytes[pad] != 0)
                ++bmp.nonZeroPadding;
        }
    }
    bmp.ok = true;
    return bmp;
}

std::vector<unsigned char> readFileBytes(const wxString& path) {
    std::ifstream in(path.utf8_string(), std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>());
}

BmpFile readBmpFile(const wxString& path) {
    return decodeBmp(readFileBytes(path));
}
