// The Open command, and files dropped on the window: a drawing saved in a PNG
// or SVG picture replaces the one on the canvas.
#include "frame/Open.h"

#include <algorithm>
#include <wx/display.h>
#include <wx/dnd.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/statusbr.h>

#include "files/DrawingFile.h"
#include "frame/DrawingArea.h"
#include "frame/OmbrelFrm.h"
#include "platform/FileNames.h"
#include "platform/Translation.h"

namespace {

// Opens the first of the files dropped; the others are left alone.
class DrawingDrop : public wxFileDropTarget {
public:
    explicit DrawingDrop(OmbrelFrm* frame) : frame(frame) {}

    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) override {
        if (files.IsEmpty())
            return false;
        return frame->openDrawing(files[0]);
    }

private:
    OmbrelFrm* frame;
};

int grownLength(int client, int canvas, int room) {
    return std::max(client, std::min(canvas, room));
}

} // namespace

wxSize grownClientSize(wxSize client, wxSize canvas, wxSize room) {
    return wxSize(grownLength(client.x, canvas.x, room.x), grownLength(client.y, canvas.y, room.y));
}

void OmbrelFrm::OpenBtnClick(wxCommandEvent&) {
    if (opDialog->ShowModal() != wxID_OK)
        return;
    // The dialog gives no path when nothing was chosen.
    const wxString path = opDialog->GetPath();
    if (path.empty())
        return;
    // The next open starts in this file's folder. GTK stays in the folder it
    // showed when a full path was typed into its location field.
    opDialog->SetDirectory(wxFileName(path).GetPath());
    openDrawing(path);
}

bool OmbrelFrm::openDrawing(const wxString& path) {
    DrawingRead read = readDrawingFile(path);
    if (!read.ok()) {
        // TRANSLATORS: the file's path, then what is wrong with it.
        wxLogError(_("Could not open \"%s\": %s"), shownFileName(path),
                   wxString::FromUTF8(read.problem()));
        return false;
    }
    keepReplacedDrawing();
    clearDrawing();
    // Each shape is owned by the store once it holds it, and not before.
    for (std::unique_ptr<Object>& shape : read.value().shapes) {
        appendShape(shape.get());
        shape.release();
    }
    drawingFile = path;
    growToShow(read.value().canvas);
    pictures.everythingChanged(scene());
    paint(true);
    setEditButtons();
    SB->SetStatusText(wxString::Format(_("Opened: %s"), shownFileName(path)), 0);
    return true;
}

void OmbrelFrm::growToShow(wxSize canvas) {
    const wxSize client = GetClientSize();
    const wxRect work = wxDisplay(this).GetClientArea();
    const wxSize room = work.GetSize() - (GetSize() - client);
    const wxSize grown = grownClientSize(client, canvas, room);
    if (grown == client)
        return;
    SetClientSize(grown);
    // Where the window system lets a program place its windows (not on
    // Wayland, where this does nothing), the grown window is moved back
    // inside the work area.
    const wxRect outer = GetRect();
    const wxPoint inside(std::max(work.x, std::min(outer.x, work.GetRight() + 1 - outer.width)),
                         std::max(work.y, std::min(outer.y, work.GetBottom() + 1 - outer.height)));
    if (inside != outer.GetPosition())
        Move(inside);
}

void OmbrelFrm::acceptDroppedFiles() {
    SetDropTarget(new DrawingDrop(this));
    paintspace->SetDropTarget(new DrawingDrop(this));
}
