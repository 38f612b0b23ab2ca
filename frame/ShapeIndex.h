// Where each shape of the drawing paints, so that repainting an area asks
// only the shapes that can reach it. A uniform grid of square cells over the
// canvas: each cell lists the shapes whose painted bounds meet it. Shapes are
// known by their index in the drawing.
#pragma once

#include <vector>
#include <wx/gdicmn.h>

class ShapeIndex {
public:
    // Side of a cell, in logical pixels.
    static constexpr int cell = 64;

    // No shapes; cells that reach at least `size`.
    void reset(wxSize size);
    // The cells reach at least `size` (the canvas grew).
    void reach(wxSize size);

    // Shape i paints within `bounds` (it is added when new).
    void place(int i, const wxRect& bounds);
    // Shape i now also paints within `more` (a polyline got a segment).
    void extend(int i, const wxRect& more);
    // Shapes from `count` on are gone.
    void truncate(int count);

    int size() const { return static_cast<int>(bounds.size()); }

    // Adds to `found` the shapes whose bounds meet `area` and that are not in
    // it yet (as marked by `mark`); not sorted.
    void collect(const wxRect& area, std::vector<int>& found);
    // Starts a new collection: every shape counts as not found yet.
    void newCollection();

private:
    struct Span {
        int c0, c1, r0, r1;
        bool empty() const { return c0 > c1 || r0 > r1; }
    };
    Span cellsOf(const wxRect& r) const;
    std::vector<int>& at(int c, int r) { return cells[static_cast<size_t>(r) * columns + c]; }
    const std::vector<int>& at(int c, int r) const {
        return cells[static_cast<size_t>(r) * columns + c];
    }
    void enter(int i, const wxRect& r);
    void leave(int i, const wxRect& r);
    void rebuild(wxSize size);

    int columns = 0;
    int rows = 0;
    std::vector<std::vector<int>> cells;
    std::vector<wxRect> bounds;
    // Per shape, the collection that found it last.
    std::vector<unsigned> found;
    unsigned collection = 0;
};
