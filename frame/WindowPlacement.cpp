#include "WindowPlacement.h"

#include <wx/toplevel.h>

#ifdef __WXGTK3__
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif
#endif

bool onWayland() {
#if defined(__WXGTK3__) && defined(GDK_WINDOWING_WAYLAND)
    return GDK_IS_WAYLAND_DISPLAY(gdk_display_get_default());
#else
    return false;
#endif
}

void placeAndCentre(wxTopLevelWindow* window, const wxRect& place) {
    window->SetSize(place);
    if (!onWayland()) {
        window->Center(wxBOTH);
        return;
    }
    // Where GTK draws the decorations itself (GNOME, weston), the toolkit
    // counts their invisible shadow as part of the window once it is shown,
    // and the content shrinks by about 50 by 90 pixels: the toolbar loses its
    // last control and the About window its button. Fixing the client size
    // keeps the content as large as under a compositor that draws the
    // decorations. A Wayland client cannot place its windows, so there is no
    // centring: the compositor chooses where the window goes.
    window->SetClientSize(window->GetClientSize());
}
