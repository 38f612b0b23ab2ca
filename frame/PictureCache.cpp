#include "frame/PictureCache.h"

#include <algorithm>
#include <cmath>
#include <wx/dcmemory.h>
#include <wx/region.h>

#include "shapes/Objects.h"

namespace {

const wxColour white(255, 255, 255);

// Dirty areas beyond this many are merged into squares of `mergeCell` pixels.
constexpr size_t fewAreas = 64;
constexpr int mergeCell = 32;
// Repainting areas that cover more of the canvas than this costs about what
// a full rendering costs, and shows about as much: render it all instead.
constexpr double mostlyEverything = 0.75;
// Tiles kept for a drag: at most this much of the canvas's pixels.
constexpr double layersBudget = 0.6;
// What painting costs, counted in shapes painted: a scratch picture costs
// about one shape, and one more for about every `pixelsPerShape` device
// pixels it holds (clearing it and copying from it).
constexpr double scratchCost = 1;
constexpr double pixelsPerShape = 8000;

double pixelCost(const wxRect& r, double scale) {
    return r.width * scale * r.height * scale / pixelsPerShape;
}

// A picture of the scene's size, with the canvas's device pixels.
wxBitmap newPicture(const PictureCache::Scene& scene) {
    return canvasPicture(scene.size, scene.scale);
}

long long areaOf(const std::vector<wxRect>& areas) {
    long long total = 0;
    for (const wxRect& r : areas)
        total += static_cast<long long>(r.width) * r.height;
    return total;
}

// Squares of `mergeCell` pixels that meet any of the areas, as runs along rows.
std::vector<wxRect> mergeIntoCells(const std::vector<wxRect>& areas, wxSize size) {
    const int columns = (size.x + mergeCell - 1) / mergeCell;
    const int rows = (size.y + mergeCell - 1) / mergeCell;
    std::vector<char> marked(static_cast<size_t>(columns) * rows, 0);
    for (const wxRect& r : areas)
        for (int row = r.y / mergeCell; row <= r.GetBottom() / mergeCell; ++row)
            for (int c = r.x / mergeCell; c <= r.GetRight() / mergeCell; ++c)
                marked[static_cast<size_t>(row) * columns + c] = 1;
    std::vector<wxRect> merged;
    const wxRect canvas(size);
    for (int row = 0; row < rows; ++row)
        for (int c = 0; c < columns; ++c) {
            if (!marked[static_cast<size_t>(row) * columns + c])
                continue;
            const int first = c;
            while (c + 1 < columns && marked[static_cast<size_t>(row) * columns + c + 1])
                ++c;
            merged.push_back(
                wxRect(first * mergeCell, row * mergeCell, (c - first + 1) * mergeCell, mergeCell)
                    .Intersect(canvas));
        }
    return merged;
}

// Whether any of the areas lies within `clipSlack` of the canvas's edges.
// There the scratch picture ends where the canvas does, and must be cut as a
// full rendering is: by its own edge alone. A clip of several rectangles is
// cut otherwise by cairo (it intersects the outline with each rectangle), and
// a wide pen's outline that crosses the canvas's edge then covers a pixel
// next to it that a full rendering leaves, or the other way round.
bool nearCanvasEdge(const std::vector<wxRect>& areas, wxSize size) {
    const wxRect canvas(size);
    return std::any_of(areas.begin(), areas.end(), [&](const wxRect& area) {
        return !canvas.Contains(wxRect(area).Inflate(clipSlack));
    });
}

} // namespace

void PictureCache::notePixels(double pictures) {
    mostKept = std::max(mostKept, static_cast<int>(std::ceil(pictures - 1e-9)));
}

void PictureCache::markDirty(const wxRect& area) {
    if (whole || area.IsEmpty())
        return;
    // Very many small changes (anchors on a huge drawing): all of it.
    if (dirty.size() > 200000) {
        whole = true;
        dirty.clear();
        return;
    }
    dirty.push_back(area);
}

void PictureCache::changedBesidesDragged(int shape) {
    if (shape >= 0 && shape == layers.shape())
        return;
    othersChanged = true;
    layers.drop();
}

void PictureCache::dragBegan(int i) {
    layers.follow(i);
}

