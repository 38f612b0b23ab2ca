#include "PictureCache.h"

#include <algorithm>
#include <wx/dcmemory.h>
#include <wx/rawbmp.h>
#ifdef __WXGTK3__
#include <cairo.h>
#endif

#include "../shapes/Objects.h"

namespace {

// Pixels a clipped painting may get wrong next to the clip's edge; such
// paintings are clipped this much wider than the pixels taken from them.
constexpr int clipSlack = 3;

void clearTo(wxMemoryDC& dc, const wxColour& colour) {
    dc.SetBackground(wxBrush(colour, wxBRUSHSTYLE_SOLID));
    dc.Clear();
}

void paintRange(wxMemoryDC& dc, const PictureCache::Scene& scene, int from, int to) {
    for (int i = from; i < to; ++i)
        scene.shapes[i]->paint(dc, scene.anchors);
}

void copyWithin(wxMemoryDC& dc, const wxBitmap& source, const wxRect& area, bool alpha) {
    dc.SetClippingRegion(area);
    dc.DrawBitmap(source, 0, 0, alpha);
    dc.DestroyClippingRegion();
}

// A picture of the scene's size, with the canvas's device pixels.
wxBitmap newPicture(const PictureCache::Scene& scene, bool alpha) {
    wxBitmap picture;
    picture.CreateWithDIPSize(scene.size, scene.scale, alpha ? 32 : wxBITMAP_SCREEN_DEPTH);
    return picture;
}

// The canvas's picture is made anew only when it no longer fits the scene.
void fitCanvas(wxBitmap& canvas, const PictureCache::Scene& scene) {
    if (canvas.IsOk() && canvas.GetScaleFactor() == scene.scale &&
        canvas.GetLogicalSize() == scene.size)
        return;
    // The old one goes first: a large canvas is not held twice.
    canvas = wxBitmap();
    canvas = newPicture(scene, false);
}

} // namespace

bool PictureCache::PictureKey::operator==(const PictureKey& o) const {
    return generation == o.generation && size == o.size && scale == o.scale &&
           anchors == o.anchors && count == o.count && last == o.last;
}

bool PictureCache::LayerKey::operator==(const LayerKey& o) const {
    return picture == o.picture && active == o.active && shape == o.shape;
}

PictureCache::PictureKey PictureCache::pictureKey(const Scene& scene) const {
    PictureKey key;
    key.generation = generation;
    key.size = scene.size;
    key.scale = scene.scale;
    key.anchors = scene.anchors;
    key.count = scene.count;
    key.last = scene.count > 0 ? scene.shapes[scene.count - 1] : nullptr;
    return key;
}

PictureCache::LayerKey PictureCache::layerKey(const Scene& scene, int active) const {
    LayerKey key;
    key.picture = pictureKey(scene);
    key.active = active;
    key.shape = scene.shapes[active];
    return key;
}

// The canvas holds the picture last painted here, of the scene as it is (the
// active shape aside, which may have moved since).
bool PictureCache::showsScene(const wxBitmap& canvas, const Scene& scene) const {
    return shown.valid && canvas.IsOk() && canvas.GetRefData() == shown.picture &&
           shown.key == pictureKey(scene);
}

void PictureCache::noteShown(const wxBitmap& canvas, const Scene& scene, int active) {
    shown.valid = true;
    shown.key = pictureKey(scene);
    shown.picture = canvas.GetRefData();
    shown.active = active;
    shown.activeBounds = active >= 0 ? scene.shapes[active]->paintedBounds() : wxRect();
    shown.activeMoved = false;
}

int PictureCache::picturesKept() const {
    return 1 + layers.below.IsOk() + layers.above.IsOk() + layers.scratch.IsOk();
}

void PictureCache::countPictures() {
    mostKept = std::max(mostKept, picturesKept());
}

void PictureCache::invalidate() {
    ++generation;
    shown.valid = false;
    dropLayers();
}

void PictureCache::dropLayers() {
    layers = Layers();
}

