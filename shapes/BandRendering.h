// A full rendering shared out over a worker pool: the picture is cut into
// bands of rows, and each band is painted on a thread of its own, through a
// cairo surface and context of its own over the band's rows of the picture,
// from every shape that reaches it, straight onto cairo (see StraightShape).
// Nothing is shared while the bands are painted but the shapes, only read,
// and the picture's memory, each band writing its own rows.
//
// A band's surface ends where the band does, and cairo cuts a shape there
// without changing a pixel on either side (unlike a clip, whose edge pixels
// may come out otherwise): a hatch's pattern is laid from the canvas's
// origin whatever the band. So every pixel is the one a painting on one
// thread gives; tests/threads/band_threads_test.cpp checks it.
#pragma once

#include <cairo.h>
#include <functional>
#include <vector>

#include "shapes/StraightShape.h"

// Runs task(0) .. task(count - 1), each once, in any order and perhaps at
// once, and returns when all are done (a worker pool's run).
using TaskRunner = std::function<void(int count, const std::function<void(int)>& task)>;

// A picture's pixels, as an image surface holds them, and how the context
// that paints the whole picture on one thread is set.
struct PictureRows {
    unsigned char* data = nullptr;
    cairo_format_t format = CAIRO_FORMAT_RGB24;
    int width = 0, height = 0, stride = 0;
    double deviceScaleX = 1, deviceScaleY = 1, deviceOffsetX = 0, deviceOffsetY = 0;
    cairo_matrix_t matrix{1, 0, 0, 1, 0, 0}; // user space to device: scaled and moved only
    cairo_antialias_t antialias = CAIRO_ANTIALIAS_NONE;
    cairo_operator_t op = CAIRO_OPERATOR_OVER;
    double tolerance = 0.1;
    double contentScale = 1;
    bool offsetEnabled = true;

    // The rows and settings of `surface` as painted through `cr`; false when
    // the bands cannot paint it (not an image in memory, a clip, a turned or
    // slanted user space).
    static bool of(cairo_t* cr, const StraightCanvas& canvas, PictureRows& rows);
};

// Whether every shape, with the anchors `select` asks for, paints straight.
bool allPaintStraight(const std::vector<StraightShape>& shapes, int select);

// Paints the picture white and the shapes over it in order, with the anchors
// `select` asks for, in `bands` bands run by `run` (on this thread, one after
// another, without it). Every shape must paint straight.
void renderInBands(const TaskRunner& run, const PictureRows& picture,
                   const std::vector<StraightShape>& shapes, int select, int bands);

// How many bands to cut a picture of `rows` rows into for `threads` threads.
int bandsFor(int rows, unsigned threads);
