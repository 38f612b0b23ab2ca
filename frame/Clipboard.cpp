// Edit > Copy picture: the picture on the desktop's clipboard, for pasting
// into documents, chats and other editors.
#include "frame/OmbrelFrm.h"

#include <memory>
#include <vector>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/statusbr.h>

namespace {

// The MIME types other programs ask the clipboard for.
constexpr const char* pngType = "image/png";
constexpr const char* svgType = "image/svg+xml";

// Bytes offered under a MIME type as they are: a picture object of the toolkit
// would be encoded again by the window system, and differ from the saved file.
wxCustomDataObject* offeredAs(const char* mimeType, const std::vector<unsigned char>& bytes) {
    auto* data = new wxCustomDataObject(wxDataFormat(mimeType));
    data->SetData(bytes.size(), bytes.data());
    return data;
}

// Hands the picture to the clipboard, which owns it from then on.
bool putOnClipboard(std::unique_ptr<wxDataObjectComposite> picture) {
    // Another part of the program could hold the clipboard open; opening it
    // again would be an error.
    if (wxTheClipboard->IsOpened())
        return false;
    wxClipboardLocker open;
    if (!open)
        return false;
    if (!wxTheClipboard->SetData(picture.release()))
        return false;
    // A clipboard manager, where the desktop runs one, takes a copy now, so
    // the picture can still be pasted after the program has closed.
    wxTheClipboard->Flush();
    return true;
}

} // namespace

void OmbrelFrm::CopyPictureClick(wxCommandEvent&) {
    if (copyPicture(GetClientSize()))
        SB->SetStatusText("Copied the picture to the clipboard", 0);
    else
        SB->SetStatusText("Could not copy the picture to the clipboard", 0);
}

// The same bytes as the PNG and SVG files Save writes at this size.
bool OmbrelFrm::copyPicture(wxSize size) const {
    if (size.x <= 0 || size.y <= 0)
        return false;
    std::vector<unsigned char> png, svg;
    if (!pictureBytes(PictureFormat::Png, size, png) ||
        !pictureBytes(PictureFormat::Svg, size, svg))
        return false;
    auto picture = std::make_unique<wxDataObjectComposite>();
    picture->Add(offeredAs(pngType, png), true);
    picture->Add(offeredAs(svgType, svg));
    return putOnClipboard(std::move(picture));
}
