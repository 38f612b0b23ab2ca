#include "platform/DesktopClipboard.h"

#include <memory>
#include <wx/defs.h> // says which port of the toolkit this is

#ifdef __WXGTK3__
#include <gtk/gtk.h>
#else
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#endif

#ifdef __WXGTK3__

// GTK's own clipboard, rather than the toolkit's: the toolkit offers the
// formats one at a time, and under Wayland every format then replaces the one
// before, so only the last would reach other programs; handing its contents
// to a clipboard manager there even replaces them all. GTK's clipboard offers
// every format at once, on X11 and on Wayland alike.
namespace {

// What the clipboard serves until something else is copied; GTK lets go of
// it through releaseOffers.
struct Offered {
    std::vector<ClipboardOffer> offers;
};

void serveOffer(GtkClipboard*, GtkSelectionData* selection, guint index, gpointer data) {
    const auto* offered = static_cast<const Offered*>(data);
    if (index >= offered->offers.size())
        return;
    const ClipboardOffer& offer = offered->offers[index];
    gtk_selection_data_set(selection, gdk_atom_intern(offer.mimeType.c_str(), FALSE), 8,
                           offer.bytes.data(), static_cast<gint>(offer.bytes.size()));
}

void releaseOffers(GtkClipboard*, gpointer data) {
    delete static_cast<Offered*>(data);
}

// GTK's hand-over runs a main loop of its own until the manager answers, and
// is not re-entrant: one started inside another takes over the other's loop,
// which then never ends, nor does the program.
bool handingOver = false;
bool copiedMeanwhile = false;
bool programEnding = false;

// Where no manager runs, or the window system keeps no contents (Wayland),
// nothing is asked.
void storeClipboard() {
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    if (!clipboard ||
        !gdk_display_supports_clipboard_persistence(gtk_clipboard_get_display(clipboard)))
        return;
    gtk_clipboard_set_can_store(clipboard, nullptr, 0);
    gtk_clipboard_store(clipboard);
}

} // namespace

bool putOnClipboard(std::vector<ClipboardOffer> offers) {
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    if (!clipboard || offers.empty())
        return false;
    auto offered = std::make_unique<Offered>(Offered{std::move(offers)});
    std::vector<GtkTargetEntry> targets;
    for (size_t i = 0; i < offered->offers.size(); ++i)
        targets.push_back(
            {const_cast<gchar*>(offered->offers[i].mimeType.c_str()), 0, static_cast<guint>(i)});
    if (!gtk_clipboard_set_with_data(clipboard, targets.data(), static_cast<guint>(targets.size()),
                                     serveOffer, releaseOffers, offered.get()))
        return false;
    offered.release(); // the clipboard's now
    // What GTK hands over as its last main loop ends.
    gtk_clipboard_set_can_store(clipboard, nullptr, 0);
    if (handingOver)
        copiedMeanwhile = true;
    return true;
}

void handClipboardToManager() {
    if (handingOver || programEnding)
        return;
    handingOver = true;
    do {
        copiedMeanwhile = false;
        storeClipboard();
    } while (copiedMeanwhile && !programEnding);
    handingOver = false;
}

void leaveClipboardToTheEnd() {
    programEnding = true;
}

#else

bool putOnClipboard(std::vector<ClipboardOffer> offers) {
    if (offers.empty() || wxTheClipboard->IsOpened())
        return false;
    auto all = std::make_unique<wxDataObjectComposite>();
    for (const ClipboardOffer& offer : offers) {
        auto* data = new wxCustomDataObject(wxDataFormat(offer.mimeType));
        data->SetData(offer.bytes.size(), offer.bytes.data());
        all->Add(data);
    }
    wxClipboardLocker open;
    return open && wxTheClipboard->SetData(all.release());
}

namespace {
bool programEnding = false;
}

void handClipboardToManager() {
    if (!programEnding)
        wxTheClipboard->Flush();
}

void leaveClipboardToTheEnd() {
    programEnding = true;
}

#endif
