// The file formats Ombrel writes and reads, described once. The save dialog's
// filters, the choice of a format by a name's extension, the extension a
// name is given, the open dialog's filters and the clipboard's types all come
// from this table (docs/file-formats.md: how to add a format).
#pragma once

#include <functional>
#include <string>
#include <vector>
#include <wx/gdicmn.h>
#include <wx/string.h>

class Object;
class WorkerPool;
class wxBitmap;

// The formats in the order of the table, which is also the order of the save
// dialog's filters.
enum class PictureFormat { Bmp, Png, Svg, Pdf };

// What a picture is made of: the shapes [0, count) in painting order on a
// white canvas of `canvas` pixels.
struct PictureSource {
    Object* const* shapes;
    int count;
    wxSize canvas;
    // Paints those shapes, without anchors, into a picture of the canvas's
    // size, as the canvas does (the window shares the work out over its
    // render threads); unset, they are painted here on one thread.
    std::function<void(wxBitmap& picture)> render = {};
    // Threads an encoder may share its work out over (none: this thread).
    WorkerPool* workers = nullptr;
};

// The source encoded as a file of one format; false when it could not be.
using PictureEncoder = bool (*)(const PictureSource& source, std::vector<unsigned char>& bytes);

struct FileFormat {
    PictureFormat format;
    const char* name; // as the reader names it, e.g. "PNG"
    // Lower case, without the dot; the first is the one a name is given.
    std::vector<const char*> extensions;
    const char* mimeType;
    const char* dialogLabel; // untranslated, marked with N_
    // Whether the file carries the drawing itself, so Open reads it again.
    bool carriesDrawing;
    // Whether Copy picture offers it on the clipboard, under its MIME type.
    bool onClipboard;
    PictureEncoder encode;
};

// Every format; the first is the one a name without a known extension gets.
const std::vector<FileFormat>& fileFormats();
const FileFormat& fileFormat(PictureFormat format);

// The format the path's extension names, whatever its case; the first
// format for any other extension or none.
PictureFormat formatForPath(const wxString& path);

// The save dialog's filters: one per format, in the table's order, named in
// the user's language.
wxString pictureWildcard();
// The open dialog's filters: the formats that carry the drawing together,
// then each of them alone, then any file.
wxString drawingWildcard();
// The name given the extension of the save dialog's filter `filterIndex`:
// a known format's extension at its end (in any case) is swapped for it, and
// any other name gets it added, so "my.drawing" becomes "my.drawing.png". An
// index that is no filter leaves the name as it is.
wxString nameForFilter(const wxString& name, int filterIndex);

// The drawing as a file of `format`, without anchors.
bool encodePicture(PictureFormat format, const PictureSource& source,
                   std::vector<unsigned char>& bytes);
