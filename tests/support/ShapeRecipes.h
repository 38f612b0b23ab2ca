// Drawings the tests make as the user would have drawn them: each shape a
// recipe of its kind, its points and the menus' choices.
#pragma once

#include <vector>
#include <wx/colour.h>
#include <wx/gdicmn.h>

#include "shapes/Objects.h"
#include "shapes/ShapeFactory.h"

class FrameDriver;

// One shape: dragged from `from` to `to` (a polyline through `more` as well),
// with the pen and fill chosen in the "Pen style" and "Object Fill" menus.
struct ShapeRecipe {
    ShapeKind kind;
    wxPoint from, to;
    int width = 1;
    StyleChoice pen = StyleSolid;
    StyleChoice fill = StyleSolid;
    wxColour outline = *wxBLACK;
    wxColour inside = wxColour(255, 200, 0);
    int radius = 0;
    std::vector<wxPoint> more = {}; // a polyline's further points
    bool noPoints = false;          // a polyline pressed and let go at once
    bool moved = false;             // then dragged by its middle anchor to `movedTo`
    wxPoint movedTo = wxPoint();
};

// The shape the recipe describes, for the caller to own.
Object* make(const ShapeRecipe& recipe);

// Puts the shapes into the window's drawing as the mouse appends them, and
// shows them.
void draw(FrameDriver& ui, const std::vector<ShapeRecipe>& recipes);

inline constexpr ShapeKind kinds[] = {ShapeKind::Line,           ShapeKind::Rectangle,
                                      ShapeKind::RoundRectangle, ShapeKind::Ellipse,
                                      ShapeKind::Circle,         ShapeKind::Polyline};
// Every choice of the two menus.
inline constexpr StyleChoice penStyles[] = {
    StyleSolid,           StyleDot,          StyleShortDash, StyleDash,
    StyleLongDash,        StyleDotDash,      StyleStipple,   StyleCrossHatch,
    StyleHorizontalHatch, StyleVerticalHatch};
inline constexpr StyleChoice fillStyles[] = {StyleSolid,           StyleTransparent,
                                             StyleStipple,         StyleCrossHatch,
                                             StyleHorizontalHatch, StyleVerticalHatch};
// The pens a shape can hold, each once: the menu's choices that give the
// same pen left out.
inline constexpr StyleChoice distinctPens[] = {
    StyleSolid,   StyleTransparent, StyleShortDash,       StyleDash,         StyleDotDash,
    StyleStipple, StyleCrossHatch,  StyleHorizontalHatch, StyleVerticalHatch};
