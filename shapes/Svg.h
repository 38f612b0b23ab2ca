// The drawing as an SVG document: one element per shape, styled so that an
// SVG renderer paints what the canvas shows.
#pragma once

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include <wx/colour.h>

#include "shapes/Objects.h"

// How much of each pixel of the canvas's 10 x 10 hatch square a hatch of
// `style` covers, in 256ths, moved by half a pixel when `shift` is not 0 (as
// under an outline of odd width, see SvgDrawing::outlineShift); nothing for
// a style that is no hatch. The SVG and the PDF lay their hatches with it.
using HatchSquare = std::array<std::array<int, 10>, 10>; // [y][x]
bool isHatchStyle(int style);
HatchSquare hatchSquare(int style, double shift);

class SvgDrawing {
public:
    // Geometry attributes of one element, as name and value.
    using Geometry = std::vector<std::pair<const char*, double>>;

    // A drawing of width x height pixels on white.
    SvgDrawing(int width, int height);

    // An element drawn with the shape's pen, filled with its brush when
    // `filled`, else with nothing. `fillShift` is how far the canvas moves the
    // brush's hatching for this element (see outlineShift).
    void add(const char* element, const Geometry& geometry, const Object& shape, bool filled,
             double fillShift);
    // A polyline through the points, drawn with the shape's pen, never filled;
    // with a dashed pen, a path of one subpath per step.
    void addPolyline(const std::vector<Point>& points, double shift, const Object& shape);

    // The drawing's own text, kept in the document's metadata.
    void setDrawingText(std::string text);

    // The whole document.
    std::string document() const;

    // The canvas centres an outline of odd width on the middle of the pixels
    // its points name, half a pixel right and down; an even or missing one on
    // their corners.
    static double outlineShift(const Object& shape);
    // Whether the shape's pen draws an outline at all.
    static bool drawsOutline(const Object& shape);
    // Whether the shape's pen draws dashes or dots.
    static bool dashed(const Object& shape);

private:
    void addSteps(const std::vector<Point>& points, double shift, const Object& shape);
    std::string penAttributes(const Object& shape, double shift);
    std::string fillAttributes(const Object& shape, bool filled, double shift);
    // A hatch or plain colour: the value of a fill or stroke attribute.
    std::string paintFor(int style, const wxColour& colour, double shift);
    std::string hatchPattern(int style, const wxColour& colour, double shift);

    int width;
    int height;
    std::string body;
    // Hatch patterns by what they look like, each defined once.
    std::map<std::string, std::string> patternIds;
    std::string definitions;
    std::string drawingText;
};

// The namespace and name of the element inside <metadata> that holds the
// drawing's text.
inline constexpr const char* svgDrawingNamespace = "urn:ombrel:drawing";
inline constexpr const char* svgDrawingElement = "drawing";
