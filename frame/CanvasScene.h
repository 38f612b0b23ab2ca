// The drawing as the canvas paints it.
#pragma once

#include <wx/gdicmn.h>

class Object;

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
