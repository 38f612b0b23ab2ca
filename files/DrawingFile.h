// A drawing carried inside the PNG and SVG pictures Ombrel saves, and read
// back from them. Every file read is treated as hostile: it is bounded,
// validated whole, and either gives a complete drawing or one message that
// says what is wrong; it never gives half a drawing.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "files/ReadResult.h"
#include "shapes/Objects.h"

// The shapes of a drawing in painting order and the canvas they were drawn on.
struct Drawing {
    wxSize canvas;
    std::vector<std::unique_ptr<Object>> shapes;
};

// What reading a file gave: a drawing, or why there is none.
using DrawingRead = ReadResult<Drawing>;

// The limits every read keeps; past them the problem says so.
namespace drawingLimits {
constexpr std::size_t maxFileBytes = 256u * 1024u * 1024u;
constexpr std::size_t maxShapes = 1000000;
constexpr std::size_t maxPoints = 1000000;        // all polylines' points together
constexpr int maxCoordinate = 1000000;            // |x| and |y|
constexpr int maxCanvasSide = 100000;             // the canvas's width and height, each
constexpr int minPenWidth = 1, maxPenWidth = 100; // as the "Pen width" box
constexpr int maxRadius = 100;                    // as the "Round" box, from 0
} // namespace drawingLimits

// Reads a drawing from the bytes of a PNG or SVG file (told apart by their
// content, not by a name).
DrawingRead readDrawing(const unsigned char* bytes, std::size_t size);
// Reads the file at path: a missing file, a folder, an unreadable or
// oversized file are problems like any other.
DrawingRead readDrawingFile(const wxString& path);

// The shapes [0, count) and the canvas as the drawing's own text, to be
// stored inside a picture.
std::string drawingText(Object* const* shapes, int count, wxSize canvas);
