// What the canvas keeps while one shape is dragged or stretched: the shapes
// below it painted on white and the shapes above it painted on transparency,
// in tiles built only where the drag goes. A step then lays the tiles below,
// paints the dragged shape and lays the tiles above, however many shapes
// the drawing holds there.
//
// Laying a layer of shapes over a picture gives exactly what painting them
// there gives wherever each of its pixels is fully covered or untouched.
// Hatch patterns leave pixels half covered, where blending in another order
// rounds differently: the squares holding such pixels are painted the sure
// way, from the tile below and every shape above that reaches them.
#pragma once

#include <map>
#include <utility>
#include <vector>
#include <wx/bitmap.h>
#include <wx/gdicmn.h>

#include "frame/CanvasScene.h"

class ShapeIndex;
class wxDC;
class wxMemoryDC;

class DragLayers {
public:
    // Side of a tile and of a square checked for half-covered pixels, in
    // logical pixels.
    static constexpr int tile = 64;
    static constexpr int square = 16;

    // Layers around shape `shape` from now on (-1: none); the tiles kept
    // stay when it is the same one.
    void follow(int shape);
    // The tiles go (some shape other than the dragged one changed).
    void drop();
    int shape() const { return dragged; }

    // Paints `areas` of the canvas (within it, together covering every pixel
    // the dragged shape paints now) from the layers, building the tiles they
    // lack. False, with nothing painted, when the tiles needed would be more
    // than `budget` device pixels: a shape too large for layers.
    bool repaint(wxMemoryDC& canvas, const CanvasScene& scene, ShapeIndex& index,
                 const std::vector<wxRect>& areas, double budget);

    // Device pixels of every tile kept.
    double pixelsKept() const { return kept; }
    // Shapes painted into tiles and exact squares (for tests and measurements).
    long shapesPainted() const { return painted; }

private:
    struct Tile {
        wxRect bounds;           // the tile, in logical pixels
        wxRect extent;           // what its pictures cover: a little beyond, within the canvas
        wxBitmap below;          // shapes before the dragged one, on white
        wxBitmap above;          // shapes after it, on transparency; none when no shape is there
        std::vector<char> mixed; // per square of the tile: a half-covered pixel above
        unsigned used = 0;
    };
    using Key = std::pair<int, int>;

    std::vector<Key> tilesMeeting(const std::vector<wxRect>& areas, wxSize size) const;
    bool makeRoom(const std::vector<Key>& needed, const CanvasScene& scene, double budget);
    Tile& tileAt(const Key& key, const CanvasScene& scene, ShapeIndex& index);
    void paintBelow(Tile& t, const CanvasScene& scene, ShapeIndex& index);
    void paintAbove(Tile& t, const CanvasScene& scene, ShapeIndex& index);
    void paintExactly(wxMemoryDC& canvas, const std::vector<Tile*>& meeting, const wxRect& area,
                      const CanvasScene& scene, ShapeIndex& index);
    wxRect mixedWithin(const Tile& t, const wxRect& area) const;
    static void layBelow(wxDC& dc, const std::vector<Tile*>& meeting, const wxRect& area);
    std::vector<int>& shapesMeeting(const wxRect& area, ShapeIndex& index, int from, int to);
    static double pixelsOf(const wxRect& extent, double scale);
    static double pixelsKeptBy(const Tile& t, double scale);

    int dragged = -1;
    std::map<Key, Tile> tiles;
    double kept = 0;
    unsigned clock = 0;
    long painted = 0;
    std::vector<int> found;
};
