// PNG files that carry the drawing's text: written and read with libpng.
// The text goes in one compressed iTXt chunk under Ombrel's own keyword,
// before the image data; the pixels are plain 8-bit red, green and blue.
#pragma once

#include <cstddef>
#include <functional>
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

// Where the rows of a picture being encoded come from: row(y, rgb) fills
// `rgb` with row y's 8-bit red, green and blue (3 x width bytes). It is
// called from the threads `run` hands pieces of the picture to, each row
// once; it must touch nothing but the picture's memory.
using PngRowSource = std::function<void(int y, unsigned char* rgb)>;
// Runs task(0) .. task(count - 1), each once, perhaps at once, and returns
// when all are done (a worker pool's run).
using PngPieceRunner = std::function<void(int count, const std::function<void(int)>& task)>;

// As encodePngPicture, the picture's rows cut into `pieces` bands, each
// deflated on its own through `run` (the image data is one zlib stream of
// independent pieces). Any number of pieces gives a valid file, and the same
// picture, text and pieces always give the same bytes.
bool encodePngRows(const PngRowSource& row, int width, int height, const std::string& drawingText,
                   const PngPieceRunner& run, int pieces, std::vector<unsigned char>& png);

// Takes the drawing's text out of the PNG. Every chunk up to the end is
// checked first (its length within the bytes, its checksum right), so the
// file is known whole without decoding its pixels; libpng then reads the
// chunks before the image data, and only when the drawing is not among them
// (another writer may put it after) does it decode every row and read the
// chunks after them. `textLimit` caps the unpacked size of any text chunk.
CarriedText readPngDrawingText(const unsigned char* bytes, std::size_t size, std::size_t textLimit);

// Whether the bytes start as every PNG file does.
bool looksLikePng(const unsigned char* bytes, std::size_t size);
