// Edit > Copy picture: the picture on the desktop's clipboard, for pasting
// into documents, chats and other editors.
#include "frame/OmbrelFrm.h"

#include <wx/app.h>
#include <wx/statusbr.h>

#include "platform/DesktopClipboard.h"
#include "platform/Translation.h"

void OmbrelFrm::CopyPictureClick(wxCommandEvent&) {
    if (!copyPicture(GetClientSize())) {
        SB->SetStatusText(_("Could not copy the picture to the clipboard"), 0);
        return;
    }
    SB->SetStatusText(_("Copied the picture to the clipboard"), 0);
    // Once this command has returned: while a clipboard manager is waited for,
    // other events are handled, and one of them may close this window.
    if (wxTheApp)
        wxTheApp->CallAfter([] { handClipboardToManager(); });
}

// Offered as the PNG and SVG files Save writes at this size, byte for byte:
// a program that pastes the picture into a file gets the saved file. (A
// picture object of the toolkit would be encoded again by the window system.)
bool OmbrelFrm::copyPicture(wxSize size) const {
    if (size.x <= 0 || size.y <= 0)
        return false;
    ClipboardOffer png{"image/png", {}}, svg{"image/svg+xml", {}};
    if (!pictureBytes(PictureFormat::Png, size, png.bytes) ||
        !pictureBytes(PictureFormat::Svg, size, svg.bytes))
        return false;
    return putOnClipboard({std::move(png), std::move(svg)});
}
