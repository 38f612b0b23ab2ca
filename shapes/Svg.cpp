#include "shapes/Svg.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <wx/brush.h>
#include <wx/pen.h>

#include "shapes/ToolkitRules.h"

namespace {

// Numbers as SVG wants them whatever the locale: shortest form, a dot for
// the decimal point.
std::string number(double value) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string attribute(const char* name, const std::string& value) {
    return std::string(" ") + name + "=\"" + value + "\"";
}

std::string attribute(const char* name, double value) {
    return attribute(name, number(value));
}

// Text as XML character data.
std::string escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out.push_back(c);
    }
    return out;
}

std::string hexColour(const wxColour& colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.Red(), colour.Green(), colour.Blue());
    return text;
}

int penWidth(const Object& shape) {
    return shape.width < 1 ? 1 : shape.width;
}

bool isHatch(int style) {
    return style == wxBRUSHSTYLE_CROSS_HATCH || style == wxBRUSHSTYLE_HORIZONTAL_HATCH ||
           style == wxBRUSHSTYLE_VERTICAL_HATCH;
}

// How much of each pixel of a 10 x 10 hatch square the canvas covers, in
// 256ths as its rasteriser counts them (at most 255). It strokes a line one
// pixel wide across the middle of the square, which falls on the border of
// two pixel rows (or columns) and covers each half; where two lines cross,
// three quarters of a pixel are covered.
HatchSquare hatchCoverage(int style) {
    HatchSquare square{};
    const bool across = style != wxBRUSHSTYLE_VERTICAL_HATCH;
    const bool down = style != wxBRUSHSTYLE_HORIZONTAL_HATCH;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool onAcross = across && (y == 4 || y == 5);
            const bool onDown = down && (x == 4 || x == 5);
            square[y][x] = onAcross && onDown ? 192 : onAcross || onDown ? 128 : 0;
        }
    return square;
}

// Moved by half a pixel, as under an outline of odd width, each pixel takes
// the mean of the four it now straddles.
HatchSquare shiftedByHalf(const HatchSquare& square) {
    HatchSquare shifted{};
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const int left = (x + 9) % 10, up = (y + 9) % 10;
            shifted[y][x] =
                (square[y][x] + square[y][left] + square[up][x] + square[up][left] + 2) / 4;
        }
    return shifted;
}

// The square as pixel-sized patches of the colour, one per covered pixel.
std::string hatchTile(int style, double shift, const std::string& colour) {
    const HatchSquare coverage =
        shift > 0 ? shiftedByHalf(hatchCoverage(style)) : hatchCoverage(style);
    std::string tile;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            if (coverage[y][x] > 0)
                tile += "<rect" + attribute("x", x) + attribute("y", y) + attribute("width", 1) +
                        attribute("height", 1) + attribute("fill", colour) +
                        attribute("fill-opacity", coverage[y][x] / 255.0) + "/>";
    return tile;
}

} // namespace

bool isHatchStyle(int style) {
    return isHatch(style);
}

HatchSquare hatchSquare(int style, double shift) {
    if (!isHatch(style))
        return {};
    return shift > 0 ? shiftedByHalf(hatchCoverage(style)) : hatchCoverage(style);
}

SvgDrawing::SvgDrawing(int width_, int height_) : width(width_), height(height_) {}

bool SvgDrawing::drawsOutline(const Object& shape) {
    return shape.style != wxPENSTYLE_TRANSPARENT;
}

double SvgDrawing::outlineShift(const Object& shape) {
    return drawsOutline(shape) && penWidth(shape) % 2 == 1 ? 0.5 : 0.0;
}

std::string SvgDrawing::hatchPattern(int style, const wxColour& colour, double shift) {
    const std::string key = std::to_string(style) + hexColour(colour) + number(shift);
    auto found = patternIds.find(key);
    if (found != patternIds.end())
        return found->second;
    const std::string id = "hatch" + std::to_string(patternIds.size() + 1);
    patternIds.emplace(key, id);
    definitions += "<pattern" + attribute("id", id) + attribute("patternUnits", "userSpaceOnUse") +
                   attribute("width", 10) + attribute("height", 10) + ">" +
                   hatchTile(style, shift, hexColour(colour)) + "</pattern>\n";
    return id;
}

