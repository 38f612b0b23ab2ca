#include "platform/FileChooser.h"

#include <gtk/gtk.h>
#include <wx/filedlg.h>

namespace {

struct Renaming {
    wxFileDialog* dialog;
    NameForFilter rename;
};

void filterChosen(GtkFileChooser* chooser, GParamSpec*, gpointer data) {
    // The toolkit sets filters itself while it builds, fills or takes down
    // the dialog; only a choice in the open dialog is the user's.
    if (!gtk_widget_get_visible(GTK_WIDGET(chooser)))
        return;
    const auto* renaming = static_cast<const Renaming*>(data);
    gchar* current = gtk_file_chooser_get_current_name(chooser);
    if (!current)
        return;
    const wxString name = wxString::FromUTF8(current);
    g_free(current);
    if (name.empty())
        return;
    const wxString renamed = renaming->rename(name, renaming->dialog->GetFilterIndex());
    if (renamed != name)
        gtk_file_chooser_set_current_name(chooser, renamed.utf8_str());
}

void forget(gpointer data, GClosure*) {
    delete static_cast<Renaming*>(data);
}

} // namespace

void renameOnFilterChoice(wxFileDialog* dialog, NameForFilter rename) {
    auto* chooser = GTK_FILE_CHOOSER(dialog->GetHandle());
    if (!chooser)
        return;
    g_signal_connect_data(chooser, "notify::filter", G_CALLBACK(filterChosen),
                          new Renaming{dialog, std::move(rename)}, forget, G_CONNECT_AFTER);
}
