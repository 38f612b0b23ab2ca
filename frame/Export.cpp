// Saving the picture as a BMP file.
#include "OmbrelFrm.h"

#include <cstdint>
#include <cstdio>
#include <sys/stat.h>
#include <vector>
#include <wx/file.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/statusbr.h>

namespace {

std::uint32_t readLE(const std::vector<unsigned char>& bytes, size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | bytes[at + i];
    return value;
}

// The toolkit's BMP writer leaves the bytes that pad each row to four bytes
// unset; clear them so no stray memory ends up in the file.
void zeroRowPadding(std::vector<unsigned char>& bmp) {
    if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M')
        return;
    const size_t offset = readLE(bmp, 10, 4);
    const auto width = static_cast<std::int32_t>(readLE(bmp, 18, 4));
    const auto height = static_cast<std::int32_t>(readLE(bmp, 22, 4));
    const size_t bitsPerPixel = readLE(bmp, 28, 2);
    if (width <= 0 || height == 0 || bitsPerPixel == 0)
        return;
    const size_t used = (static_cast<size_t>(width) * bitsPerPixel + 7) / 8;
    const size_t stride = (static_cast<size_t>(width) * bitsPerPixel + 31) / 32 * 4;
    const size_t rows =
        static_cast<size_t>(height < 0 ? -static_cast<std::int64_t>(height) : height);
    for (size_t row = 0; row < rows; ++row) {
        const size_t start = offset + row * stride;
        if (start + stride > bmp.size())
            return;
        std::fill(bmp.begin() + start + used, bmp.begin() + start + stride, 0);
    }
}

// Permissions for the written file: those of the file it replaces, else the
// usual ones for a new file.
mode_t permissionsFor(const wxString& path) {
    struct stat existing;
    if (::stat(path.fn_str(), &existing) == 0)
        return existing.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

// The file appears under its name only once it is complete: it is written
// beside the target under a temporary name and renamed over it, so a failed
// write leaves an existing file of that name as it was and leaves no rest.
bool writeBmpFile(const wxBitmap& picture, const wxString& path) {
    wxMemoryOutputStream encoded;
    if (!picture.ConvertToImage().SaveFile(encoded, wxBITMAP_TYPE_BMP))
        return false;
    std::vector<unsigned char> bytes(encoded.GetLength());
    encoded.CopyTo(bytes.data(), bytes.size());
    zeroRowPadding(bytes);

    wxFile temp;
    const wxString tempPath =
        wxFileName::CreateTempFileName(wxFileName(path).GetPathWithSep() + ".ombrel", &temp);
    if (tempPath.empty())
        return false;
    const bool written = temp.Write(bytes.data(), bytes.size()) == bytes.size() && temp.Close() &&
                         ::chmod(tempPath.fn_str(), permissionsFor(path)) == 0;
    if (!written || ::rename(tempPath.fn_str(), path.fn_str()) != 0) {
        wxLogSysError("Cannot save the picture to \"%s\"", path);
        temp.Close();
        wxRemoveFile(tempPath);
        return false;
    }
    return true;
}

void OmbrelFrm::SaveBtnClick(wxCommandEvent&) {
    SB->SetStatusText("Saving...", 0);
    if (svDialog->ShowModal() != wxID_OK)
        return;
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    wxBitmap picture(size);
    renderDrawing(picture, 0);
    // The folder of the chosen file, which on this toolkit is not always the
    // folder the dialog shows: a full path typed into the name field wins.
    const wxFileName chosen(svDialog->GetPath());
    const wxString path = chosen.GetPath() + "/" + chosen.GetFullName();
    if (writeBmpFile(picture, path))
        SB->SetStatusText("Saved to: " + path, 0);
}
