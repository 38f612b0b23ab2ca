/* The yardstick for Ombrel's start: a bare GTK 3 window with what Ombrel's
 * window shows at its start, built without wxWidgets: a menu bar with the
 * same five menus, a toolbar of five themed icons, a drawing area and a
 * status bar, 800 by 600 pixels, titled as given (default "Bare window").
 * tools/start-time.sh builds it and starts it side by side with Ombrel. */
#include <gtk/gtk.h>

static void addMenu(GtkWidget* bar, const char* title, const char* const* items) {
    GtkWidget* menu = gtk_menu_new();
    for (; *items; ++items)
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_menu_item_new_with_label(*items));
    GtkWidget* top = gtk_menu_item_new_with_label(title);
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), menu);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
}

static GtkWidget* menuBar(void) {
    static const char* const file[] = {"New", "Open", "Save", "Exit", NULL};
    static const char* const edit[] = {"Back", "Undo", "Copy picture", NULL};
    static const char* const add[] = {
        "Line", "Rectangle", "Circle", "Polyline", "Round Rectangle", "Ellipse", NULL};
    static const char* const set[] = {"Colors", "Pen style", "Object Fill", NULL};
    static const char* const help[] = {"About Ombrel", NULL};
    GtkWidget* bar = gtk_menu_bar_new();
    addMenu(bar, "File", file);
    addMenu(bar, "Edit", edit);
    addMenu(bar, "Add", add);
    addMenu(bar, "Set", set);
    addMenu(bar, "Help", help);
    return bar;
}

static GtkWidget* toolBar(void) {
    static const char* const icons[] = {"document-new", "document-save", "window-close",
                                        "go-previous", "go-next"};
    GtkWidget* bar = gtk_toolbar_new();
    for (unsigned i = 0; i < G_N_ELEMENTS(icons); ++i) {
        GtkWidget* image = gtk_image_new_from_icon_name(icons[i], GTK_ICON_SIZE_LARGE_TOOLBAR);
        gtk_toolbar_insert(GTK_TOOLBAR(bar), gtk_tool_button_new(image, icons[i]), -1);
    }
    return bar;
}

static gboolean paintWhite(GtkWidget* area, cairo_t* cr, gpointer unused) {
    (void)area;
    (void)unused;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    return TRUE;
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), argc > 1 ? argv[1] : "Bare window");
    gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(column), menuBar(), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), toolBar(), FALSE, FALSE, 0);
    GtkWidget* canvas = gtk_drawing_area_new();
    g_signal_connect(canvas, "draw", G_CALLBACK(paintWhite), NULL);
    gtk_box_pack_start(GTK_BOX(column), canvas, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(column), gtk_statusbar_new(), FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window), column);

    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
