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
        break;
    }
    return std::make_unique<Line>(start);
}
