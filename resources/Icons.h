#pragma once

#include <wx/bitmap.h>
#include <wx/bmpbndl.h>

enum class Icon {
    NewDocument,
    OpenFolder,
    Save,
    Close,
    Back,
    Forward,
    Line,
    Rectangle,
    RoundRectangle,
    Circle,
    Polyline,
    Brush,
    Ellipse,
    Palette,
    Copy,
    Print // the last: the number of pictures follows from it
};

// Picture at its natural size (22x22; Palette 32x32), crisp at any scale factor.
wxBitmapBundle iconBundle(Icon icon);

// Size of the picture at scale 1.
wxSize iconSize(Icon icon);

// SVG source text of the picture (for installing as files / tests).
const char* iconSvg(Icon icon);
