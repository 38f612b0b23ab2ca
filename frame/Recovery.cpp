// File > Recover and the recovery copy: every change that ends is kept in a
// file of its own for this program; a drawing closed, replaced or lost in a
// crash is offered again by File > Recover.
#include "frame/Recovery.h"

#include <algorithm>
#include <cstdio>
#include <wx/datetime.h>
#include <wx/menu.h>
#include <wx/statusbr.h>

#include "files/DrawingFile.h"
#include "files/DrawingText.h"
#include "frame/OmbrelFrm.h"
#include "platform/Translation.h"

namespace {

constexpr int firstRecoverItem = ID_MNU_RECOVERITEM_1090;

wxDateTime localTime(std::int64_t ns) {
    return wxDateTime(static_cast<time_t>(ns / 1000000000LL));
}

std::int64_t nowNs() {
    return static_cast<std::int64_t>(wxDateTime::Now().GetTicks()) * 1000000000LL;
}

} // namespace

wxString keptDrawingLabel(std::int64_t changedNs, std::size_t shapes, std::int64_t nowNs) {
    const wxDateTime changed = localTime(changedNs);
    const wxDateTime today = localTime(nowNs).GetDateOnly();
    const wxDateTime day = changed.GetDateOnly();
    wxString when;
    if (day == today)
        when = _("Today");
    else if (day == today - wxDateSpan::Day())
        when = _("Yesterday");
    else
        when = changed.FormatDate();
    const int n = static_cast<int>(std::min<std::size_t>(shapes, 1000000000));
    const wxString count = wxString::Format(P_("%d shape", "%d shapes", n), n);
    // TRANSLATORS: an item of File > Recover: the day ("Today", "Yesterday"
    // or a date), the time, then how many shapes: "Today 14:32, 37 shapes".
    return wxString::Format(_("%s %s, %s"), when, changed.Format("%H:%M"), count);
}

void OmbrelFrm::createRecoverMenu(wxMenu* file) {
    recovery = std::make_unique<Recovery>([this](const CopyProblem& problem) {
        // On the worker thread: the reason is worded, and said, on the window's.
        CallAfter([this, problem] {
            const wxString line =
                wxString::Format(_("Could not keep a recovery copy: %s"), copyProblemText(problem));
            std::fprintf(stderr, "%s\n", line.utf8_str().data());
            SB->SetStatusText(line, 0);
        });
    });
    recovery->fileMenu = file;
    recovery->menu = new wxMenu;
    recovery->menu->Append(ID_MNU_NOTHINGTORECOVER_1100, _("Nothing to recover"));
    recovery->menu->Enable(ID_MNU_NOTHINGTORECOVER_1100, false);
    // Right after Open.
    file->Insert(2, ID_MNU_RECOVER_1088, _("Recover"), recovery->menu);
    Bind(wxEVT_MENU_OPEN, &OmbrelFrm::fileMenuOpened, this);
}

void OmbrelFrm::fileMenuOpened(wxMenuEvent& event) {
    event.Skip();
    if (recovery && event.GetMenu() == recovery->fileMenu)
        updateRecoverMenu();
}

void OmbrelFrm::keepChange() {
    recovery->unsaved = true;
    DrawingSnapshot snapshot;
    takeSnapshot(arrObj.get(), itemsCount + 1, GetClientSize(), snapshot);
    recovery->copy.changed(std::move(snapshot));
}

void OmbrelFrm::keepReplacedDrawing() {
    // A shape still being drawn or dragged ends with the drawing.
    if (recovery->unsaved || nowDraw || selObj >= 0)
        keepChange();
    recovery->copy.letGo();
    recovery->unsaved = false;
    updateRecoverable();
}

void OmbrelFrm::flushRecoveryCopy() {
    recovery->copy.flush();
}

void OmbrelFrm::drawingSaved() {
    recovery->copy.saved();
    recovery->unsaved = false;
}