std::string SvgDrawing::paintFor(int style, const wxColour& colour, double shift) {
    if (isHatch(style))
        return "url(#" + hatchPattern(style, colour, shift) + ")";
    return hexColour(colour); // solid, and stipple, which the canvas draws solid
}

std::string SvgDrawing::penAttributes(const Object& shape, double shift) {
    if (!drawsOutline(shape))
        return attribute("stroke", "none");
    std::string pen = attribute("stroke", paintFor(shape.style, shape.fgcol, shift)) +
                      attribute("stroke-width", penWidth(shape)) +
                      attribute("stroke-linecap", "round") + attribute("stroke-linejoin", "round");
    // The canvas's dashes; none for an unbroken or hatched pen.
    const Dashes dashes = dashesOf(shape.style, penWidth(shape)).value_or(Dashes());
    if (dashes.count > 0) {
        std::string list;
        for (int i = 0; i < dashes.count; ++i)
            list += (i == 0 ? "" : ",") + number(dashes.lengths[i]);
        pen += attribute("stroke-dasharray", list);
    }
    return pen;
}

std::string SvgDrawing::fillAttributes(const Object& shape, bool filled, double shift) {
    if (!filled || shape.bgstyle == wxBRUSHSTYLE_TRANSPARENT)
        return attribute("fill", "none");
    return attribute("fill", paintFor(shape.bgstyle, shape.bgcol, shift));
}

void SvgDrawing::add(const char* element, const Geometry& geometry, const Object& shape,
                     bool filled, double fillShift) {
    body += std::string("<") + element;
    for (const auto& [name, value] : geometry)
        body += attribute(name, value);
    body += fillAttributes(shape, filled, fillShift) + penAttributes(shape, outlineShift(shape)) +
            "/>\n";
}

bool SvgDrawing::dashed(const Object& shape) {
    const std::optional<Dashes> dashes = dashesOf(shape.style, penWidth(shape));
    return dashes && dashes->count > 0;
}

void SvgDrawing::addPolyline(const std::vector<Point>& points, double shift, const Object& shape) {
    if (dashed(shape) && points.size() > 1) {
        addSteps(points, shift, shape);
        return;
    }
    std::string list;
    for (const Point& p : points)
        list += (list.empty() ? "" : " ") + number(p.x + shift) + "," + number(p.y + shift);
    body += "<polyline" + attribute("points", list) + fillAttributes(shape, false, 0) +
            penAttributes(shape, shift) + "/>\n";
}

void SvgDrawing::setDrawingText(std::string text) {
    drawingText = std::move(text);
}

// The canvas draws each step of a freehand line on its own, starting the
// dashes again; SVG starts them again at each subpath.
void SvgDrawing::addSteps(const std::vector<Point>& points, double shift, const Object& shape) {
    auto at = [&](const Point& p) { return number(p.x + shift) + " " + number(p.y + shift); };
    std::string steps;
    for (size_t i = 1; i < points.size(); ++i)
        steps += (i == 1 ? "M" : " M") + at(points[i - 1]) + " L" + at(points[i]);
    body += "<path" + attribute("d", steps) + fillAttributes(shape, false, 0) +
            penAttributes(shape, shift) + "/>\n";
}

std::string SvgDrawing::document() const {
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The canvas draws without smoothing: so does the renderer.
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\"" +
           attribute("width", std::to_string(width) + "px") +
           attribute("height", std::to_string(height) + "px") +
           attribute("viewBox", "0 0 " + std::to_string(width) + " " + std::to_string(height)) +
           attribute("shape-rendering", "crispEdges") + ">\n";
    // Renderers draw nothing of the metadata; Ombrel reads its drawing from it.
    if (!drawingText.empty())
        svg += std::string("<metadata><ombrel:") + svgDrawingElement +
               attribute("xmlns:ombrel", svgDrawingNamespace) + ">" + escaped(drawingText) +
               "</ombrel:" + svgDrawingElement + "></metadata>\n";
    if (!definitions.empty())
        svg += "<defs>\n" + definitions + "</defs>\n";
    svg += "<rect" + attribute("width", width) + attribute("height", height) +
           attribute("fill", "#ffffff") + "/>\n";
    svg += body;
    svg += "</svg>\n";
    return svg;
}