void PictureCache::dragEnded() {
    layers.follow(-1);
}

int PictureCache::picturesKept() const {
    return static_cast<int>(
        std::ceil(1 + scratchAlive + layers.pixelsKept() / canvasPixels - 1e-9));
}

void PictureCache::shapeChanged(const Scene& scene, int i, const wxRect& was) {
    changedBesidesDragged(i);
    const wxRect now = scene.shapes[i]->paintedBounds();
    index.place(i, now);
    if (was.Intersects(now)) {
        markDirty(wxRect(was).Union(now));
    } else {
        markDirty(was);
        markDirty(now);
    }
}

void PictureCache::shapeGrew(const Scene&, int i, const wxRect& added) {
    // Only what the shape already painted is kept: a layer would paint all of it.
    changedBesidesDragged(i);
    othersChanged = true;
    index.extend(i, added);
    markDirty(added);
}

void PictureCache::shapeAppended(const Scene& scene) {
    changedBesidesDragged();
    const int i = scene.count - 1;
    const wxRect bounds = scene.shapes[i]->paintedBounds();
    index.truncate(i);
    index.place(i, bounds);
    markDirty(bounds);
}

void PictureCache::shapeRemoved(const Scene& scene, const wxRect& was) {
    changedBesidesDragged();
    index.truncate(scene.count);
    markDirty(was);
}

void PictureCache::anchorsToggled(const Scene& scene) {
    changedBesidesDragged();
    wxRect boxes[3];
    for (int i = 0; i < scene.count && !whole; ++i) {
        scene.shapes[i]->anchorBoxes(boxes);
        for (const wxRect& box : boxes)
            markDirty(box);
    }
}

void PictureCache::everythingChanged(const Scene& scene) {
    changedBesidesDragged();
    index.reset(scene.size);
    for (int i = 0; i < scene.count; ++i)
        index.place(i, scene.shapes[i]->paintedBounds());
    whole = true;
    keptOffThePool = false;
    dirty.clear();
}

bool PictureCache::resized(wxBitmap& canvas, const Scene& scene) {
    if (scene.size.x <= 0 || scene.size.y <= 0)
        return false;
    const wxSize old = canvas.IsOk() ? canvas.GetLogicalSize() : wxSize();
    fit(canvas, scene);
    return scene.size != old;
}

// The picture made to fit the scene: anew for another scale (all of it to be
// painted), else the old one's pixels kept where they were.
void PictureCache::fit(wxBitmap& canvas, const Scene& scene) {
    index.reach(scene.size);
    canvasPixels = std::max(1.0, scene.size.x * scene.scale * scene.size.y * scene.scale);
    if (!canvas.IsOk() || canvas.GetScaleFactor() != scene.scale) {
        changedBesidesDragged();
        // The old one goes first: a large canvas is not held twice.
        canvas = wxBitmap();
        canvas = newPicture(scene);
        whole = true;
        dirty.clear();
        return;
    }
    const wxSize old = canvas.GetLogicalSize();
    if (old == scene.size)
        return;
    changedBesidesDragged();
    wxBitmap fitted = newPicture(scene);
    // The old and the new picture at once, counted in the larger of the two.
    const double oldPixels = static_cast<double>(old.x) * old.y;
    const double newPixels = static_cast<double>(scene.size.x) * scene.size.y;
    notePixels((oldPixels + newPixels) / std::max(oldPixels, newPixels));
    {
        wxMemoryDC dc(fitted);
        dc.DrawBitmap(canvas, 0, 0);
    }
    canvas = fitted;
    markResizeBands(old, scene.size);
}

// A full rendering is cut at the canvas's edges, and the cut shows in the
// pixels next to them: after a resize those kept next to the old edges (it
// grew) or left next to the new ones (it shrank) are not what a rendering at
// the new size gives. Each band runs from `edgeBand` inside the nearer edge
// to the new edge, new strips included.
void PictureCache::markResizeBands(wxSize old, wxSize now) {
    if (now.x != old.x) {
        const int from = std::max(std::min(old.x, now.x) - edgeBand, 0);
        markDirty(wxRect(from, 0, now.x - from, now.y));
    }
    if (now.y != old.y) {
        const int from = std::max(std::min(old.y, now.y) - edgeBand, 0);
        markDirty(wxRect(0, from, now.x, now.y - from));
    }
}

