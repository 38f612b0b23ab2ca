/*
 * Keeps, for each shape index, its painted bounds and an entry in the grid cells those bounds
 * meet, so a query reads a few cells instead of the whole drawing. Bounds are the lasting record
 * and cell lists can be rebuilt from them. A caller runs newCollection before a round of collect
 * calls, which then add a shape once however many areas it meets.
 */
#include "frame/ShapeIndex.h"

#include <algorithm>

namespace {

// The cell holding coordinate v, for any int (floor division).
int cellOf(int v) {
    // Plain division would round -1 to cell 0; this gives -1 for -64 to -1 and -2 for -65. Adding
    // 1 before negating keeps the lowest int from overflowing.
    return v >= 0 ? v / ShapeIndex::cell : -((-(v + 1)) / ShapeIndex::cell) - 1;
}

} // namespace

void ShapeIndex::reset(wxSize size) {
    bounds.clear();
    found.clear();
    columns = rows = 0;
    cells.clear();
    rebuild(size);
}

void ShapeIndex::reach(wxSize size) {
    if (size.x > columns * cell || size.y > rows * cell)
        rebuild(wxSize(std::max(size.x, columns * cell), std::max(size.y, rows * cell)));
}

// Cells a little beyond the canvas, so that small growth needs no rebuilding.
void ShapeIndex::rebuild(wxSize reaching) {
    // Rounds up and adds three cells: a width of 640 gives 895 / 64 = 13 columns, where 10 would
    // cover it.
    columns = (std::max(reaching.x, 1) + 4 * cell - 1) / cell;
    rows = (std::max(reaching.y, 1) + 4 * cell - 1) / cell;
    cells.assign(static_cast<size_t>(columns) * rows, {});
    for (int i = 0; i < size(); ++i)
        enter(i, bounds[i]);
}

ShapeIndex::Span ShapeIndex::cellsOf(const wxRect& r) const {
    if (r.IsEmpty())
        return Span{0, -1, 0, -1};
    // A rectangle wholly off the grid clamps to an inverted span, so the loops over it do nothing.
    return Span{std::max(cellOf(r.x), 0), std::min(cellOf(r.GetRight()), columns - 1),
                std::max(cellOf(r.y), 0), std::min(cellOf(r.GetBottom()), rows - 1)};
}

void ShapeIndex::enter(int i, const wxRect& r) {
    const Span s = cellsOf(r);
    for (int row = s.r0; row <= s.r1; ++row)
        for (int c = s.c0; c <= s.c1; ++c) {
            std::vector<int>& list = at(c, row);
            if (list.empty() || list.back() != i)
                list.push_back(i);
        }
}

void ShapeIndex::leave(int i, const wxRect& r) {
    const Span s = cellsOf(r);
    for (int row = s.r0; row <= s.r1; ++row)
        for (int c = s.c0; c <= s.c1; ++c) {
            std::vector<int>& list = at(c, row);
            list.erase(std::remove(list.begin(), list.end(), i), list.end());
        }
}

void ShapeIndex::place(int i, const wxRect& r) {
    if (i >= size()) {
        bounds.resize(i + 1);
        found.resize(i + 1, 0);
    } else {
        // Uses the old bounds, so it must run before they are overwritten.
        leave(i, bounds[i]);
    }
    bounds[i] = r;
    enter(i, r);
}

void ShapeIndex::extend(int i, const wxRect& more) {
    if (i >= size()) {
        place(i, more);
        return;
    }
    // The bounds grow; the cells get only the new part, which is what a
    // polyline's new segment covers.
    const Span s = cellsOf(more);
    for (int row = s.r0; row <= s.r1; ++row)
        for (int c = s.c0; c <= s.c1; ++c) {
            std::vector<int>& list = at(c, row);
            if (std::find(list.begin(), list.end(), i) == list.end())
                list.push_back(i);
        }
    bounds[i] = bounds[i].IsEmpty() ? more : bounds[i].Union(more);
}

void ShapeIndex::truncate(int count) {
    // The cells are cleared while the bounds that locate them still exist.
    for (int i = size() - 1; i >= std::max(count, 0); --i)
        leave(i, bounds[i]);
    if (count < size()) {
        bounds.resize(std::max(count, 0));
        found.resize(std::max(count, 0));
    }
}

void ShapeIndex::newCollection() {
    // Zero marks a shape never found, so a wrapped counter skips it.
    if (++collection == 0) {
        std::fill(found.begin(), found.end(), 0);
        collection = 1;
    }
}

void ShapeIndex::collect(const wxRect& area, std::vector<int>& out) {
    const Span s = cellsOf(area);
    for (int row = s.r0; row <= s.r1; ++row)
        for (int c = s.c0; c <= s.c1; ++c)
            for (int i : at(c, row)) {
                if (found[i] == collection || !bounds[i].Intersects(area))
                    continue;
                found[i] = collection;
                out.push_back(i);
            }
}
