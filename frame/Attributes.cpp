// Colours, pen width, corner radius and the pen and fill styles, for the
// selected shape and for the shapes drawn next.
#include "frame/OmbrelFrm.h"

#include <wx/colordlg.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

// Null means that no shape is selected; the commands below then leave the drawing alone.
Object* OmbrelFrm::selectedShape() const {
    if (lastSelObj < 0 || lastSelObj > itemsCount)
        return nullptr;
    return arrObj[lastSelObj];
}

// Shared by both colour commands, which differ in dialog, swatch and setter. Cancelling the dialog
// changes nothing.
void OmbrelFrm::pickColour(wxColourDialog* dialog, wxTextCtrl* swatch,
                           void (Object::*apply)(wxColour)) {
    if (dialog->ShowModal() != wxID_OK)
        return;
    const wxColour colour = dialog->GetColourData().GetColour();
    // The swatch is coloured before the selection is tested, so it shows the choice even when no
    // shape is selected.
    swatch->SetBackgroundColour(colour);
    swatch->Refresh(true);
    if (!selectedShape())
        return;
    // The lambda refers to locals of this call, so changeShape must run it before returning.
    changeShape(lastSelObj, [&](Object& shape) { (shape.*apply)(colour); });
    keepChange();
}

// The swatch names run opposite to the setters: setFg goes with BGCOL here, and setBg with FGCOL
// below.
void OmbrelFrm::setForegroundClick(wxCommandEvent&) {
    pickColour(dgFgcol, BGCOL, &Object::setFg);
}

void OmbrelFrm::setBackgroundClick(wxCommandEvent&) {
    pickColour(dgBgcol, FGCOL, &Object::setBg);
}

// Without a selection the new number stays in the control alone and nothing is recorded through
// keepChange.
void OmbrelFrm::applySpin(wxSpinCtrl* control, void (Object::*apply)(int)) {
    if (!selectedShape())
        return;
    changeShape(lastSelObj, [&](Object& shape) { (shape.*apply)(control->GetValue()); });
    keepChange();
}

void OmbrelFrm::penWidthUpdated(wxSpinEvent&) {
    applySpin(penWidth, &Object::setWidth);
}

void OmbrelFrm::RoundSpinUpdated(wxSpinEvent&) {
    applySpin(RoundSpin, &Object::setRound);
}

// Common path of the style commands: each hands over a setter and a choice, which is converted to
// the int the setter takes.
void OmbrelFrm::applyStyle(void (Object::*apply)(int), StyleChoice choice) {
    if (!selectedShape())
        return;
    changeShape(lastSelObj, [&](Object& shape) { (shape.*apply)(choice); });
    keepChange();
}

// The handlers from here to VHMenu set their style through setFill. Only this group offers the dot
// and dash styles.
void OmbrelFrm::SolidMenu(wxCommandEvent&) {
    applyStyle(&Object::setFill, StyleSolid);
}
void OmbrelFrm::DotMenu1(wxCommandEvent&) {
    applyStyle(&Object::setFill, StyleDot);
}
void OmbrelFrm::SDMenu(wxCommandEvent&) {
    applyStyle(&Object::setFill, StyleShortDash);
}
void OmbrelFrm::DMenu(wxCommandEvent&) {
    applyStyle(&Object::setFill, StyleDash);
}
void OmbrelFrm::LDMenu(wxCommandEvent&) {
    applyStyle(&Object::setFill, StyleLongDash);
}
void OmbrelFrm::DDMenu(wxCommandEvent&) {
    applyStyle(&Object::setFill, StyleDotDash);
}
void OmbrelFrm::STMenu(wxCommandEvent&) {
    applyStyle(&Object::setFill, StyleStipple);
}
void OmbrelFrm::CHMenu(wxCommandEvent&) {
    applyStyle(&Object::setFill, StyleCrossHatch);
}
void OmbrelFrm::HHMenu(wxCommandEvent&) {
    applyStyle(&Object::setFill, StyleHorizontalHatch);
}
void OmbrelFrm::VHMenu(wxCommandEvent&) {
    applyStyle(&Object::setFill, StyleVerticalHatch);
}

// The handlers from here on use setBgFill instead, and only they offer StyleTransparent.
void OmbrelFrm::BgSolid(wxCommandEvent&) {
    applyStyle(&Object::setBgFill, StyleSolid);
}
void OmbrelFrm::BgTrans(wxCommandEvent&) {
    applyStyle(&Object::setBgFill, StyleTransparent);
}
void OmbrelFrm::BgStip(wxCommandEvent&) {
    applyStyle(&Object::setBgFill, StyleStipple);
}
void OmbrelFrm::BgCH(wxCommandEvent&) {
    applyStyle(&Object::setBgFill, StyleCrossHatch);
}
void OmbrelFrm::BgHH(wxCommandEvent&) {
    applyStyle(&Object::setBgFill, StyleHorizontalHatch);
}
void OmbrelFrm::BgVH(wxCommandEvent&) {
    applyStyle(&Object::setBgFill, StyleVerticalHatch);
}
