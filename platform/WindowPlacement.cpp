#include "platform/WindowPlacement.h"

#include <wx/frame.h>
#include <wx/toplevel.h>

#ifdef __WXGTK3__
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif
#endif

namespace {

// Whether the toolkit talks to a Wayland compositor rather than an X server.
bool onWayland() {
#if defined(__WXGTK3__) && defined(GDK_WINDOWING_WAYLAND)
    return GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default());
#else
    return false;
#endif
}

// What the window's content holds besides its client area (menu bar, toolbar
// and status bar), as the toolkit counts it.
wxSize barsOf(wxTopLevelWindow* window) {
    const auto* frame = wxDynamicCast(window, wxFrame);
    if (!frame || (!frame->GetMenuBar() && !frame->GetToolBar() && !frame->GetStatusBar()))
        return wxSize(0, 0);
#ifdef __WXGTK3__
    // Before the window is shown, GTK's size for it is the content's.
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(window->GetHandle()), &width, &height);
    return wxSize(width, height) - window->GetClientSize();
#else
    return window->GetSize() - window->GetClientSize();
#endif
}

} // namespace

void placeAndCentre(wxTopLevelWindow* window, const wxRect& place) {
    window->SetSize(place);
    if (!onWayland()) {
        window->Center(wxBOTH);
        return;
    }
    // Where GTK draws the decorations itself (GNOME, weston), the toolkit
    // counts their invisible shadow as part of the window's size, and the
    // content shrinks by about 50 by 90 pixels, once when the window is shown
    // and, for windows made after that, at once: the toolbar loses its last
    // control and the About window its button. Fixing the client size keeps
    // the content at the size asked for, as under a compositor that draws the
    // decorations. A Wayland client cannot place its windows, so there is no
    // centring: the compositor chooses where the window goes.
    window->SetClientSize(place.GetSize() - barsOf(window));
}
