// The drawing store (shapes in painting order and the step-back stack), the
// Back/Undo/New commands and rendering of the drawing into the canvas.
#include "OmbrelFrm.h"

#include <wx/dcmemory.h>
#include <wx/toolbar.h>

#include "DrawingArea.h"

void OmbrelFrm::initStore() {
    nowDraw = false;
    arrBack.reset(new Object*[backLimit]());
    arrSize = 0;
    arrObj.reset(new Object*[arrSize]());
    itemsCount = -1;
    backCount = 0;
    select = -1;
    selObj = -1;
    lastSelObj = -1;
}

void OmbrelFrm::releaseStore() {
    for (int i = 0; i <= itemsCount; ++i)
        delete arrObj[i];
    arrObj.reset();
    for (int g = 0; g < backCount; ++g)
        delete arrBack[g];
    arrBack.reset();
    itemsCount = -1;
    backCount = 0;
    arrSize = 0;
}

void OmbrelFrm::addObj(Object* res) {
    const int n = itemsCount;
    if (n + 1 >= arrSize) {
        arrSize = 2 * (n + 1);
        std::unique_ptr<Object*[]> grown(new Object*[arrSize]());
        std::copy(arrObj.get(), arrObj.get() + n, grown.get());
        arrObj = std::move(grown);
    }
    arrObj[n] = res;
}

void OmbrelFrm::delBack() {
    for (int g = 0; g < backCount; ++g)
        delete arrBack[g];
    backCount = 0;
}

void OmbrelFrm::setEditButtons() {
    WxToolBar1->EnableTool(1036, itemsCount >= 0 && backCount <= backLimit - 1);
    WxToolBar1->EnableTool(1038, backCount > 0);
    WxToolBar1->Realize();
}

// Back: the newest shape goes onto the step-back stack.
void OmbrelFrm::WxToolButton4Click1(wxCommandEvent&) {
    if (itemsCount < 0 || backCount > backLimit - 1)
        return;
    // A shape still being drawn ends here, so a later drag cannot stretch another one.
    nowDraw = false;
    arrBack[backCount] = arrObj[itemsCount];
    ++backCount;
    --itemsCount;
    paint(true);
    setEditButtons();
}

// Undo, the forward step: the top of the stack returns to the end of the drawing.
void OmbrelFrm::WxToolButton3Click(wxCommandEvent&) {
    if (backCount <= 0)
        return;
    nowDraw = false;
    ++itemsCount;
    --backCount;
    addObj(arrBack[backCount]);
    paint(true);
    setEditButtons();
}

// New: an empty drawing and an empty stack.
void OmbrelFrm::WxToolButton1Click(wxCommandEvent&) {
    for (int i = 0; i <= itemsCount; ++i)
        delete arrObj[i];
    delBack();
    itemsCount = -1;
    selObj = -1;
    lastSelObj = -1;
    nowDraw = false;
    paint(true);
    setEditButtons();
}

void OmbrelFrm::paint() {
    paint(false);
}

// Renders the drawing into the canvas. Only the mouse says what it changed
// (mouseChange); after any other change every kept picture is dropped and the
// whole drawing is rendered. While a shape is being stretched or dragged, only
// the area it covered and covers is painted again and shown; when nothing
// drawn changed, nothing is painted or shown.
void OmbrelFrm::paint(bool repaint) {
    const MouseChange change = mouseChange;
    mouseChange = MouseChange::Anything;
    PictureCache& cache = pictures;
    const int active = activeShape();
    if (change == MouseChange::Anything)
        cache.invalidate();
    else if (change == MouseChange::ActiveShape)
        cache.activeShapeChanged(active);

    if (!nowDraw && !repaint)
        return;
    const wxSize size = GetClientSize();
    // A window shrunk to nothing has no canvas to draw.
    if (size.x <= 0 || size.y <= 0)
        return;
    const wxRect changed = cache.update(paintspace->picture(), scene(size), active);
    if (!changed.IsEmpty())
        paintspace->showArea(changed);
}

PictureCache::Scene OmbrelFrm::scene(wxSize size) const {
    return PictureCache::Scene{arrObj.get(), itemsCount + 1, select, size,
                               paintspace->GetContentScaleFactor()};
}

// Moving to a display of another scale: the picture is drawn again for its pixels.
void OmbrelFrm::displayScaleChanged(wxDPIChangedEvent& event) {
    event.Skip();
    paint(true);
}

int OmbrelFrm::activeShape() const {
    if (tool == selector)
        return selObj >= 0 && selObj <= itemsCount ? selObj : -1;
    return nowDraw && itemsCount >= 0 ? itemsCount : -1;
}

void OmbrelFrm::shapeAdded() {
    pictures.shapeAppended(paintspace->picture(), scene(GetClientSize()));
}

void OmbrelFrm::gestureEnded() {
    pictures.dropLayers();
}

void OmbrelFrm::renderDrawing(wxBitmap& picture, int anchors) const {
    wxMemoryDC dc(picture);
    useCrispDrawing(dc);
    dc.SetBackground(wxBrush(wxColour(255, 255, 255), wxBRUSHSTYLE_SOLID));
    dc.Clear();
    for (int i = 0; i <= itemsCount; ++i)
        arrObj[i]->paint(dc, anchors);
    dc.SelectObject(wxNullBitmap);
}
