// Saving pictures: encoding a rendered picture, and writing a picture's
// bytes to a file (the formats themselves: files/Formats.h).
#pragma once

#include <string>
#include <vector>
#include <wx/string.h>

#include "files/Formats.h"

class WorkerPool;
class wxBitmap;

// The picture encoded as a BMP file holds it (row padding cleared); false
// when it could not be encoded.
bool encodeBmp(const wxBitmap& picture, std::vector<unsigned char>& bytes);
// The picture as a lossless 24-bit PNG file, carrying the drawing's text
// (none when empty); false when it could not be encoded. With a pool, its
// rows are read and compressed in pieces on the pool's threads.
bool encodePng(const wxBitmap& picture, const std::string& drawingText,
               std::vector<unsigned char>& bytes, WorkerPool* pool = nullptr);

// Writes the encoded picture to path, as writeBmpFile does; when `encoded` is
// false the picture could not be encoded, and that failure is reported alike.
bool writeEncodedPicture(bool encoded, const std::vector<unsigned char>& bytes,
                         const wxString& path);

// Writes the picture as a BMP file to path, or to the file its symbolic links
// lead to. On failure it logs one error, "Could not save the picture to
// "<path>": <reason>", leaves an existing file untouched and returns false.
bool writeBmpFile(const wxBitmap& picture, const wxString& path);
