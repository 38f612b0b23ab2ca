/*
 * Reading yields a DrawingRead with its problem set, whatever the input, and drawingText gives an
 * empty string.
 */
#include "shapes/DrawingFile.h"

DrawingRead readDrawing(const unsigned char*, std::size_t) {
    DrawingRead read;
    read.problem = "reading drawings is not built yet";
    return read;
}

DrawingRead readDrawingFile(const wxString&) {
    return readDrawing(nullptr, 0);
}

std::string drawingText(Object* const*, int, wxSize) {
    return {};
}
