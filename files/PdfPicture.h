// The drawing as vectors on any cairo context: a PDF document here, and
// whatever else draws with cairo (a printer's page).
#pragma once

#include <cairo.h>
#include <vector>

#include "files/Formats.h"

// Paints the drawing onto `cr` as vectors: the canvas's rectangle in white,
// then every shape in painting order, clipped to the canvas, each with the
// geometry, dashes, hatches and colours the canvas gives it. One unit of
// `cr`'s user space is one pixel of the canvas, whose top left corner is at
// its origin: the caller scales and moves `cr` to place the drawing. The
// shapes are painted by their own paint(), as on a canvas of scale 1, so
// the pixel rules (an odd pen on the middle of its pixels) are the canvas's
// at any scale.
void paintDrawingAsVectors(cairo_t* cr, const PictureSource& source);

// Points in a pixel of the canvas: a pixel is 1/96 inch, a point 1/72.
inline constexpr double pointsPerPixel = 72.0 / 96.0;
