// Choosing a drawing tool, and the edit-mode toggle.
#include "frame/OmbrelFrm.h"

#include <wx/statusbr.h>
#include <wx/tglbtn.h>

#include "platform/Translation.h"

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
    SB->SetStatusText(wxString::Format(_("Selected tool: %s"), name), 0);
}

void OmbrelFrm::WxToolButton5Click(wxCommandEvent&) {
    chooseShapeTool(line, _("Line"));
}

void OmbrelFrm::WxToolButton6Click(wxCommandEvent&) {
    chooseShapeTool(rectangle, _("Rectangle"));
}

void OmbrelFrm::WxToolButton7Click(wxCommandEvent&) {
    chooseShapeTool(circle, _("Circle"));
}

void OmbrelFrm::WxToolButton8Click(wxCommandEvent&) {
    chooseShapeTool(polygon, _("Polygon"));
}

void OmbrelFrm::RoundBtnClick(wxCommandEvent&) {
    chooseShapeTool(rrect, _("Round Rectangle"));
}

void OmbrelFrm::DotMenu(wxCommandEvent&) {
    chooseShapeTool(ellipse, _("Ellipse"));
}

void OmbrelFrm::WxToggleButton1Click(wxCommandEvent&) {
    tool = selector;
    select = -select;
    pictures.anchorsToggled(scene());
    paint(true);
}
