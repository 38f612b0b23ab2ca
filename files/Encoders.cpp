/*
 * Turns a picture source into the bytes of a BMP, PNG or SVG file. The two pixel formats share one
 * rendering step, while SVG has each shape write itself into the document. PNG and SVG also embed
 * the shapes' text, which is what lets the drawing be read back.
 */
#include "files/Encoders.h"

#include <string>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include "files/DrawingFile.h"
#include "files/Saving.h"
#include "shapes/Objects.h"
#include "shapes/Svg.h"

namespace {

// The canvas's pixels, as the canvas paints them, without anchors.
wxBitmap rendered(const PictureSource& source) {
    wxBitmap picture(source.canvas);
    if (source.render) {
        source.render(picture);
        return picture;
    }
    wxMemoryDC dc(picture);
    paintOnWhite(dc, source.shapes, source.count, 0);
    // The bitmap must leave the device context before it is returned, as wxWidgets expects a
    // bitmap to be selected nowhere when others use it.
    dc.SelectObject(wxNullBitmap);
    return picture;
}

std::string textOf(const PictureSource& source) {
    return drawingText(source.shapes, source.count, source.canvas);
}

} // namespace

bool bmpFile(const PictureSource& source, std::vector<unsigned char>& bytes) {
    return encodeBmp(rendered(source), bytes);
}

bool pngFile(const PictureSource& source, std::vector<unsigned char>& bytes) {
    return encodePng(rendered(source), textOf(source), bytes, source.workers);
}

bool svgFile(const PictureSource& source, std::vector<unsigned char>& bytes) {
    SvgDrawing svg(source.canvas.x, source.canvas.y);
    for (int i = 0; i < source.count; ++i)
        source.shapes[i]->writeSvg(svg);
    svg.setDrawingText(textOf(source));
    const std::string document = svg.document();
    bytes.assign(document.begin(), document.end());
    return true;
}
