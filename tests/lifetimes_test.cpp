// What outlives what: the canvas calls nothing of a window on its way out,
// closing the window in the middle of a drag and a resize leaves nothing
// behind, and New ends whatever drag was going on.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/weakref.h>

#include "frame/DrawingArea.h"
#include "tests/support/FrameDriver.h"

namespace {

// Two rectangles; the second one's middle anchor is at (200, 150).
void drawTwoRectangles(FrameDriver& ui) {
    ui.command(ID_MNU_RECTANGLE_1017);
    ui.drag({{40, 40}, {40, 40}, {120, 100}});
    ui.drag({{160, 120}, {160, 120}, {240, 180}});
}

// Presses on the second rectangle's middle anchor in edit mode and drags it
// a little, without letting go.
void startEditDrag(FrameDriver& ui) {
    ui.toggleEditMode();
    ui.move(200, 150, Button::Left);
    ui.move(230, 170, Button::Left);
    ui.move(260, 190, Button::Left);
}

// Whether GTK still holds a handler on `widget` that calls back into `window`.
bool callsBackInto(GtkWidget* widget, const OmbrelFrm* window) {
    return g_signal_handler_find(widget, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                 const_cast<OmbrelFrm*>(window)) != 0;
}

// The canvas goes after the window's own part. As it goes, GTK may still lay
// it out or change its scale: that must reach nothing of the window (the
// sanitizer build checks that nothing is used after it went).
TEST(Lifetimes, TheCanvasCallsNothingOfTheWindowOnceItsOwnPartIsGone) {
    FrameDriver ui;
    drawTwoRectangles(ui);
    DrawingArea* canvas = ui->paintspace;
    auto* widget = static_cast<GtkWidget*>(canvas->GetHandle());
    const OmbrelFrm* window = &ui.frame();
    ASSERT_TRUE(callsBackInto(widget, window)) << "the scale factor is watched";
    bool going = false, stillCallsBack = false;
    canvas->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
        event.Skip();
        if (event.GetEventObject() != canvas)
            return;
        going = true;
        stillCallsBack = callsBackInto(widget, window);
        wxSizeEvent resized(wxSize(500, 400), canvas->GetId());
        resized.SetEventObject(canvas);
        canvas->GetEventHandler()->ProcessEvent(resized);
        g_object_notify(G_OBJECT(widget), "scale-factor");
    });
    ui.close();
    EXPECT_TRUE(going);
    EXPECT_FALSE(stillCallsBack);
}

// Closed in the middle of an edit drag, with a new size still on its way:
// the window goes, with its layers and store, and nothing is left calling
// into it (the sanitizer build checks that nothing is used after it went).
TEST(Lifetimes, ClosingInTheMiddleOfAnEditDragAndAResize) {
    for (const bool growing : {true, false}) {
        SCOPED_TRACE(growing ? "growing" : "shrinking");
        FrameDriver ui;
        drawTwoRectangles(ui);
        startEditDrag(ui);
        ASSERT_EQ(ui->pictureCache().draggedShape(), 1);
        ASSERT_GT(ui->pictureCache().counters().layerUpdates, 0) << "the layers were in use";
        wxWeakRef<OmbrelFrm> window(&ui.frame());
        const wxSize size = ui->GetClientSize();
        ui->SetClientSize(growing ? size + wxSize(137, 91) : size - wxSize(211, 157));
        ui.move(280, 200, Button::Left);
        ui.close();
        EXPECT_EQ(window.get(), nullptr);
    }
}

// New empties the drawing: a shape being drawn or dragged by an anchor is
// gone, and so are the layers kept around it.
TEST(Lifetimes, NewEndsTheDragGoingOn) {
    struct Case {
        const char* name;
        void (*start)(FrameDriver&);
        int dragged;
    };
    const Case cases[] = {
        {"drawing a shape",
         [](FrameDriver& ui) {
             ui.command(ID_MNU_ELLIPSA_1072);
             ui.move(300, 200, Button::Left);
             ui.move(340, 260, Button::Left);
         },
         2},
        {"dragging an anchor", startEditDrag, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameDriver ui;
        drawTwoRectangles(ui);
        c.start(ui);
        ASSERT_EQ(ui->pictureCache().draggedShape(), c.dragged);
        ui.command(ID_MNU_NEW_1006);
        EXPECT_EQ(ui->pictureCache().draggedShape(), -1);
        EXPECT_EQ(OmbrelFrm::itemsCount, -1);
        // The pointer goes on with its button held over empty canvas.
        ui.move(200, 150, Button::Left);
        ui.move(180, 140);
        EXPECT_TRUE(samePixels(ui.shown(), ui.freshRender()));
    }
}

} // namespace
