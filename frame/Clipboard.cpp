// Edit > Copy picture: the picture on the desktop's clipboard, for pasting
// into documents, chats and other editors.
#include "frame/OmbrelFrm.h"

#include <wx/app.h>
#include <wx/statusbr.h>

#include "files/Formats.h"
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

// Offered as the files Save writes at this size, byte for byte, in every
// format the formats table puts on the clipboard (PNG and SVG): a program
// that pastes the picture into a file gets the saved file. (A picture object
// of the toolkit would be encoded again by the window system.)
bool OmbrelFrm::copyPicture(wxSize size) const {
    if (size.x <= 0 || size.y <= 0)
        return false;
    std::vector<ClipboardOffer> offers;
    for (const FileFormat& row : fileFormats()) {
        if (!row.onClipboard)
            continue;
        ClipboardOffer offer{row.mimeType, {}};
        if (!pictureBytes(row.format, size, offer.bytes))
            return false;
        offers.push_back(std::move(offer));
    }
    return putOnClipboard(std::move(offers));
}
