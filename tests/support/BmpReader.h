// Reading BMP files byte by byte (headers, rows, padding), independent of the
// program's writer and of the toolkit's own reader: what a saved file holds
// is checked against a decoder of its own.
#pragma once

#include <string>
#include <vector>
#include <wx/image.h>
#include <wx/string.h>

// A decoded file, or why it could not be decoded (ok false, error set).
struct BmpFile {
    bool ok = false;
    std::string error;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    bool bottomUp = true;
    size_t paddingBytes = 0;   // bytes that pad rows to four bytes
    size_t nonZeroPadding = 0; // of those, how many are not zero
    wxImage pixels;            // top row first
};

// Only uncompressed 24- and 32-bit files with the 40-byte info header pass.
BmpFile decodeBmp(const std::vector<unsigned char>& bytes);
BmpFile readBmpFile(const wxString& path);
std::vector<unsigned char> readFileBytes(const wxString& path);
