// Choosing a drawing tool, and the edit-mode toggle.
#include "frame/OmbrelFrm.h"

#include <wx/statusbr.h>
#include <wx/tglbtn.h>

void OmbrelFrm::chooseShapeTool(toolList chosen, const wxString& name) {
    // SetValue raises no toggle event, so the edit-mode handler does not run.
    WxToggleButton1->SetValue(false);
    // Hidden anchors leave the screen at the next rendering.
    const bool anchorsShown = select == 1;
    select = -1;
    if (anchorsShown)
        pictures.anchorsToggled(scene());
    tool = chosen;
    endDrawing();
    SB->SetStatusText("Selected tool: " + name, 0);
}

void OmbrelFrm::WxToolButton5Click(wxCommandEvent&) {
    chooseShapeTool(line, "Line");
}

void OmbrelFrm::WxToolButton6Click(wxCommandEvent&) {
    chooseShapeTool(rectangle, "Rectangle");
}

void OmbrelFrm::WxToolButton7Click(wxCommandEvent&) {
    chooseShapeTool(circle, "Circle");
}

void OmbrelFrm::WxToolButton8Click(wxCommandEvent&) {
    chooseShapeTool(polygon, "Polygon");
}

void OmbrelFrm::RoundBtnClick(wxCommandEvent&) {
    chooseShapeTool(rrect, "Round Rectangle");
}

void OmbrelFrm::DotMenu(wxCommandEvent&) {
    chooseShapeTool(ellipse, "Ellipse");
}

void OmbrelFrm::WxToggleButton1Click(wxCommandEvent&) {
    tool = selector;
    select = -select;
    pictures.anchorsToggled(scene());
    paint(true);
}
