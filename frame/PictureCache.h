// Keeps the canvas's picture equal to a full rendering of the drawing at the
// least cost. The window tells it every change, where the change happens, in
// one small vocabulary (a shape's painted area changed, a shape came or went,
// the anchors were shown or hidden, everything changed, the canvas took a new
// size); it alone decides what to paint and what to show:
// - an area is repainted on white from only the shapes whose painted bounds
//   meet it, found through an index of where each shape paints, in drawing
//   order and clipped to the area;
// - what changed since the last update is painted and shown at the next
//   update, and nothing else; when nothing changed, nothing is.
// The picture has the canvas's device pixels (`scale` per logical pixel) and
// is painted in logical pixels. At rest it is the only picture kept.
#pragma once

#include <vector>
#include <wx/bitmap.h>
#include <wx/gdicmn.h>

#include "frame/CanvasScene.h"
#include "frame/DragLayers.h"
#include "frame/ShapeIndex.h"

class Object;
class WorkerPool;
class wxMemoryDC;

class PictureCache {
public:
    // The drawing as it is now.
    using Scene = CanvasScene;

    // How often each kind of work was done (for tests and measurements).
    struct Counters {
        long fullRenders = 0;
        long renderedOnThreads = 0; // full renders shared out over the pool
        long areaUpdates = 0;       // updates that repainted some areas only
        long unchanged = 0;         // updates that found nothing to do
        long shapesPainted = 0;     // shapes painted by area updates
        long layerUpdates = 0;      // area updates laid from a drag's layers
    };

    // How far inside the canvas's edges a resize paints again. The pixels by
    // an edge are inexact within `clipSlack`; the band is wider so that its
    // scratch picture's other side, cut too, lies well away from them.
    static constexpr int edgeBand = 16;

    // --- What changed, told where it happens --------------------------------
    // Shape i's painted area was `was` and is now what the shape says.
    void shapeChanged(const Scene& scene, int i, const wxRect& was);
    // Shape i kept what it painted and now also paints within `added`.
    void shapeGrew(const Scene& scene, int i, const wxRect& added);
    // The scene's last shape is new to the canvas (drawn or brought back).
    void shapeAppended(const Scene& scene);
    // The shape that followed the scene's last one, painted within `was`, is gone.
    void shapeRemoved(const Scene& scene, const wxRect& was);
    // Every shape's anchors were shown or hidden.
    void anchorsToggled(const Scene& scene);
    // Anything may have changed (a new drawing, another display scale).
    void everythingChanged(const Scene& scene);
    // The canvas took the scene's size: the picture follows at once, kept
    // where it was. True when the size changed: the new strips, and the bands
    // along the edges that a resize leaves inexact, are to be painted.
    bool resized(wxBitmap& canvas, const Scene& scene);

    // --- What is about to change ---------------------------------------------
    // The pointer took shape i to stretch or drag it: its changes now come
    // one motion after another, worth keeping layers around it for.
    void dragBegan(int i);
    // The pointer let go: nothing is kept for it any more.
    void dragEnded();

    // Paints what changed since the last update into `canvas`. Returns the
    // areas to show, in logical pixels: none when nothing changed.
    std::vector<wxRect> update(wxBitmap& canvas, const Scene& scene);

    // Full renderings are shared out over this pool's threads (none: one thread).
    void renderOn(WorkerPool* pool) { workers = pool; }

    const Counters& counters() const { return counted; }
    // The shape the drag layers follow, -1 when none.
    int draggedShape() const { return layers.shape(); }
    // Canvas-sized pictures' worth of pixels alive now (the canvas's own
    // included, rounded up), and the most alive at once so far.
    int picturesKept() const;
    int mostPicturesKept() const { return mostKept; }

private:
    void markDirty(const wxRect& area);
    // A change to some shape other than the dragged one: the layers go.
    void changedBesidesDragged(int shape = -1);
    bool repaintFromLayers(wxBitmap& canvas, const Scene& scene, const std::vector<wxRect>& areas);
    void fit(wxBitmap& canvas, const Scene& scene);
    void markResizeBands(wxSize old, wxSize now);
    void render(wxBitmap& canvas, const Scene& scene);
    // One scratch picture for all the areas (`together`) or one for each.
    struct Plan {
        bool together;
        double cost; // in shapes painted
    };
    Plan plan(const std::vector<wxRect>& areas, const Scene& scene);
    double costThrough(const std::vector<wxRect>& areas, const wxRect& extent, double scale);
    double costOfAll(const Scene& scene) const;
    void collectMeeting(const std::vector<wxRect>& areas, const wxRect& extent);
    void repaint(wxBitmap& canvas, const Scene& scene, const std::vector<wxRect>& areas,
                 bool together);
    void repaintThrough(wxMemoryDC& canvas, const Scene& scene, const std::vector<wxRect>& areas,
                        const wxRect& extent);
    // The dirty areas within the canvas, merged into cells when they are many.
    std::vector<wxRect> dirtyWithin(wxSize size) const;
    void notePixels(double pictures);

    ShapeIndex index;
    DragLayers layers;
    WorkerPool* workers = nullptr;
    // The last full rendering that could have gone to the pool stayed on this
    // thread (a shape that does not paint straight): priced so until one goes.
    bool keptOffThePool = false;
    // Something besides the dragged shape changed since the last update.
    bool othersChanged = true;
    double canvasPixels = 1;
    std::vector<wxRect> dirty;
    bool whole = true;
    Counters counted;
    int mostKept = 1;
    // Scratch and refitted pictures alive besides the canvas's own.
    int scratchAlive = 0;
    std::vector<int> found;
};
