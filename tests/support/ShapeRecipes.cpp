/*
 * Turns recipes into shapes with the same setters for each kind, then appends them to the window
 * and paints once at the end.
 */
#include "tests/support/ShapeRecipes.h"

#include "tests/support/FrameDriver.h"

Object* make(const ShapeRecipe& s) {
    Object* shape = makeShape(s.kind, Point(s.from.x, s.from.y), s.radius).release();
    shape->setParams(s.width, s.inside, s.outline);
    shape->setFill(s.pen);
    shape->setBgFill(s.fill);
    shape->setRound(s.radius);
    if (!s.noPoints)
        shape->setPoint(Point(s.to.x, s.to.y));
    // These come after `to`, which fixes the order of a polyline's points; noPoints leaves out
    // only `to`.
    for (const wxPoint& p : s.more)
        shape->setPoint(Point(p.x, p.y));
    if (s.moved && shape->isPoint(shape->middleAnchor()))
        shape->setUpdatePoint(Point(s.movedTo.x, s.movedTo.y));
    return shape;
}

void draw(FrameDriver& ui, const std::vector<ShapeRecipe>& recipes) {
    for (const ShapeRecipe& s : recipes)
        ui->appendShape(make(s));
    ui->drawingChanged();
    ui->paint(true);
}
