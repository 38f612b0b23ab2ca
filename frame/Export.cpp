// The Save command: the picture as a BMP, PNG or SVG file; PNG and SVG files
// also carry the drawing itself, to be opened again.
#include "frame/OmbrelFrm.h"

#include <string>
#include <vector>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/statusbr.h>

#include "frame/Saving.h"
#include "platform/Translation.h"
#include "shapes/DrawingFile.h"
#include "shapes/Svg.h"

std::string OmbrelFrm::drawingAsSvg(wxSize size) const {
    SvgDrawing svg(size.x, size.y);
    for (int i = 0; i <= itemsCount; ++i)
        arrObj[i]->writeSvg(svg);
    svg.setDrawingText(drawingText(arrObj.get(), itemsCount + 1, size));
    return svg.document();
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
    SB->SetStatusText(wxString::Format(_("Saved to: %s"), path), 0);
    // A PNG or SVG file holds the drawing itself; a BMP only its pixels.
    if (formatForPath(path) != PictureFormat::Bmp)
        drawingSaved();
}

// The name's extension decides the format; anything else is a BMP.
bool OmbrelFrm::savePicture(wxSize size, const wxString& path) const {
    std::vector<unsigned char> bytes;
    const bool encoded = pictureBytes(formatForPath(path), size, bytes);
    return writeEncodedPicture(encoded, bytes, path);
}

bool OmbrelFrm::pictureBytes(PictureFormat format, wxSize size,
                             std::vector<unsigned char>& bytes) const {
    if (format == PictureFormat::Svg) {
        const std::string svg = drawingAsSvg(size);
        bytes.assign(svg.begin(), svg.end());
        return true;
    }
    wxBitmap picture(size);
    renderDrawing(picture, 0);
    if (format == PictureFormat::Png)
        return encodePng(picture, drawingText(arrObj.get(), itemsCount + 1, size), bytes);
    return encodeBmp(picture, bytes); // pixels only
}
