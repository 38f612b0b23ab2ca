#include "accessibility/Accessibility.h"

#include <wx/toolbar.h>
#include <wx/window.h>

#ifdef __WXGTK3__
#include <gtk/gtk.h>
#endif

namespace accessibility {

#ifdef __WXGTK3__
namespace {

AtkObject* accessibleOf(GtkWidget* widget) {
    return widget ? gtk_widget_get_accessible(widget) : nullptr;
}

AtkObject* accessibleOf(wxWindow* control) {
    return accessibleOf(control ? control->GetHandle() : nullptr);
}

AtkRole atkRole(Role role) {
    switch (role) {
    case Role::Canvas:
        return ATK_ROLE_CANVAS;
    case Role::Image:
        return ATK_ROLE_IMAGE;
    case Role::StatusBar:
        return ATK_ROLE_STATUSBAR;
    }
    return ATK_ROLE_UNKNOWN;
}

} // namespace

void setName(wxWindow* control, const wxString& name) {
    // ATK tells the bus of every name it is given, the same one again included.
    if (AtkObject* accessible = accessibleOf(control))
        atk_object_set_name(accessible, name.utf8_str());
}

void setRole(wxWindow* control, Role role) {
    if (AtkObject* accessible = accessibleOf(control))
        atk_object_set_role(accessible, atkRole(role));
}

void nameToolButtons(wxToolBar* bar) {
    // The GTK toolbar holds one item per wx tool, separators and controls
    // included, in the same order. A tool item's button is what the bus shows.
    GtkToolbar* items = GTK_TOOLBAR(gtk_bin_get_child(GTK_BIN(bar->GetHandle())));
    for (size_t pos = 0; pos < bar->GetToolsCount(); ++pos) {
        const wxToolBarToolBase* tool = bar->GetToolByPos(int(pos));
        GtkToolItem* item = gtk_toolbar_get_nth_item(items, int(pos));
        if (!tool->IsButton() || !GTK_IS_TOOL_BUTTON(item))
            continue;
        AtkObject* button = accessibleOf(gtk_bin_get_child(GTK_BIN(item)));
        if (button)
            atk_object_set_name(button, tool->GetShortHelp().utf8_str());
    }
}
#else
void setName(wxWindow*, const wxString&) {}
void setRole(wxWindow*, Role) {}
void nameToolButtons(wxToolBar*) {}
#endif

} // namespace accessibility
