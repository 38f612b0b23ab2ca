// Opening drawings: the open dialog's list of files, and how far the window
// grows for the canvas of an opened drawing.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

// The open dialog's list: the pictures Ombrel saves with the drawing inside
// first, then each of them alone, then any file; in the user's language.
wxString drawingWildcard();

// The client size that shows a canvas of `canvas` whole, or as much of it as
// `room` (the largest client size the screen has room for) allows; never
// smaller than `client`, the size it has now.
wxSize grownClientSize(wxSize client, wxSize canvas, wxSize room);
