// The Save command: the picture in the format its name's extension chooses
// (files/Formats.h); some formats also carry the drawing, to be opened again.
#include "frame/OmbrelFrm.h"

#include <string>
#include <vector>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/statusbr.h>

#include "files/Formats.h"
#include "files/Saving.h"
#include "platform/FileNames.h"
#include "platform/Translation.h"

std::string OmbrelFrm::drawingAsSvg(wxSize size) const {
    std::vector<unsigned char> bytes;
    pictureBytes(PictureFormat::Svg, size, bytes);
    return std::string(bytes.begin(), bytes.end());
}

void OmbrelFrm::SaveBtnClick(wxCommandEvent&) {
    SB->SetStatusText(_("Saving..."), 0);
    if (svDialog->ShowModal() != wxID_OK)
        return;
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    // The folder of the chosen file, which on this toolkit is not always the
    // folder the dialog shows: a full path typed into the name field wins.
    const wxFileName chosen(svDialog->GetPath());
    const wxString path = chosen.GetPath() + "/" + chosen.GetFullName();
    if (!savePicture(size, path))
        return;
    drawingFile = path;
    SB->SetStatusText(wxString::Format(_("Saved to: %s"), shownFileName(path)), 0);
    // A PNG or SVG file holds the drawing itself; a BMP (or a PDF) only its pixels.
    if (fileFormat(formatForPath(path)).carriesDrawing)
        drawingSaved();
}

// The name's extension decides the format.
bool OmbrelFrm::savePicture(wxSize size, const wxString& path) const {
    std::vector<unsigned char> bytes;
    const bool encoded = pictureBytes(formatForPath(path), size, bytes);
    return writeEncodedPicture(encoded, bytes, path);
}

bool OmbrelFrm::pictureBytes(PictureFormat format, wxSize size,
                             std::vector<unsigned char>& bytes) const {
    PictureSource source{arrObj.get(), itemsCount + 1, size};
    source.render = [this](wxBitmap& picture) { renderPicture(picture, 0); };
    source.workers = renderWorkers.get();
    return encodePicture(format, source, bytes);
}
