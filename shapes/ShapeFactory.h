// Making a new shape of a kind the user can draw, and the kinds by name.
#pragma once

#include <memory>
#include <string_view>
#include <typeinfo>

#include "shapes/Objects.h"

enum class ShapeKind { Line, Rectangle, RoundRectangle, Ellipse, Circle, Polyline };

// A shape of that kind begun at `start`, with the default attributes; a
// rounded rectangle gets corners of `radius`.
std::unique_ptr<Object> makeShape(ShapeKind kind, Point start, int radius = 0);

// What a saved drawing says of each kind: its name, the class that draws it,
// and whether it carries a list of points besides its two defining points.
// The one description of the kinds' stored fields, for writing and reading.
struct ShapeKindInfo {
    ShapeKind kind;
    const char* name;
    const std::type_info& type;
    bool pointList;
};

// The kind of a shape, or null for a shape of no known kind.
const ShapeKindInfo* kindOf(const Object& shape);
// The kind of that name, or null.
const ShapeKindInfo* kindNamed(std::string_view name);