std::vector<wxRect> PictureCache::dirtyWithin(wxSize size) const {
    std::vector<wxRect> within;
    const wxRect canvas(size);
    for (const wxRect& r : dirty) {
        const wxRect part = wxRect(r).Intersect(canvas);
        if (!part.IsEmpty())
            within.push_back(part);
    }
    if (within.size() > fewAreas)
        return mergeIntoCells(within, size);
    return within;
}

// The shapes whose painted bounds meet the areas (a little wider, within
// `extent`), each once, collected into `found`.
void PictureCache::collectMeeting(const std::vector<wxRect>& areas, const wxRect& extent) {
    found.clear();
    index.newCollection();
    for (const wxRect& area : areas)
        index.collect(wxRect(area).Inflate(clipSlack).Intersect(extent), found);
}

// What painting the areas through a scratch picture covering `extent` costs.
double PictureCache::costThrough(const std::vector<wxRect>& areas, const wxRect& extent,
                                 double scale) {
    collectMeeting(areas, extent);
    return static_cast<double>(found.size()) + scratchCost + pixelCost(extent, scale);
}

// The cheaper way to repaint the areas, decided before anything is painted:
// one scratch picture covering them all, each shape painted once (the new
// strips of a grown canvas), or one for each area (areas far apart, where
// the one picture would be mostly waste).
PictureCache::Plan PictureCache::plan(const std::vector<wxRect>& areas, const Scene& scene) {
    const wxRect canvasRect(scene.size);
    wxRect extent;
    for (const wxRect& area : areas)
        extent = extent.IsEmpty() ? area : extent.Union(area);
    extent.Inflate(clipSlack).Intersect(canvasRect);
    Plan together{true, costThrough(areas, extent, scene.scale)};
    if (areas.size() < 2)
        return together;
    Plan apart{false, 0};
    for (const wxRect& area : areas) {
        apart.cost +=
            costThrough({area}, wxRect(area).Inflate(clipSlack).Intersect(canvasRect), scene.scale);
        if (apart.cost >= together.cost)
            return together;
    }
    return apart;
}

// A full rendering paints every shape once, on a picture the canvas's size,
// shared out over the render threads where it goes to them (the window's
// thread waits for them all, so it pays about a share).
double PictureCache::costOfAll(const Scene& scene) const {
    const double oneThread = scene.count + pixelCost(wxRect(scene.size), scene.scale);
    return keptOffThePool ? oneThread : oneThread / renderThreadsFor(scene.count, workers);
}

std::vector<wxRect> PictureCache::update(wxBitmap& canvas, const Scene& scene) {
    if (scene.size.x <= 0 || scene.size.y <= 0)
        return {};
    fit(canvas, scene);
    std::vector<wxRect> areas;
    Plan repainting{true, 0};
    if (!whole) {
        areas = dirtyWithin(scene.size);
        dirty.clear();
        if (areas.empty()) {
            ++counted.unchanged;
            othersChanged = false;
            return areas;
        }
        // Many areas may together cost more than everything (the anchors of
        // a whole drawing): that is known before painting any of them.
        const double canvasArea = static_cast<double>(scene.size.x) * scene.size.y;
        whole = areaOf(areas) > mostlyEverything * canvasArea;
        if (!whole) {
            repainting = plan(areas, scene);
            whole = repainting.cost > costOfAll(scene);
        }
    }
    if (whole) {
        render(canvas, scene);
        whole = false;
        dirty.clear();
        othersChanged = false;
        return {wxRect(scene.size)};
    }
    if (othersChanged || !repaintFromLayers(canvas, scene, areas)) {
        // The areas' scratch pictures and the layers are not kept at once.
        layers.drop();
        repaint(canvas, scene, areas, repainting.together);
    }
    othersChanged = false;
    return areas;
}

