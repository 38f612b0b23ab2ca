// The drawing's own text, stored inside saved pictures: a versioned,
// line-based ASCII text that holds every shape's stored fields exactly as the
// program keeps them (docs/drawing-format.md describes it).
#pragma once

#include <string>
#include <string_view>

#include "files/DrawingFile.h"

// The version this program writes, and the newest it reads.
constexpr int drawingFormatVersion = 1;

// Reads the text in one pass, validating every field: the whole drawing, or
// what is wrong with it.
ReadResult<Drawing> parseDrawingText(std::string_view text);
