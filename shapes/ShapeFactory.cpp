/*
 * Builds a shape object for a kind, and finds a kind's description from a live object or from its
 * name. Both lookups search one table and return pointers into it, which stay valid for the whole
 * run. Creation uses its own switch, so a new kind needs an entry in both places.
 */
#include "shapes/ShapeFactory.h"

std::unique_ptr<Object> makeShape(ShapeKind kind, Point start, int radius) {
    switch (kind) {
    case ShapeKind::RoundRectangle: {
        auto shape = std::make_unique<RRect>(start);
        shape->setRound(radius);
        return shape;
    }
    case ShapeKind::Rectangle:
        return std::make_unique<Rect>(start);
    case ShapeKind::Circle:
        return std::make_unique<Circle>(start);
    case ShapeKind::Polyline:
        return std::make_unique<Poly>(start);
    case ShapeKind::Ellipse:
        return std::make_unique<Ellip>(start);
    case ShapeKind::Line:
        // Leaves the switch for the final return, so a value outside the enumerators also yields a
        // Line.
        break;
    }
    return std::make_unique<Line>(start);
}

namespace {

const ShapeKindInfo shapeKinds[] = {
    {ShapeKind::Line, "line", typeid(Line), false},
    {ShapeKind::Rectangle, "rectangle", typeid(Rect), false},
    {ShapeKind::RoundRectangle, "rounded-rectangle", typeid(RRect), false},
    {ShapeKind::Ellipse, "ellipse", typeid(Ellip), false},
    {ShapeKind::Circle, "circle", typeid(Circle), false},
    {ShapeKind::Polyline, "polyline", typeid(Poly), true},
};

} // namespace

const ShapeKindInfo* kindOf(const Object& shape) {
    // typeid on a reference to a polymorphic object gives its dynamic class; the match is exact,
    // so a class derived from Rect would find nothing.
    for (const ShapeKindInfo& info : shapeKinds)
        if (info.type == typeid(shape))
            return &info;
    return nullptr;
}

const ShapeKindInfo* kindNamed(std::string_view name) {
    for (const ShapeKindInfo& info : shapeKinds)
        if (name == info.name)
            return &info;
    return nullptr;
}
