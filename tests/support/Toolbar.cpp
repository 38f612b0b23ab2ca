/*
 * Measures toolbar items through GTK's own allocations and checks, font by font, that a new main
 * window shows them all.
 */
#include "tests/support/Toolbar.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/toolbar.h>

#include "tests/support/FrameDriver.h"
#include "tests/support/Screen.h"

ShownItems itemsShownOn(wxToolBar* bar) {
    ShownItems items;
    GtkWidget* toolbar = gtk_bin_get_child(GTK_BIN(bar->GetHandle()));
    // The empty result has a total of 0, which expectEveryToolbarItemFits takes as not ready yet
    // and keeps polling.
    if (!GTK_IS_TOOLBAR(toolbar))
        return items;
    GtkAllocation area;
    gtk_widget_get_allocation(toolbar, &area);
    items.total = gtk_toolbar_get_n_items(GTK_TOOLBAR(toolbar));
    for (int i = 0; i < items.total; ++i) {
        GtkWidget* item = GTK_WIDGET(gtk_toolbar_get_nth_item(GTK_TOOLBAR(toolbar), i));
        GtkAllocation box;
        gtk_widget_get_allocation(item, &box);
        // In a toolbar 800 wide, an item at x 780 with width 30 ends at 810 and counts as hidden.
        if (gtk_widget_get_child_visible(item) && box.x + box.width <= area.width)
            ++items.shown;
        else
            items.hidden += " " + std::to_string(i);
    }
    return items;
}

const std::vector<const char*>& fontsDesktopsUse() {
    static const std::vector<const char*> fonts = {"Sans 10",   "Cantarell 11",    "Noto Sans 10",
                                                   "Ubuntu 11", "Cantarell 13.75", "Sans 14"};
    return fonts;
}

void useFont(const char* font) {
    g_object_set(gtk_settings_get_default(), "gtk-font-name", font, nullptr);
}

void expectEveryToolbarItemFits() {
    for (const char* font : fontsDesktopsUse()) {
        SCOPED_TRACE(font);
        // Set before the window is built, so that its toolbar is laid out with this font.
        useFont(font);
        FrameDriver ui;
        ASSERT_TRUE(waitUntil([&] { return itemsShownOn(ui->WxToolBar1).total > 0; }));
        ShownItems items;
        // The result is not checked here: items keeps the last reading, so the expectations below
        // can name what stayed hidden.
        waitUntil([&] {
            items = itemsShownOn(ui->WxToolBar1);
            return items.shown == items.total;
        });
        EXPECT_EQ(items.total, 23);
        EXPECT_EQ(items.shown, items.total) << "not shown:" << items.hidden;
        EXPECT_EQ(ui->GetSize(), wxSize(800, 600));
    }
}
