// Keeps the canvas's picture up to date at the least cost, so that drawing,
// dragging and editing cost what they change whatever the number of shapes:
// - the canvas's own picture is updated in place: a shape being stretched or
//   dragged repaints only the area it covered and now covers, and a motion
//   that changes nothing drawn touches nothing;
// - while the mouse moves one shape, layers around it are kept: the shapes
//   below it on white, the shapes above it on a transparent bitmap.
// Pictures have the canvas's device pixels (`scale` per logical pixel) and
// are painted in logical pixels. Every picture is pixel for pixel what a full
// rendering of the same scene gives.
#pragma once

#include <cstdint>
#include <vector>
#include <wx/bitmap.h>
#include <wx/gdicmn.h>

class Object;
class wxMemoryDC;

class PictureCache {
public:
    // What a picture shows: shapes[0 .. count - 1] painted in order on white,
    // each with `anchors` handed to its paint, on a canvas of `size` logical
    // pixels with `scale` device pixels to each.
    struct Scene {
        Object* const* shapes;
        int count;
        int anchors;
        wxSize size;
        double scale;
    };

    // How often each kind of work was done (for tests and measurements).
    struct Counters {
        long fullRenders = 0;
        long areaUpdates = 0;
        long unchanged = 0;
        long layerBuilds = 0;
        long exactRedraws = 0;
    };

    // Anything may have changed: nothing kept is trusted any more.
    void invalidate();
    // Only shape `active` changed (moved, stretched).
    void activeShapeChanged(int active);
    // The scene's last shape was just added and nothing else changed. When
    // the canvas shows the scene without it, its picture becomes the layer
    // below the new shape, so drawing it starts without a rendering.
    void shapeAppended(const wxBitmap& canvas, const Scene& scene);

    // Brings `canvas` up to date with the scene, in which shape `active` (or
    // none, -1) is the one the mouse moves. Returns the area of the canvas that
    // changed, in logical pixels: empty when nothing did, the whole canvas
    // after a full rendering.
    wxRect update(wxBitmap& canvas, const Scene& scene, int active);
    // The gesture the layers served is over: their memory goes back.
    void dropLayers();

    const Counters& counters() const { return counted; }
    // Canvas-sized pictures alive now, the canvas's own included, and the
    // most alive at once so far.
    int picturesKept() const;
    int mostPicturesKept() const { return mostKept; }
    void resetMostPicturesKept() { mostKept = picturesKept(); }

    // Size of the squares, in logical pixels, in which the layer above is
    // checked for pixels that are neither opaque nor transparent.
    static constexpr int cell = 16;

private:
    struct PictureKey {
        std::uint64_t generation = 0;
        wxSize size;
        double scale = 1;
        int anchors = 0;
        int count = 0;
        const Object* last = nullptr;
        bool operator==(const PictureKey& o) const;
    };
    struct LayerKey {
        PictureKey picture;
        int active = -1;
        const Object* shape = nullptr;
        bool operator==(const LayerKey& o) const;
    };
    struct Layers {
        bool valid = false;
        LayerKey key;
        wxBitmap below;   // shapes under the active one, on white
        wxBitmap above;   // shapes over it, on transparent; none when no shape is
        wxBitmap scratch; // where mixed squares are painted exactly
        int columns = 0;
        int rows = 0;
        std::vector<char> mixed; // per square: a pixel neither opaque nor clear
        bool anyMixed = false;
        std::vector<wxRect> aboveBounds;
    };
    // What the canvas's picture shows.
    struct Shown {
        bool valid = false;
        PictureKey key;
        const wxObjectRefData* picture = nullptr;
        int active = -1;     // the shape the mouse moves, or -1
        wxRect activeBounds; // where that shape is painted in the picture
        bool activeMoved = false;
    };

    PictureKey pictureKey(const Scene& scene) const;
    LayerKey layerKey(const Scene& scene, int active) const;
    bool showsScene(const wxBitmap& canvas, const Scene& scene) const;
    void noteShown(const wxBitmap& canvas, const Scene& scene, int active);
    void countPictures();

    void render(wxBitmap& canvas, const Scene& scene);
    void prepare(const Scene& scene, int active);
    wxRect moveActive(wxBitmap& canvas, const Scene& scene, int active);
    void findMixedSquares(Layers& layers, double scale) const;
    wxRect mixedWithin(const wxRect& box) const;
    void paintExactly(wxMemoryDC& dc, const Scene& scene, int active, const wxRect& area);

    std::uint64_t generation = 1;
    Shown shown;
    Layers layers;
    Counters counted;
    int mostKept = 0;
};
