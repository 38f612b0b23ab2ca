// PNG files that carry the drawing's text: written and read with libpng.
// The text goes in one compressed iTXt chunk under Ombrel's own keyword,
// before the image data; the pixels are plain 8-bit red, green and blue.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "files/CarriedText.h"

// The keyword of the chunk that holds the drawing.
inline constexpr const char* pngDrawingKeyword = "Ombrel drawing";

// A width x height picture of 8-bit red, green and blue rows (top row first,
// no padding) as PNG bytes, with the drawing's text when it is not empty.
// The same picture and text always give the same bytes. False when libpng
// could not encode it.
bool encodePngPicture(const unsigned char* rgb, int width, int height,
                      const std::string& drawingText, std::vector<unsigned char>& png);

// Reads the whole PNG (every chunk checked, every row decoded, the end
// reached) and takes the drawing's text out of it. `textLimit` caps the
// unpacked size of any text chunk.
CarriedText readPngDrawingText(const unsigned char* bytes, std::size_t size, std::size_t textLimit);

// Whether the bytes start as every PNG file does.
bool looksLikePng(const unsigned char* bytes, std::size_t size);