void PictureCache::activeShapeChanged(int active) {
    if (shown.valid && shown.active == active)
        shown.activeMoved = true;
    else
        shown.valid = false;
    // Layers around another shape may now hold this one where it was.
    if (layers.valid && layers.key.active != active)
        dropLayers();
}

void PictureCache::shapeAppended(const wxBitmap& canvas, const Scene& scene) {
    Scene before = scene;
    before.count = scene.count - 1;
    const bool continues = scene.count > 0 && showsScene(canvas, before) && !shown.activeMoved;
    invalidate();
    if (!continues)
        return;
    // The canvas shows the shapes under the new one: a copy of it is the
    // layer below, and the new shape is not painted anywhere yet.
    layers.below = newPicture(scene, false);
    {
        wxMemoryDC dc(layers.below);
        dc.DrawBitmap(canvas, 0, 0);
    }
    const int active = scene.count - 1;
    layers.key = layerKey(scene, active);
    layers.valid = true;
    countPictures();
    shown.valid = true;
    shown.key = pictureKey(scene);
    shown.active = active;
    shown.activeBounds = wxRect();
    shown.activeMoved = true;
}

wxRect PictureCache::update(wxBitmap& canvas, const Scene& scene, int active) {
    const bool current = showsScene(canvas, scene);
    if (current && !shown.activeMoved) {
        ++counted.unchanged;
        if (active < 0) {
            dropLayers();
            shown.active = -1;
        } else if (shown.active != active) {
            // A grab: the layers for the drag are built now, once.
            prepare(scene, active);
            shown.active = active;
            shown.activeBounds = scene.shapes[active]->paintedBounds();
        }
        return wxRect();
    }
    if (current && active >= 0 && shown.active == active)
        return moveActive(canvas, scene, active);
    render(canvas, scene);
    noteShown(canvas, scene, active);
    // Layers stay only while they still fit the scene and its active shape.
    if (!layers.valid || active < 0 || !(layers.key == layerKey(scene, active)))
        dropLayers();
    return wxRect(scene.size);
}

void PictureCache::render(wxBitmap& canvas, const Scene& scene) {
    ++counted.fullRenders;
    fitCanvas(canvas, scene);
    countPictures();
    wxMemoryDC dc(canvas);
    useCrispDrawing(dc);
    clearTo(dc, wxColour(255, 255, 255));
    paintRange(dc, scene, 0, scene.count);
}

// The active shape moved: only where it was and where it is now changes.
wxRect PictureCache::moveActive(wxBitmap& canvas, const Scene& scene, int active) {
    prepare(scene, active);
    ++counted.areaUpdates;
    const wxRect now = scene.shapes[active]->paintedBounds();
    const wxRect area = wxRect(shown.activeBounds).Union(now).Intersect(wxRect(scene.size));
    if (!area.IsEmpty()) {
        wxMemoryDC dc(canvas);
        useCrispDrawing(dc);
        copyWithin(dc, layers.below, area, false);
        // Every pixel the shape paints lies within `now`, inside the area.
        scene.shapes[active]->paint(dc, scene.anchors);
        if (layers.above.IsOk()) {
            copyWithin(dc, layers.above, area, true);
            const wxRect mixed = mixedWithin(area);
            if (!mixed.IsEmpty())
                paintExactly(dc, scene, active, mixed);
        }
    }
    noteShown(canvas, scene, active);
    return area;
}

void PictureCache::prepare(const Scene& scene, int active) {
    const LayerKey key = layerKey(scene, active);
    if (layers.valid && layers.key == key)
        return;
    ++counted.layerBuilds;
    dropLayers();
    Layers built;
    built.below = newPicture(scene, false);
    {
        wxMemoryDC dc(built.below);
        useCrispDrawing(dc);
        clearTo(dc, wxColour(255, 255, 255));
        paintRange(dc, scene, 0, active);
    }
    if (active + 1 < scene.count) {
        built.above = newPicture(scene, true);
        {
            wxMemoryDC dc(built.above);
            useCrispDrawing(dc);
            clearTo(dc, wxColour(0, 0, 0, 0));
            paintRange(dc, scene, active + 1, scene.count);
        }
        findMixedSquares(built, scene.scale);
        if (built.anyMixed) {
            built.aboveBounds.reserve(scene.count - active - 1);
            for (int i = active + 1; i < scene.count; ++i)
                built.aboveBounds.push_back(scene.shapes[i]->paintedBounds());
        }
    }
    built.key = key;
    built.valid = true;
    layers = std::move(built);
    countPictures();
}

