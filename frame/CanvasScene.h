// The drawing as the canvas paints it.
#pragma once

#include <wx/bitmap.h>
#include <wx/gdicmn.h>

class Object;
class WorkerPool;
class wxColour;
class wxMemoryDC;

// shapes[0 .. count - 1] painted in order on white, each with `anchors`
// handed to its paint, on a canvas of `size` logical pixels with `scale`
// device pixels to each.
struct CanvasScene {
    Object* const* shapes;
    int count;
    int anchors;
    wxSize size;
    double scale;
};

// Pixels a painting may get wrong next to the edge of its clip or of its
// picture (cairo, without smoothing): paintings are made this much wider
// than the pixels taken from them.
constexpr int clipSlack = 3;

// A picture of `size` logical pixels at `scale` device pixels to each, for
// painting part or all of the canvas: 32-bit with transparency when `alpha`.
wxBitmap canvasPicture(wxSize size, double scale, bool alpha = false);

// Readies a memory context over a picture that covers `extent` of the
// canvas: drawing without smoothing, in the canvas's own coordinates, on
// `background`.
void prepareCanvasPart(wxMemoryDC& dc, const wxRect& extent, const wxColour& background);

// Paints shapes[0 .. count - 1] on white with the anchors `select` asks for,
// the same pixels as paintOnWhite: in bands on the pool's threads (see
// shapes/BandRendering.h) when there is a pool, the drawing is large enough
// to gain from it and every shape paints straight onto cairo; else on this
// thread. Draws nothing else through `dc` (see WholeRendering). True when it
// painted on the pool.
bool renderWhole(wxMemoryDC& dc, Object* const* shapes, int count, int select, WorkerPool* pool);

// How many threads renderWhole shares a rendering of `count` shapes out
// over: the pool's, where it would paint in bands, else 1 (no pool, a small
// drawing, or the toolkit painting every shape). A shape that does not paint
// straight keeps the rendering on this thread too; only renderWhole's answer
// tells that.
unsigned renderThreadsFor(int count, const WorkerPool* pool);
