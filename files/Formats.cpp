/*
 * Keeps one table of picture formats and answers from it: lookups by format or extension, the
 * dialogs' filter strings and the call to an encoder. Lookups that must give a format fall back to
 * the first row, BMP. Row order matters beyond that, because nameForFilter uses the save dialog's
 * filter index directly as a row index, which holds as long as pictureWildcard emits one filter
 * per row in order.
 */
#include "files/Formats.h"

#include <wx/filename.h>

#include "files/Encoders.h"
#include "platform/Translation.h"

const std::vector<FileFormat>& fileFormats() {
    // Format, name, extensions, MIME type, dialog label, carries the drawing,
    // on the clipboard, encoder (files/Encoders.h).
    static const std::vector<FileFormat> formats = {
        {PictureFormat::Bmp,
         "BMP",
         {"bmp"},
         "image/bmp",
         N_("BMP picture (*.bmp)"),
         false,
         false,
         bmpFile},
        {PictureFormat::Png,
         "PNG",
         {"png"},
         "image/png",
         N_("PNG picture (*.png)"),
         true,
         true,
         pngFile},
        {PictureFormat::Svg,
         "SVG",
         {"svg"},
         "image/svg+xml",
         N_("SVG drawing (*.svg)"),
         true,
         true,
         svgFile},
        {PictureFormat::Pdf,
         "PDF",
         {"pdf"},
         "application/pdf",
         N_("PDF document (*.pdf)"),
         false,
         false,
         pdfFile},
    };
    return formats;
}

const FileFormat& fileFormat(PictureFormat format) {
    for (const FileFormat& row : fileFormats())
        if (row.format == format)
            return row;
    // Reached only for a value without a row; encodePicture would then write a BMP.
    return fileFormats().front();
}

namespace {

// The format one of whose extensions `extension` is, in any case.
const FileFormat* formatOfExtension(const wxString& extension) {
    for (const FileFormat& row : fileFormats())
        for (const char* known : row.extensions)
            if (extension.IsSameAs(known, false))
                return &row;
    return nullptr;
}

// "*.png;*.svg": the patterns of a format's extensions.
wxString patterns(const FileFormat& row) {
    wxString joined;
    for (const char* extension : row.extensions)
        joined += (joined.empty() ? "*." : ";*.") + wxString(extension);
    return joined;
}

wxString filter(const wxString& label, const wxString& pattern) {
    return label + "|" + pattern;
}

} // namespace

PictureFormat formatForPath(const wxString& path) {
    const FileFormat* row = formatOfExtension(wxFileName(path).GetExt());
    return row ? row->format : fileFormats().front().format;
}

wxString pictureWildcard() {
    wxString wildcard;
    for (const FileFormat& row : fileFormats())
        wildcard += (wildcard.empty() ? "" : "|") + filter(_(row.dialogLabel), patterns(row));
    // The table holds untranslated labels, so translating here follows the language in use at each
    // call.
    return wildcard;
}

wxString drawingWildcard() {
    wxString drawings, each;
    for (const FileFormat& row : fileFormats()) {
        if (!row.carriesDrawing)
            continue;
        drawings += (drawings.empty() ? "" : ";") + patterns(row);
        // Each entry starts with its own bar, so the list can be appended straight after the
        // combined filter. With the present rows, drawings ends as "*.png;*.svg".
        each += "|" + filter(_(row.dialogLabel), patterns(row));
    }
    // The extensions in this label are written by hand, so it must change along with the rows that
    // carry the drawing.
    return filter(_("Ombrel drawings (*.png, *.svg)"), drawings) + each + "|" +
           filter(_("All files (*)"), "*");
}

// A dot in "my.drawing" or "Sketch.v2" is part of the name. A leading dot
// starts a hidden file's name, not an extension.
wxString nameForFilter(const wxString& name, int filterIndex) {
    const std::vector<FileFormat>& formats = fileFormats();
    if (filterIndex < 0 || filterIndex >= static_cast<int>(formats.size()))
        return name;
    const size_t dot = name.rfind('.');
    wxString stem = name;
    // With filter 2 (SVG), "photo.PNG" loses its ending and becomes "photo.svg", while "Sketch.v2"
    // becomes "Sketch.v2.svg". A name that is only ".png" keeps its dot and becomes ".png.svg".
    if (dot != wxString::npos && dot > 0 && formatOfExtension(name.substr(dot + 1)))
        stem = name.substr(0, dot);
    return stem + "." + formats[filterIndex].extensions.front();
}

bool encodePicture(PictureFormat format, const PictureSource& source,
                   std::vector<unsigned char>& bytes) {
    return fileFormat(format).encode(source, bytes);
}
