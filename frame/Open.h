// Opening drawings: how far the window grows for the canvas of an opened
// drawing (the open dialog's filters: drawingWildcard in files/Formats.h).
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include "files/Formats.h"

// The client size that shows a canvas of `canvas` whole, or as much of it as
// `room` (the largest client size the screen has room for) allows; never
// smaller than `client`, the size it has now.
wxSize grownClientSize(wxSize client, wxSize canvas, wxSize room);
