// What GTK shows of the toolbar: which items fit inside it, with the fonts
// desktops use.
#pragma once

#include <string>
#include <vector>

class wxToolBar;

// How many toolbar items GTK shows, and whether each lies inside the toolbar.
struct ShownItems {
    int shown = 0;
    int total = 0;
    std::string hidden; // positions of the items not shown
};
ShownItems itemsShownOn(wxToolBar* bar);

// The toggle's label and the spin controls' digits grow with the desktop's
// font, which GTK takes from the desktop on Wayland (GNOME: Cantarell 11, with
// large text 13.75) and falls back to Sans 10 on a bare X server.
const std::vector<const char*>& fontsDesktopsUse();
// Makes GTK draw the windows made from now on with this font.
void useFont(const char* font);

// With each of the fonts desktops use, a new main window shows every one of
// its toolbar's items inside the toolbar, at its 800 by 600 pixels.
void expectEveryToolbarItemFits();