// Opening the File menu never waits for a copy being turned into text: this
// program's own file is not listed, whatever state it is in.
void OmbrelFrm::updateRecoverable() {
    std::vector<KeptFile> files;
    recovery->copy.withStoreBetweenWrites([&](RecoveryStore& store) { files = store.list(); });
    std::map<std::string, Recovery::Known> known;
    std::vector<KeptDrawing> drawings;
    for (const KeptFile& file : files) {
        auto was = recovery->known.find(file.name);
        Recovery::Known seen{file.inode, file.modifiedNs, file.size, false, 0};
        if (was != recovery->known.end() && was->second.inode == file.inode &&
            was->second.modifiedNs == file.modifiedNs && was->second.size == file.size) {
            seen = was->second;
        } else {
            // Read with every limit of an opened drawing; anything else is not one.
            std::string bytes;
            bool read = false;
            recovery->copy.withStoreBetweenWrites([&](RecoveryStore& store) {
                read = store.read(file, drawingLimits::maxFileBytes, bytes);
            });
            if (!read)
                continue; // gone, or taken by a live program meanwhile
            const ReadResult<Drawing> text = parseDrawingText(bytes);
            seen.drawing = text.ok();
            seen.shapes = text.value().shapes.size();
        }
        known[file.name] = seen;
        if (seen.drawing && seen.shapes > 0)
            drawings.push_back({file, seen.shapes, wxString()});
    }
    recovery->known = std::move(known);
    std::sort(drawings.begin(), drawings.end(), [](const KeptDrawing& a, const KeptDrawing& b) {
        return a.file.modifiedNs != b.file.modifiedNs ? a.file.modifiedNs > b.file.modifiedNs
                                                      : a.file.name < b.file.name;
    });
    // Past the newest ten, the oldest drawings go; nothing that is not one does.
    for (std::size_t i = keptDrawingLimit; i < drawings.size(); ++i)
        recovery->copy.withStoreBetweenWrites(
            [&](RecoveryStore& store) { store.remove(drawings[i].file); });
    if (drawings.size() > keptDrawingLimit)
        drawings.resize(keptDrawingLimit);
    const std::int64_t now = nowNs();
    for (KeptDrawing& drawing : drawings)
        drawing.label = keptDrawingLabel(drawing.file.modifiedNs, drawing.shapes, now);
    recovery->offered = std::move(drawings);
}

std::vector<wxString> OmbrelFrm::recoverableDrawings() {
    updateRecoverMenu();
    std::vector<wxString> labels;
    for (const KeptDrawing& drawing : recovery->offered)
        labels.push_back(drawing.label);
    return labels;
}

void OmbrelFrm::updateRecoverMenu() {
    updateRecoverable();
    wxMenu* menu = recovery->menu;
    while (menu->GetMenuItemCount() > 0)
        menu->Destroy(menu->FindItemByPosition(0));
    if (recovery->offered.empty()) {
        menu->Append(ID_MNU_NOTHINGTORECOVER_1100, _("Nothing to recover"));
        menu->Enable(ID_MNU_NOTHINGTORECOVER_1100, false);
        return;
    }
    for (std::size_t i = 0; i < recovery->offered.size(); ++i)
        menu->Append(firstRecoverItem + static_cast<int>(i), recovery->offered[i].label);
}

void OmbrelFrm::RecoverItemClick(wxCommandEvent& event) {
    recoverDrawing(static_cast<std::size_t>(event.GetId() - firstRecoverItem));
}

bool OmbrelFrm::recoverDrawing(std::size_t index) {
    if (index >= recovery->offered.size())
        return false;
    const KeptDrawing chosen = recovery->offered[index];
    // The drawing on the canvas is kept first, as it is now.
    if (recovery->unsaved || nowDraw || selObj >= 0)
        keepChange();
    recovery->copy.flush();
    std::string bytes;
    bool taken = false;
    recovery->copy.withStore([&](RecoveryStore& store) {
        taken = store.adopt(chosen.file, drawingLimits::maxFileBytes, bytes);
    });
    ReadResult<Drawing> read = taken ? parseDrawingText(bytes) : ReadResult<Drawing>(Refusal{});
    if (!read.ok()) {
        // Taken meanwhile by another Ombrel, or changed into something else:
        // the drawing on the canvas stays, and so does its copy.
        recovery->copy.withStore([&](RecoveryStore& store) {
            if (taken)
                store.release();
        });
        SB->SetStatusText(_("Could not recover the drawing: it is no longer there"), 0);
        updateRecoverable();
        return false;
    }
    recovery->unsaved = false;
    clearDrawing();
    Drawing& drawing = read.value();
    for (std::unique_ptr<Object>& shape : drawing.shapes) {
        appendShape(shape.get());
        shape.release();
    }
    growToShow(drawing.canvas);
    pictures.everythingChanged(scene());
    paint(true);
    setEditButtons();
    SB->SetStatusText(wxString::Format(_("Recovered: %s"), chosen.label), 0);
    updateRecoverable();
    return true;
}
