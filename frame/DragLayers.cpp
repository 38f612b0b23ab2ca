/*
 * Repaints parts of the canvas during a drag without painting every shape again. The canvas is cut
 * into square tiles; each keeps a picture of the shapes below the dragged one and, where there are
 * some, a transparent picture of those above. repaint lays the lower pictures, paints the dragged
 * shape, lays the upper pictures, then paints afresh where these are half covered. A kept tile is
 * reused without comparing it with the scene, so drop() must come before a repaint in which the
 * size, scale, anchors or another shape has changed.
 */
#include "frame/DragLayers.h"

#include <algorithm>
#include <cstdint>
#include <wx/dcmemory.h>
#include <wx/rawbmp.h>
#ifdef __WXGTK3__
#include <cairo.h>
#endif

#include "frame/ShapeIndex.h"
#include "shapes/Objects.h"

namespace {

// Calls mark(x, y), in device pixels, for each pixel of a 32-bit picture
// that is neither fully opaque nor fully transparent.
template <typename Mark> void forEachHalfCoveredPixel(wxBitmap& bitmap, Mark mark) {
    const wxSize size = bitmap.GetSize();
#ifdef __WXGTK3__
    // The pixels as the memory context painted them, read where they are.
    cairo_t* cr = bitmap.CairoCreate();
    cairo_surface_t* surface = cr ? cairo_get_target(cr) : nullptr;
    // The pixels are read directly only when the surface has exactly this layout and size;
    // otherwise the toolkit's pixel access below does the work.
    if (surface && cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE &&
        cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32 &&
        cairo_image_surface_get_width(surface) == size.x &&
        cairo_image_surface_get_height(surface) == size.y) {
        // Finishes pending cairo drawing, without which the memory read next could be out of date.
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < size.y; ++y) {
            const auto* row =
                reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
            for (int x = 0; x < size.x; ++x) {
                const auto alpha = static_cast<std::uint8_t>(row[x] >> 24);
                // One comparison rules out both ends, because the sum wraps in 8 bits: 255 becomes
                // 0 and 0 becomes 1, while 128 becomes 129 and is marked.
                if (static_cast<std::uint8_t>(alpha + 1) > 1)
                    mark(x, y);
            }
        }
        cairo_destroy(cr);
        return;
    }
    if (cr)
        cairo_destroy(cr);
#endif
    wxAlphaPixelData data(bitmap);
    // When the pixels cannot be read, all of them are marked: more is then painted afresh, but no
    // half-covered pixel is missed.
    if (!data) {
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x)
                mark(x, y);
        return;
    }
    wxAlphaPixelData::Iterator row(data);
    for (int y = 0; y < size.y; ++y) {
        wxAlphaPixelData::Iterator p = row;
        for (int x = 0; x < size.x; ++x, ++p) {
            const unsigned alpha = p.Alpha();
            if (alpha != 0 && alpha != 255)
                mark(x, y);
        }
        row.OffsetY(data, 1);
    }
}

// The tables of squares rely on tile being a multiple of square; with a remainder, the last pixels
// of a tile would index past their row.
constexpr int squaresPerSide = DragLayers::tile / DragLayers::square;

} // namespace

// The layers are split at the dragged shape's index, so another index makes every tile useless. A
// negative index makes repaint return false.
void DragLayers::follow(int shape) {
    if (shape != dragged)
        drop();
    dragged = shape;
}

void DragLayers::drop() {
    tiles.clear();
    kept = 0;
}

// Counts device pixels, so scale enters twice: 10 by 20 logical pixels at scale 2 make 800.
double DragLayers::pixelsOf(const wxRect& extent, double scale) {
    return static_cast<double>(extent.width) * extent.height * scale * scale;
}

// False means that nothing was painted on the canvas and the caller must paint the areas another
// way. That happens when no valid shape is followed or the tiles do not fit the budget.
bool DragLayers::repaint(wxMemoryDC& canvas, const CanvasScene& scene, ShapeIndex& index,
                         const std::vector<wxRect>& areas, double budget) {
    if (dragged < 0 || dragged >= scene.count)
        return false;
    const std::vector<Key> needed = tilesMeeting(areas, scene.size);
    if (!makeRoom(needed, scene, budget))
        return false;
    ++clock;
    std::vector<Tile*> meeting;
    // The pointers gathered here stay good because makeRoom has already done its erasing, and
    // adding tiles does not move those in the map.
    for (const Key& key : needed) {
        Tile& t = tileAt(key, scene, index);
        t.used = clock;
        meeting.push_back(&t);
    }
    useCrispDrawing(canvas);
    // All areas are laid before the shape is painted; laying one afterwards would wipe the shape
    // where areas overlap.
    for (const wxRect& area : areas)
        layBelow(canvas, meeting, area);
    // Every pixel the shape paints lies within the areas, just laid anew.
    scene.shapes[dragged]->paint(canvas, scene.anchors);
    for (const wxRect& area : areas) {
        wxRect mixed;
        for (Tile* t : meeting) {
            const wxRect part = wxRect(area).Intersect(t->bounds);
            if (part.IsEmpty() || !t->above.IsOk())
                continue;
            canvas.SetClippingRegion(part);
            canvas.DrawBitmap(t->above, t->extent.x, t->extent.y, true);
            canvas.DestroyClippingRegion();
            // Blending a finished layer can round differently from painting its shapes one by one,
            // so half-covered squares are gathered over all tiles into one rectangle to be painted
            // again.
            const wxRect more = mixedWithin(*t, part);
            if (!more.IsEmpty())
                mixed = mixed.IsEmpty() ? more : mixed.Union(more);
        }
        if (!mixed.IsEmpty())
            paintExactly(canvas, meeting, mixed, scene, index);
    }
    return true;
}

