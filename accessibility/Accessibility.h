// What assistive technology (screen readers, voice control, GUI automation)
// reads about a control through the desktop's accessibility bus (AT-SPI).
// wxWidgets' own accessibility layer does not reach GTK, so these set the
// names and roles on the GTK widgets' accessible objects (ATK). On other
// ports they do nothing.
#pragma once

#include <wx/string.h>

class wxToolBar;
class wxWindow;

namespace accessibility {

// What a control is, where the toolkit's own guess is wrong.
enum class Role { Canvas, Image, StatusBar };

// The name a person would say for the control ("Pen width").
void setName(wxWindow* control, const wxString& name);
void setRole(wxWindow* control, Role role);
// Names every tool button of a realised toolbar after its short help, which
// is otherwise only its description.
void nameToolButtons(wxToolBar* bar);

} // namespace accessibility