namespace {

// Calls mark(x, y), in device pixels, for each pixel of a 32-bit bitmap that is neither fully
// opaque nor fully transparent.
template <typename Mark> void forEachHalfCoveredPixel(wxBitmap& bitmap, Mark mark) {
    const wxSize size = bitmap.GetSize();
#ifdef __WXGTK3__
    // The pixels as the memory context painted them, read where they are.
    cairo_t* cr = bitmap.CairoCreate();
    cairo_surface_t* surface = cr ? cairo_get_target(cr) : nullptr;
    if (surface && cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE &&
        cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32 &&
        cairo_image_surface_get_width(surface) == size.x &&
        cairo_image_surface_get_height(surface) == size.y) {
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < size.y; ++y) {
            const auto* row =
                reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
            for (int x = 0; x < size.x; ++x) {
                const std::uint8_t alpha = static_cast<std::uint8_t>(row[x] >> 24);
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

} // namespace

// Marks the squares of the layer above that hold a pixel neither fully
// opaque nor fully transparent (hatch patterns have such pixels). Everywhere
// else laying the layer over the canvas gives exactly what painting its
// shapes there gives.
void PictureCache::findMixedSquares(Layers& built, double scale) const {
    const wxSize size = built.above.GetLogicalSize();
    built.columns = (size.x + cell - 1) / cell;
    built.rows = (size.y + cell - 1) / cell;
    built.mixed.assign(static_cast<size_t>(built.columns) * built.rows, 0);
    forEachHalfCoveredPixel(built.above, [&](int x, int y) {
        const int column = std::min(static_cast<int>(x / scale) / cell, built.columns - 1);
        const int row = std::min(static_cast<int>(y / scale) / cell, built.rows - 1);
        built.mixed[static_cast<size_t>(row) * built.columns + column] = 1;
        built.anyMixed = true;
    });
}

// The smallest rectangle within `box` covering its mixed squares.
wxRect PictureCache::mixedWithin(const wxRect& box) const {
    if (!layers.anyMixed || box.IsEmpty())
        return wxRect();
    const int c0 = std::max(box.x / cell, 0);
    const int c1 = std::min(box.GetRight() / cell, layers.columns - 1);
    const int r0 = std::max(box.y / cell, 0);
    const int r1 = std::min(box.GetBottom() / cell, layers.rows - 1);
    wxRect found;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            if (layers.mixed[static_cast<size_t>(r) * layers.columns + c]) {
                const wxRect square(c * cell, r * cell, cell, cell);
                found = found.IsEmpty() ? square : found.Union(square);
            }
    return found.IsEmpty() ? found : found.Intersect(box);
}

// Paints `area` of the picture the slow, sure way: the layer below, the
// active shape, then every shape above that can reach the area, clipped.
void PictureCache::paintExactly(wxMemoryDC& dc, const Scene& scene, int active,
                                const wxRect& area) {
    ++counted.exactRedraws;
    if (!layers.scratch.IsOk()) {
        layers.scratch = newPicture(scene, false);
        countPictures();
    }
    // Not limited to the canvas: an edge of the clip on the canvas's own edge
    // would not be the same as no clip there.
    const wxRect wide = wxRect(area).Inflate(clipSlack);
    {
        wxMemoryDC scratch(layers.scratch);
        useCrispDrawing(scratch);
        scratch.SetClippingRegion(wide);
        scratch.DrawBitmap(layers.below, 0, 0);
        scene.shapes[active]->paint(scratch, scene.anchors);
        for (int i = active + 1; i < scene.count; ++i)
            if (layers.aboveBounds[i - active - 1].Intersects(wide))
                scene.shapes[i]->paint(scratch, scene.anchors);
    }
    copyWithin(dc, layers.scratch, area, false);
}