// Only the dragged shape moved: the layers around it repaint where it was and is.
bool PictureCache::repaintFromLayers(wxBitmap& canvas, const Scene& scene,
                                     const std::vector<wxRect>& areas) {
    if (layers.shape() < 0 || layers.shape() >= scene.count)
        return false;
    const long before = layers.shapesPainted();
    bool painted;
    {
        wxMemoryDC dc(canvas);
        painted = layers.repaint(dc, scene, index, areas, layersBudget * canvasPixels);
    }
    if (!painted)
        return false;
    ++counted.areaUpdates;
    ++counted.layerUpdates;
    counted.shapesPainted += layers.shapesPainted() - before + 1;
    // The tiles, and the scratch picture of at most an area, a little wider.
    double scratchPixels = 0;
    for (const wxRect& area : areas) {
        const wxRect wider = wxRect(area).Inflate(clipSlack);
        scratchPixels =
            std::max(scratchPixels, wider.width * scene.scale * wider.height * scene.scale);
    }
    notePixels(1 + (layers.pixelsKept() + scratchPixels) / canvasPixels);
    return true;
}

void PictureCache::render(wxBitmap& canvas, const Scene& scene) {
    ++counted.fullRenders;
    wxMemoryDC dc(canvas);
    const bool shared = renderWhole(dc, scene.shapes, scene.count, scene.anchors, workers);
    if (shared)
        ++counted.renderedOnThreads;
    keptOffThePool = !shared && renderThreadsFor(scene.count, workers) > 1;
}

// The areas painted again on white from only the shapes whose painted bounds
// meet them, in drawing order. Clipping shifts a few pixels at a clip's edge
// (cairo, without smoothing), so the shapes are painted into a scratch
// picture a little wider than the areas, whose pixels within the areas are
// exactly those of a full rendering, and only those are copied.
void PictureCache::repaint(wxBitmap& canvas, const Scene& scene, const std::vector<wxRect>& areas,
                           bool together) {
    ++counted.areaUpdates;
    wxRect extent;
    for (const wxRect& area : areas)
        extent = extent.IsEmpty() ? area : extent.Union(area);
    // At the canvas's own edges the scratch picture ends where the canvas
    // does: a full rendering is cut there too, which shows in its edge pixels.
    const wxRect canvasRect(scene.size);
    extent.Inflate(clipSlack).Intersect(canvasRect);
    wxMemoryDC dc(canvas);
    if (together) {
        repaintThrough(dc, scene, areas, extent);
    } else {
        // Far apart: a scratch picture for each, not one as large as them all.
        for (const wxRect& area : areas)
            repaintThrough(dc, scene, {area},
                           wxRect(area).Inflate(clipSlack).Intersect(canvasRect));
    }
}

// Paints the areas into a scratch picture covering `extent` and copies them
// from it into the canvas.
void PictureCache::repaintThrough(wxMemoryDC& canvas, const Scene& scene,
                                  const std::vector<wxRect>& areas, const wxRect& extent) {
    collectMeeting(areas, extent);
    wxRegion wide, exact;
    for (const wxRect& area : areas) {
        wide.Union(wxRect(area).Inflate(clipSlack).Intersect(extent));
        exact.Union(area);
    }
    std::sort(found.begin(), found.end());
    wxBitmap scratch = canvasPicture(extent.GetSize(), scene.scale);
    ++scratchAlive;
    notePixels(1.0 + static_cast<double>(extent.width) * extent.height /
                         (static_cast<double>(scene.size.x) * scene.size.y));
    {
        wxMemoryDC dc(scratch);
        prepareCanvasPart(dc, extent, white);
        // Clipping saves painting far from the areas; its edges stay outside
        // them. One area needs none: the picture ends where its clip would.
        if (areas.size() > 1 && !nearCanvasEdge(areas, scene.size)) {
            wide.Offset(-extent.x, -extent.y);
            dc.SetDeviceClippingRegion(wide);
        }
        for (int i : found)
            if (i < scene.count)
                scene.shapes[i]->paintWithin(dc, scene.anchors, extent);
        counted.shapesPainted += static_cast<long>(found.size());
    }
    canvas.SetDeviceClippingRegion(exact);
    canvas.DrawBitmap(scratch, extent.x, extent.y);
    canvas.DestroyClippingRegion();
    scratch = wxBitmap();
    --scratchAlive;
}
