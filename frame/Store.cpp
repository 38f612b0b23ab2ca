// The drawing store (shapes in painting order and the step-back stack), the
// Back/Undo/New commands and rendering of the drawing into the canvas.
#include "frame/OmbrelFrm.h"

#include <wx/dcmemory.h>
#include <wx/toolbar.h>

#include "frame/DrawingArea.h"
#include "platform/WorkerPool.h"

#ifdef __WXGTK3__
#include <gtk/gtk.h>
#endif

namespace {

void deleteShapes(Object* const* shapes, int count) {
    for (int i = 0; i < count; ++i)
        delete shapes[i];
}

} // namespace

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
    if (!renderWorkers)
        renderOnThreads(WorkerPool::cores() > 1 ? WorkerPool::cores() : 0);
}

void OmbrelFrm::releaseStore() {
    deleteShapes(arrObj.get(), itemsCount + 1);
    arrObj.reset();
    delBack();
    arrBack.reset();
    itemsCount = -1;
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

void OmbrelFrm::appendShape(Object* shape) {
    ++itemsCount;
    addObj(shape);
}

void OmbrelFrm::delBack() {
    deleteShapes(arrBack.get(), backCount);
    backCount = 0;
}

void OmbrelFrm::setEditButtons() {
    WxToolBar1->EnableTool(ID_TOOL_BACK_1036, itemsCount >= 0 && backCount <= backLimit - 1);
    WxToolBar1->EnableTool(ID_TOOL_UNDO_1038, backCount > 0);
    WxToolBar1->Realize();
}

// Back: the newest shape goes onto the step-back stack.
void OmbrelFrm::WxToolButton4Click1(wxCommandEvent&) {
    if (itemsCount < 0 || backCount > backLimit - 1)
        return;
    // A shape still being drawn ends here, so a later drag cannot stretch another one.
    endDrawing();
    const wxRect was = arrObj[itemsCount]->paintedBounds();
    arrBack[backCount] = arrObj[itemsCount];
    ++backCount;
    --itemsCount;
    pictures.shapeRemoved(scene(), was);
    paint(true);
    setEditButtons();
    keepChange();
}

// Undo, the forward step: the top of the stack returns to the end of the drawing.
void OmbrelFrm::WxToolButton3Click(wxCommandEvent&) {
    if (backCount <= 0)
        return;
    endDrawing();
    --backCount;
    appendShape(arrBack[backCount]);
    pictures.shapeAppended(scene());
    paint(true);
    setEditButtons();
    keepChange();
}

void OmbrelFrm::clearDrawing() {
    endDrawing();
    // An anchor being dragged lets go too, so no later motion acts on a
    // destroyed shape.
    pictures.dragEnded();
    deleteShapes(arrObj.get(), itemsCount + 1);
    delBack();
    itemsCount = -1;
    selObj = -1;
    lastSelObj = -1;
}

// New: an empty drawing and an empty stack.
void OmbrelFrm::WxToolButton1Click(wxCommandEvent&) {
    keepReplacedDrawing();
    clearDrawing();
    drawingFile.clear();
    pictures.everythingChanged(scene());
    paint(true);
    setEditButtons();
}

void OmbrelFrm::endDrawing() {
    if (nowDraw)
        pictures.dragEnded();
    nowDraw = false;
}

void OmbrelFrm::paint() {
    paint(false);
}

// Renders the drawing into the canvas: what changed since the last rendering,
// as the canvas was told, is painted again and shown; when nothing did,
// nothing is.
void OmbrelFrm::paint(bool repaint) {
    if (!nowDraw && !repaint)
        return;
    showChanges();
}

void OmbrelFrm::showChanges() {
    const std::vector<wxRect> areas = pictures.update(paintspace->picture(), scene());
    paintspace->showAreas(areas);
}

PictureCache::Scene OmbrelFrm::scene() const {
    return PictureCache::Scene{arrObj.get(), itemsCount + 1, select, GetClientSize(),
                               paintspace->GetContentScaleFactor()};
}

void OmbrelFrm::drawingChanged() {
    pictures.everythingChanged(scene());
}

void OmbrelFrm::changeShape(int n, const std::function<void(Object&)>& change) {
    Object& shape = *arrObj[n];
    const wxRect was = shape.paintedBounds();
    change(shape);
    pictures.shapeChanged(scene(), n, was);
    paint(true);
}

// The canvas follows the window's size at once: it paints only the new
// strips and the bands along the edges that moved.
void OmbrelFrm::canvasResized(wxSizeEvent& event) {
    event.Skip();
    if (pictures.resized(paintspace->picture(), scene()))
        showChanges();
}

void OmbrelFrm::scaleChanged() {
    pictures.everythingChanged(scene());
    showChanges();
}

// Moving to a display of another scale: the picture is drawn again for its pixels.
void OmbrelFrm::displayScaleChanged(wxDPIChangedEvent& event) {
    event.Skip();
    scaleChanged();
}

#ifdef __WXGTK3__
namespace {
void scaleFactorNotified(GtkWidget*, GParamSpec*, gpointer frame) {
    static_cast<OmbrelFrm*>(frame)->scaleChanged();
}
} // namespace
#endif

// The canvas tells the window when it takes a new size, and when GTK changes
// its scale: the toolkit sends no event of its own for that (a window moved
// to another monitor, the output's scale changed under Wayland); GTK tells
// it as the widget's "scale-factor" property.
void OmbrelFrm::watchCanvas() {
    paintspace->Bind(wxEVT_SIZE, &OmbrelFrm::canvasResized, this);
#ifdef __WXGTK3__
    scaleWatch = g_signal_connect(paintspace->GetHandle(), "notify::scale-factor",
                                  G_CALLBACK(scaleFactorNotified), this);
#endif
}

// The canvas is destroyed after the window's own part, and GTK may still
// lay it out or change its scale meanwhile: from here on it calls nothing of
// the window.
void OmbrelFrm::stopWatchingCanvas() {
    paintspace->Unbind(wxEVT_SIZE, &OmbrelFrm::canvasResized, this);
#ifdef __WXGTK3__
    if (scaleWatch)
        g_signal_handler_disconnect(paintspace->GetHandle(), scaleWatch);
    scaleWatch = 0;
#endif
}

void OmbrelFrm::renderDrawing(wxBitmap& picture, int anchors) const {
    wxMemoryDC dc(picture);
    paintOnWhite(dc, arrObj.get(), itemsCount + 1, anchors);
    dc.SelectObject(wxNullBitmap);
}

void OmbrelFrm::renderPicture(wxBitmap& picture, int anchors) const {
    wxMemoryDC dc(picture);
    renderWhole(dc, arrObj.get(), itemsCount + 1, anchors, renderWorkers.get());
    dc.SelectObject(wxNullBitmap);
}

void OmbrelFrm::renderOnThreads(unsigned threads) {
    renderWorkers.reset();
    if (threads > 0)
        renderWorkers = std::make_unique<WorkerPool>(threads);
    pictures.renderOn(renderWorkers.get());
}

unsigned OmbrelFrm::renderThreads() const {
    return renderWorkers ? renderWorkers->size() : 0;
}
