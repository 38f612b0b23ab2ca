// A drawing carried inside the PNG and SVG pictures Ombrel saves, and read
// back from them. Every file read is treated as hostile: it is bounded,
// validated whole, and either gives a complete drawing or one message that
// says what is wrong; it never gives half a drawing.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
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

// A drawing past one of those limits, as plain data: it may be found on any
// thread, and is worded where it is shown.
struct LimitBreach {
    enum class Kind { TooManyShapes, TooManyPoints, OutOfRange };
    Kind kind;
    long long value = 0;               // the shapes counted, or the field's value
    const char* field = nullptr;       // OutOfRange: the field's name, as N_ marks it
    long long lowest = 0, highest = 0; // and the values it may hold
};
// The first limit that a drawing of so many shapes and points, on a canvas of
// that size, is past.
std::optional<LimitBreach> countsBeyondLimits(std::size_t shapes, std::size_t points,
                                              wxSize canvas);
// Whether a point lies past the coordinates a drawing may hold; `field` names
// it as the reader does (N_("start point"), N_("point")).
std::optional<LimitBreach> pointBeyondLimits(Point p, const char* field);
// The sentence the reader refuses such a drawing with, in the user's language.
std::string limitSentence(const LimitBreach& breach);

// Reads a drawing from the bytes of a PNG or SVG file (told apart by their
// content, not by a name).
DrawingRead readDrawing(const unsigned char* bytes, std::size_t size);
// Reads the file at path: a missing file, a folder, an unreadable or
// oversized file are problems like any other.
DrawingRead readDrawingFile(const wxString& path);

// The shapes [0, count) and the canvas as the drawing's own text, to be
// stored inside a picture.
std::string drawingText(Object* const* shapes, int count, wxSize canvas);
