// Making a new shape of a kind the user can draw.
#pragma once

#include <memory>

#include "shapes/Objects.h"

enum class ShapeKind { Line, Rectangle, RoundRectangle, Ellipse, Circle, Polyline };

// A shape of that kind begun at `start`, with the default attributes; a
// rounded rectangle gets corners of `radius`.
std::unique_ptr<Object> makeShape(ShapeKind kind, Point start, int radius = 0);
