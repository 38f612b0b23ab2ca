#include "PictureCache.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <wx/dcmemory.h>
#include <wx/rawbmp.h>
#ifdef __WXGTK3__
#include <cairo.h>
#endif

#include "../shapes/Objects.h"

namespace {

// Far beyond any canvas, yet safe from overflow in rectangle arithmetic.
const wxRect wholePlane(INT_MIN / 4, INT_MIN / 4, INT_MAX / 2, INT_MAX / 2);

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

struct Extent {
    long long left = LLONG_MAX, top = LLONG_MAX, right = LLONG_MIN, bottom = LLONG_MIN;
    void add(long long x, long long y) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

int clampToInt(long long v) {
    return static_cast<int>(std::clamp<long long>(v, INT_MIN / 4, INT_MAX / 4));
}

} // namespace

wxRect paintedBounds(const Object& shape) {
    const bool known = dynamic_cast<const Line*>(&shape) || dynamic_cast<const Rect*>(&shape) ||
                       dynamic_cast<const RRect*>(&shape) || dynamic_cast<const Ellip*>(&shape) ||
                       dynamic_cast<const Circle*>(&shape) || dynamic_cast<const Poly*>(&shape);
    if (!known)
        return wholePlane;
    Extent e;
    // The anchors sit on the two points and between them.
    e.add(shape.startPoint.x, shape.startPoint.y);
    e.add(shape.nextPoint.x, shape.nextPoint.y);
    if (dynamic_cast<const Circle*>(&shape)) {
        // The radius as the circle computes it when painted.
        const long long dx =
            std::llabs(static_cast<long long>(shape.startPoint.x) - shape.nextPoint.x);
        const long long dy =
            std::llabs(static_cast<long long>(shape.startPoint.y) - shape.nextPoint.y);
        const long long radius =
            static_cast<long long>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
        e.add(shape.startPoint.x - radius - 1, shape.startPoint.y - radius - 1);
        e.add(shape.startPoint.x + radius + 1, shape.startPoint.y + radius + 1);
    } else if (const auto* poly = dynamic_cast<const Poly*>(&shape)) {
        // An empty polyline still paints its first segment to its first slot.
        const int points = std::max(poly->count(), 1);
        for (int i = 0; i < points; ++i)
            e.add(poly->at(i).x, poly->at(i).y);
    }
    // Half the pen and its round caps, the 5 x 5 anchors, and rounding.
    long long margin = std::max(shape.width, 1) + 6;
    if (dynamic_cast<const RRect*>(&shape)) {
        // Corners rounder than the box is wide swing out of the box, up to
        // about the radius (a negative radius is a fraction of the shorter side).
        const long long w =
            std::llabs(static_cast<long long>(shape.startPoint.x) - shape.nextPoint.x);
        const long long h =
            std::llabs(static_cast<long long>(shape.startPoint.y) - shape.nextPoint.y);
        const double radius =
            shape.r >= 0 ? shape.r : -static_cast<double>(shape.r) * std::min(w, h);
        margin += 2 * static_cast<long long>(std::ceil(std::min(radius, 1e9)));
    }
    const int left = clampToInt(e.left - margin);
    const int top = clampToInt(e.top - margin);
    const int right = clampToInt(e.right + margin);
    const int bottom = clampToInt(e.bottom + margin);
    return wxRect(wxPoint(left, top), wxPoint(right, bottom));
}

bool PictureCache::PictureKey::operator==(const PictureKey& o) const {
    return generation == o.generation && size == o.size && anchors == o.anchors &&
           count == o.count && last == o.last;
}

bool PictureCache::LayerKey::operator==(const LayerKey& o) const {
    return picture == o.picture && active == o.active && shape == o.shape;
}

PictureCache::PictureKey PictureCache::pictureKey(const Scene& scene) const {
    PictureKey key;
    key.generation = generation;
    key.size = scene.size;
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

wxBitmap PictureCache::take(wxSize size, bool alpha) {
    for (auto it = spares.begin(); it != spares.end(); ++it)
        if (it->alpha == alpha && it->bitmap.GetSize() == size) {
            wxBitmap found = it->bitmap;
            spares.erase(it);
            return found;
        }
    return alpha ? wxBitmap(size, 32) : wxBitmap(size);
}

// Keeps the bitmaps that nothing else holds (the canvas may still show one).
void PictureCache::recycle(std::initializer_list<wxBitmap*> bitmaps) {
    std::vector<Spare> released;
    for (wxBitmap* b : bitmaps) {
        if (!b->IsOk())
            continue;
        const bool known = std::any_of(released.begin(), released.end(),
                                       [&](const Spare& r) { return r.bitmap.IsSameAs(*b); });
        if (!known)
            released.push_back(Spare{b->GetDepth() == 32, *b});
        *b = wxBitmap();
    }
    for (Spare& r : released)
        if (r.bitmap.GetRefData()->GetRefCount() == 1)
            spares.push_back(r);
    // Only a few, and none of a size the canvas no longer has.
    const wxSize latest = spares.empty() ? wxSize() : spares.back().bitmap.GetSize();
    spares.erase(std::remove_if(spares.begin(), spares.end(),
                                [&](const Spare& r) { return r.bitmap.GetSize() != latest; }),
                 spares.end());
    if (spares.size() > 4)
        spares.erase(spares.begin(), spares.end() - 4);
}

void PictureCache::recycleLayers() {
    recycle({&layers.below, &layers.above, &layers.rest, &layers.scratch});
    layers.valid = false;
}

void PictureCache::invalidate() {
    ++generation;
    lastValid = false;
    layers.valid = false;
}

void PictureCache::activeShapeChanged(int active) {
    lastValid = false;
    // Layers around another shape may now hold this one where it was.
    if (layers.key.active != active)
        layers.valid = false;
}

void PictureCache::shapeAppended(const Scene& scene) {
    Scene before = scene;
    before.count = scene.count - 1;
    const bool continues = scene.count > 0 && lastValid && lastKey == pictureKey(before) &&
                           buffers[shownBuffer].IsOk();
    invalidate();
    if (!continues)
        return;
    // The picture stays on the canvas; it is never painted into again, so
    // its buffer is handed over and replaced.
    recycleLayers();
    Layers adopted;
    adopted.below = buffers[shownBuffer];
    adopted.rest = adopted.below;
    buffers[shownBuffer] = take(scene.size, false);
    adopted.key = layerKey(scene, scene.count - 1);
    adopted.valid = true;
    layers = std::move(adopted);
}

const wxBitmap* PictureCache::showAgain(const Scene& scene) {
    if (!lastValid || !(lastKey == pictureKey(scene)) || !buffers[shownBuffer].IsOk())
        return nullptr;
    ++counted.shownAgain;
    const wxBitmap& last = buffers[shownBuffer];
    wxBitmap& copy = freeBuffer(scene.size);
    {
        wxMemoryDC dc(copy);
        dc.DrawBitmap(last, 0, 0);
    }
    return &handOut(copy, scene);
}

// The buffer the canvas does not hold: painting into it never forces a copy
// and never changes what the canvas shows.
wxBitmap& PictureCache::freeBuffer(wxSize size) {
    wxBitmap& buffer = buffers[1 - shownBuffer];
    if (!buffer.IsOk() || buffer.GetSize() != size) {
        recycle({&buffer});
        buffer = take(size, false);
    }
    return buffer;
}

const wxBitmap& PictureCache::handOut(const wxBitmap& picture, const Scene& scene) {
    shownBuffer = &picture == &buffers[0] ? 0 : 1;
    lastKey = pictureKey(scene);
    lastValid = true;
    return picture;
}

const wxBitmap& PictureCache::render(const Scene& scene) {
    ++counted.fullRenders;
    wxBitmap& picture = freeBuffer(scene.size);
    {
        wxMemoryDC dc(picture);
        useCrispDrawing(dc);
        clearTo(dc, wxColour(255, 255, 255));
        paintRange(dc, scene, 0, scene.count);
    }
    return handOut(picture, scene);
}

void PictureCache::prepare(const Scene& scene, int active) {
    const LayerKey key = layerKey(scene, active);
    if (layers.valid && layers.key == key)
        return;
    ++counted.layerBuilds;
    recycleLayers();
    Layers built;
    built.below = take(scene.size, false);
    {
        wxMemoryDC dc(built.below);
        useCrispDrawing(dc);
        clearTo(dc, wxColour(255, 255, 255));
        paintRange(dc, scene, 0, active);
    }
    built.hasAbove = active + 1 < scene.count;
    if (!built.hasAbove) {
        built.rest = built.below;
    } else {
        built.above = take(scene.size, true);
        {
            wxMemoryDC dc(built.above);
            useCrispDrawing(dc);
            clearTo(dc, wxColour(0, 0, 0, 0));
            paintRange(dc, scene, active + 1, scene.count);
        }
        findMixedSquares(built);
        built.rest = take(scene.size, false);
        wxMemoryDC dc(built.rest);
        useCrispDrawing(dc);
        dc.DrawBitmap(built.below, 0, 0);
        if (built.anyMixed) {
            // Half-covered pixels (hatch patterns) blend differently when laid
            // over the canvas afterwards, so these shapes are painted in place.
            paintRange(dc, scene, active + 1, scene.count);
            built.aboveBounds.reserve(scene.count - active - 1);
            for (int i = active + 1; i < scene.count; ++i)
                built.aboveBounds.push_back(paintedBounds(*scene.shapes[i]));
        } else {
            dc.DrawBitmap(built.above, 0, 0, true);
        }
    }
    built.key = key;
    built.valid = true;
    layers = std::move(built);
}

namespace {

// Calls mark(x, y) for each pixel of a 32-bit bitmap that is neither fully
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
void PictureCache::findMixedSquares(Layers& built) const {
    const wxSize size = built.above.GetSize();
    built.columns = (size.x + cell - 1) / cell;
    built.rows = (size.y + cell - 1) / cell;
    built.mixed.assign(static_cast<size_t>(built.columns) * built.rows, 0);
    forEachHalfCoveredPixel(built.above, [&](int x, int y) {
        built.mixed[static_cast<size_t>(y / cell) * built.columns + x / cell] = 1;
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
    if (!layers.scratch.IsOk())
        layers.scratch = take(scene.size, false);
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

const wxBitmap& PictureCache::compose(const Scene& scene, int active) {
    prepare(scene, active);
    ++counted.composed;
    wxBitmap& picture = freeBuffer(scene.size);
    {
        wxMemoryDC dc(picture);
        useCrispDrawing(dc);
        dc.DrawBitmap(layers.rest, 0, 0);
        Object* shape = scene.shapes[active];
        if (!layers.hasAbove) {
            shape->paint(dc, scene.anchors);
        } else {
            // Outside the shape's reach the picture is the rest as it is.
            const wxRect box = paintedBounds(*shape).Intersect(wxRect(scene.size));
            if (!box.IsEmpty()) {
                copyWithin(dc, layers.below, box, false);
                shape->paint(dc, scene.anchors);
                copyWithin(dc, layers.above, box, true);
                const wxRect mixed = mixedWithin(box);
                if (!mixed.IsEmpty())
                    paintExactly(dc, scene, active, mixed);
            }
        }
    }
    return handOut(picture, scene);
}
