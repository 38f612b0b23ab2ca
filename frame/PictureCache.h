// Pictures of the drawing kept between renderings, so that dragging and
// editing cost the same whatever the number of shapes:
// - the last picture shown, shown again when nothing drawn has changed;
// - layers around the one shape the mouse is moving (the shapes below it on
//   white, the shapes above it on a transparent bitmap, and everything but the
//   moving shape), from which each new picture is composed.
// Every picture handed out is pixel for pixel what a full rendering of the
// same scene gives.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>
#include <wx/bitmap.h>
#include <wx/gdicmn.h>

class Object;
class wxMemoryDC;

class PictureCache {
public:
    // What a picture shows: shapes[0 .. count - 1] painted in order on white,
    // each with `anchors` handed to its paint, on a canvas of `size` pixels.
    struct Scene {
        Object* const* shapes;
        int count;
        int anchors;
        wxSize size;
    };

    // How often each kind of work was done (for tests and measurements).
    struct Counters {
        long fullRenders = 0;
        long composed = 0;
        long shownAgain = 0;
        long layerBuilds = 0;
        long exactRedraws = 0;
    };

    // Anything may have changed: nothing kept is trusted any more.
    void invalidate();
    // Only shape `active` changed (moved, stretched): the last picture is
    // stale, layers around that shape stay valid.
    void activeShapeChanged(int active);
    // The scene's last shape was just added and nothing else changed. When
    // the last picture showed the scene without it, that picture becomes the
    // layer below the new shape, so drawing it starts without a rendering.
    void shapeAppended(const Scene& scene);

    // The last picture handed out again, when it still shows the scene; else
    // null. It comes as a copy in the other buffer: the canvas gets a picture
    // of its own at every rendering, as it would from a full one.
    const wxBitmap* showAgain(const Scene& scene);
    // A full rendering of the scene.
    const wxBitmap& render(const Scene& scene);
    // The scene composed from the layers around shape `active` (built first
    // when missing) and that shape painted anew.
    const wxBitmap& compose(const Scene& scene, int active);
    // Builds the layers around shape `active` unless they are ready.
    void prepare(const Scene& scene, int active);

    const Counters& counters() const { return counted; }

    // Size of the squares in which the layer above is checked for pixels
    // that are neither opaque nor transparent.
    static constexpr int cell = 16;

private:
    struct PictureKey {
        std::uint64_t generation = 0;
        wxSize size;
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
        wxBitmap above;   // shapes over it, on transparent; unused when none
        wxBitmap rest;    // every shape but the active one, on white
        wxBitmap scratch; // where mixed squares are painted exactly
        bool hasAbove = false;
        int columns = 0;
        int rows = 0;
        std::vector<char> mixed; // per square: a pixel neither opaque nor clear
        bool anyMixed = false;
        std::vector<wxRect> aboveBounds;
    };

    // Bitmaps come from and go back to a few spare ones: touching freshly
    // allocated memory costs far more than painting into warm memory.
    wxBitmap take(wxSize size, bool alpha);
    void recycle(std::initializer_list<wxBitmap*> bitmaps);
    void recycleLayers();

    PictureKey pictureKey(const Scene& scene) const;
    LayerKey layerKey(const Scene& scene, int active) const;
    wxBitmap& freeBuffer(wxSize size);
    const wxBitmap& handOut(const wxBitmap& picture, const Scene& scene);
    void findMixedSquares(Layers& layers) const;
    wxRect mixedWithin(const wxRect& box) const;
    void paintExactly(wxMemoryDC& dc, const Scene& scene, int active, const wxRect& area);

    std::uint64_t generation = 1;
    wxBitmap buffers[2];
    int shownBuffer = 0;
    bool lastValid = false;
    PictureKey lastKey;
    Layers layers;
    struct Spare {
        bool alpha;
        wxBitmap bitmap;
    };
    std::vector<Spare> spares;
    Counters counted;
};

// Every pixel a shape can touch when painted, anchors included; the whole
// plane for a kind of shape it does not know.
wxRect paintedBounds(const Object& shape);
