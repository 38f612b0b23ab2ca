/*
 * Makes and readies pictures for parts of the canvas, and paints a whole drawing either in bands
 * on a worker pool or on the calling thread. renderWhole tries the bands first and falls back to
 * paintOnWhite when a condition fails. renderThreadsFor shares its test of count and pool, but
 * does not look at the shapes.
 */
#include "frame/CanvasScene.h"

#include <algorithm>
#include <vector>
#include <wx/dcmemory.h>

#include "platform/WorkerPool.h"
#include "shapes/BandRendering.h"
#include "shapes/DirectPainting.h"
#include "shapes/Objects.h"

namespace {

// Below this many shapes the threads cost more than they save.
constexpr int fewestShapesForBands = 100;

// Each false return comes before a band is painted, so the caller can still paint everything
// through the same context.
bool renderedInBands(wxMemoryDC& dc, Object* const* shapes, int count, int select,
                     WorkerPool& pool) {
    useCrispDrawing(dc);
    const std::optional<StraightCanvas> canvas = StraightCanvas::of(dc);
    if (!canvas)
        return false;
    std::vector<StraightShape> plain;
    plain.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        plain.push_back(shapes[i]->straight());
    PictureRows rows;
    if (!allPaintStraight(plain, select) || !PictureRows::of(canvas->cr, *canvas, rows))
        return false;
    renderInBands([&pool](int n, const std::function<void(int)>& task) { pool.run(n, task); }, rows,
                  plain, select, bandsFor(rows.height, pool.size()));
    // Tells cairo that the surface's pixels were changed other than through its own calls, so that
    // it does not rely on what it knew of them.
    cairo_surface_mark_dirty(cairo_get_target(canvas->cr));
    return true;
}

// Whether a rendering of `count` shapes goes to the pool, as far as their
// number tells (each shape must also paint straight).
bool mayRenderInBands(int count, const WorkerPool* pool) {
    return pool && count >= fewestShapesForBands && DirectPainting::available;
}

} // namespace

wxBitmap canvasPicture(wxSize size, double scale, bool alpha) {
    wxBitmap picture;
    picture.CreateWithDIPSize(size, scale, alpha ? 32 : wxBITMAP_SCREEN_DEPTH);
    return picture;
}

void prepareCanvasPart(wxMemoryDC& dc, const wxRect& extent, const wxColour& background) {
    useCrispDrawing(dc);
    // Canvas point (extent.x, extent.y) now falls on the picture's corner, so shapes paint with
    // their canvas coordinates unchanged.
    dc.SetLogicalOrigin(extent.x, extent.y);
    dc.SetBackground(wxBrush(background, wxBRUSHSTYLE_SOLID));
    dc.Clear();
}

unsigned renderThreadsFor(int count, const WorkerPool* pool) {
    // A pool of size 0 still counts as one thread.
    return mayRenderInBands(count, pool) ? std::max(1u, pool->size()) : 1;
}

bool renderWhole(wxMemoryDC& dc, Object* const* shapes, int count, int select, WorkerPool* pool) {
    if (mayRenderInBands(count, pool) && renderedInBands(dc, shapes, count, select, *pool))
        return true;
    const WholeRendering whole(dc);
    paintOnWhite(dc, shapes, count, select);
    return false;
}