// Lays the tiles below over `area` of `dc`, each within its own bounds.
void DragLayers::layBelow(wxDC& dc, const std::vector<Tile*>& meeting, const wxRect& area) {
    for (const Tile* t : meeting) {
        const wxRect part = wxRect(area).Intersect(t->bounds);
        if (part.IsEmpty())
            continue;
        dc.SetClippingRegion(part);
        dc.DrawBitmap(t->below, t->extent.x, t->extent.y);
        dc.DestroyClippingRegion();
    }
}

std::vector<DragLayers::Key> DragLayers::tilesMeeting(const std::vector<wxRect>& areas,
                                                      wxSize size) const {
    std::vector<Key> keys;
    const wxRect canvas(size);
    for (const wxRect& a : areas) {
        // Cutting to the canvas first keeps the divisions below free of negative numbers and makes
        // no tile outside the canvas.
        const wxRect area = wxRect(a).Intersect(canvas);
        if (area.IsEmpty())
            continue;
        // GetBottom and GetRight are the last pixels inside. Were tile 256, an area at x 250 and
        // 10 wide would end at 259 and need columns 0 and 1.
        for (int r = area.y / tile; r <= area.GetBottom() / tile; ++r)
            for (int c = area.x / tile; c <= area.GetRight() / tile; ++c)
                keys.emplace_back(c, r);
    }
    // Neighbouring areas often share tiles, so repeats are removed. makeRoom's binary search also
    // needs this order.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// Tiles not needed now go, least recently used first, until the needed
// ones fit within the budget; false when they cannot.
bool DragLayers::makeRoom(const std::vector<Key>& needed, const CanvasScene& scene, double budget) {
    double wanted = 0;
    double toBuild = 0;
    for (const Key& key : needed) {
        // The estimate is never below what tileAt will add to kept: it counts two layers and does
        // not cut the slack at the canvas edge.
        const wxRect bounds =
            wxRect(key.first * tile, key.second * tile, tile, tile).Intersect(wxRect(scene.size));
        // Both layers, whether or not the one above will be needed.
        const double pixels = 2 * pixelsOf(wxRect(bounds).Inflate(clipSlack), scene.scale);
        wanted += pixels;
        if (tiles.find(key) == tiles.end())
            toBuild += pixels;
    }
    // Tested before anything is erased, so a request that can never fit costs no tiles.
    if (wanted > budget)
        return false;
    // With a budget of 100, 80 kept and 30 to build, tiles go until at most 70 is kept.
    while (kept + toBuild > budget) {
        auto oldest = tiles.end();
        for (auto it = tiles.begin(); it != tiles.end(); ++it)
            if (!std::binary_search(needed.begin(), needed.end(), it->first) &&
                (oldest == tiles.end() || it->second.used < oldest->second.used))
                oldest = it;
        if (oldest == tiles.end())
            return false;
        // Takes off what tileAt added for this tile, which holds only while the scale is
        // unchanged. It must precede the erase, which destroys the tile.
        kept -= pixelsKeptBy(oldest->second, scene.scale);
        tiles.erase(oldest);
    }
    return true;
}

// A tile keeps the layer below, and the layer above where shapes lie above.
double DragLayers::pixelsKeptBy(const Tile& t, double scale) {
    return pixelsOf(t.extent, scale) * (t.above.IsOk() ? 2 : 1);
}

DragLayers::Tile& DragLayers::tileAt(const Key& key, const CanvasScene& scene, ShapeIndex& index) {
    auto found = tiles.find(key);
    if (found != tiles.end())
        return found->second;
    Tile& t = tiles[key];
    const wxRect canvas(scene.size);
    t.bounds = wxRect(key.first * tile, key.second * tile, tile, tile).Intersect(canvas);
    t.extent = wxRect(t.bounds).Inflate(clipSlack).Intersect(canvas);
    paintBelow(t, scene, index);
    paintAbove(t, scene, index);
    // Added only after both layers are painted, since the amount depends on whether there is a
    // layer above.
    kept += pixelsKeptBy(t, scene.scale);
    return t;
}

// The shapes from..to-1 whose painted bounds meet `area`, in drawing order.
std::vector<int>& DragLayers::shapesMeeting(const wxRect& area, ShapeIndex& index, int from,
                                            int to) {
    // The answer is the member `found` itself, so the next call overwrites it; callers must finish
    // with one list before asking for another.
    found.clear();
    index.newCollection();
    index.collect(area, found);
    found.erase(
        std::remove_if(found.begin(), found.end(), [&](int i) { return i < from || i >= to; }),
        found.end());
    // Restores drawing order, whatever order the index gave; overlapping shapes would otherwise
    // cover each other wrongly.
    std::sort(found.begin(), found.end());
    return found;
}

void DragLayers::paintBelow(Tile& t, const CanvasScene& scene, ShapeIndex& index) {
    t.below = canvasPicture(t.extent.GetSize(), scene.scale);
    wxMemoryDC dc(t.below);
    prepareCanvasPart(dc, t.extent, *wxWHITE);
    for (int i : shapesMeeting(t.extent, index, 0, dragged))
        scene.shapes[i]->paintWithin(dc, scene.anchors, t.extent);
    painted += static_cast<long>(found.size());
}

void DragLayers::paintAbove(Tile& t, const CanvasScene& scene, ShapeIndex& index) {
    const std::vector<int>& above = shapesMeeting(t.extent, index, dragged + 1, scene.count);
    // Leaves `above` not OK and `mixed` empty, which the other methods read as no layer above.
    if (above.empty())
        return;
    t.above = canvasPicture(t.extent.GetSize(), scene.scale, true);
    {
        // The inner block ends this context, releasing the bitmap before its pixels are read
        // below.
        wxMemoryDC dc(t.above);
        prepareCanvasPart(dc, t.extent, wxColour(0, 0, 0, 0));
        for (int i : above)
            scene.shapes[i]->paintWithin(dc, scene.anchors, t.extent);
    }
    painted += static_cast<long>(above.size());
    t.mixed.assign(squaresPerSide * squaresPerSide, 0);
    // Zero at the canvas's left or top edge, else -3 from the slack. At scale 2, device pixel 7
    // gives 3 - 3 = 0, the tile's first column.
    const int dx = t.extent.x - t.bounds.x;
    const int dy = t.extent.y - t.bounds.y;
    forEachHalfCoveredPixel(t.above, [&](int x, int y) {
        // In logical pixels from the tile's corner.
        const int lx = static_cast<int>(x / scene.scale) + dx;
        const int ly = static_cast<int>(y / scene.scale) + dy;
        // Pixels in the slack are never copied to the canvas, so they mark no square.
        if (lx < 0 || ly < 0 || lx >= t.bounds.width || ly >= t.bounds.height)
            return;
        t.mixed[static_cast<size_t>(ly / square) * squaresPerSide + lx / square] = 1;
    });
}

// The smallest rectangle within `area` (inside the tile) covering the tile's
// squares with half-covered pixels above.
wxRect DragLayers::mixedWithin(const Tile& t, const wxRect& area) const {
    if (t.mixed.empty())
        return wxRect();
    // The rectangle must lie inside the tile, or these indexes leave the table. Both ends are
    // inclusive.
    const int c0 = (area.x - t.bounds.x) / square;
    const int c1 = (area.GetRight() - t.bounds.x) / square;
    const int r0 = (area.y - t.bounds.y) / square;
    const int r1 = (area.GetBottom() - t.bounds.y) / square;
    wxRect mixed;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            if (t.mixed[static_cast<size_t>(r) * squaresPerSide + c]) {
                const wxRect sq(t.bounds.x + c * square, t.bounds.y + r * square, square, square);
                mixed = mixed.IsEmpty() ? sq : mixed.Union(sq);
            }
    // Whole squares may reach past the area, so the result is cut back to it.
    return mixed.IsEmpty() ? mixed : mixed.Intersect(area);
}

// Paints `area` the sure way: the tiles below, the dragged shape, then every
// shape above that reaches the area, in a scratch picture a little wider
// than the area, of which only the area is taken.
void DragLayers::paintExactly(wxMemoryDC& canvas, const std::vector<Tile*>& meeting,
                              const wxRect& area, const CanvasScene& scene, ShapeIndex& index) {
    const wxRect extent = wxRect(area).Inflate(clipSlack).Intersect(wxRect(scene.size));
    wxBitmap scratch = canvasPicture(extent.GetSize(), scene.scale);
    {
        wxMemoryDC dc(scratch);
        prepareCanvasPart(dc, extent, *wxWHITE);
        // Only the area's pixels are taken: below is needed only there.
        layBelow(dc, meeting, area);
        scene.shapes[dragged]->paintWithin(dc, scene.anchors, extent);
        for (int i : shapesMeeting(extent, index, dragged + 1, scene.count))
            scene.shapes[i]->paintWithin(dc, scene.anchors, extent);
        // `found` still holds the shapes just painted above; the 1 is the dragged shape.
        painted += static_cast<long>(found.size()) + 1;
    }
    // The clip keeps the scratch picture's slack, where the lower layers were not laid, off the
    // canvas.
    canvas.SetClippingRegion(area);
    canvas.DrawBitmap(scratch, extent.x, extent.y);
    canvas.DestroyClippingRegion();
}
