#include "platform/PrintJob.h"

#include <wx/cmndata.h>
#include <wx/dialog.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#include <wx/gtk/print.h>
#endif

namespace {

#ifdef __WXGTK__
// GTK's own preview then runs: the job ends with the preview shown.
gboolean notePreview(GtkPrintOperation*, GtkPrintOperationPreview*, GtkPrintContext*, GtkWindow*,
                     gpointer seen) {
    *static_cast<bool*>(seen) = true;
    return FALSE;
}

// The toolkit keeps GTK's settings, operation and context in the print
// data's native part, which every copy of the print data shares.
wxGtkPrintNativeData* gtkPart(const wxPrintData& data) {
    return wxDynamicCast(data.GetNativeData(), wxGtkPrintNativeData);
}
#endif

} // namespace

std::optional<PrintedPage> pageBeingPrinted(const wxPrintData& data) {
#ifdef __WXGTK__
    wxGtkPrintNativeData* native = gtkPart(data);
    GtkPrintContext* context = native ? native->GetPrintContext() : nullptr;
    GtkPageSetup* setup = context ? gtk_print_context_get_page_setup(context) : nullptr;
    if (!setup)
        return std::nullopt;
    // GTK keeps the margins of the upright paper; the page's own come round
    // with its orientation, as GTK's print context turns them.
    const double up = gtk_page_setup_get_top_margin(setup, GTK_UNIT_POINTS);
    const double down = gtk_page_setup_get_bottom_margin(setup, GTK_UNIT_POINTS);
    const double leftSide = gtk_page_setup_get_left_margin(setup, GTK_UNIT_POINTS);
    const double rightSide = gtk_page_setup_get_right_margin(setup, GTK_UNIT_POINTS);
    PrintedPage page;
    PrintedSheet& sheet = page.sheet;
    sheet.width = gtk_page_setup_get_paper_width(setup, GTK_UNIT_POINTS);
    sheet.height = gtk_page_setup_get_paper_height(setup, GTK_UNIT_POINTS);
    auto margins = [&sheet](double left, double top, double right, double bottom) {
        sheet.left = left;
        sheet.top = top;
        sheet.right = right;
        sheet.bottom = bottom;
    };
    switch (gtk_page_setup_get_orientation(setup)) {
    case GTK_PAGE_ORIENTATION_LANDSCAPE:
        margins(down, leftSide, up, rightSide);
        break;
    case GTK_PAGE_ORIENTATION_REVERSE_PORTRAIT:
        margins(rightSide, down, leftSide, up);
        break;
    case GTK_PAGE_ORIENTATION_REVERSE_LANDSCAPE:
        margins(up, rightSide, down, leftSide);
        break;
    default:
        margins(leftSide, up, rightSide, down);
        break;
    }
    page.originX = sheet.left - leftSide;
    page.originY = sheet.top - up;
    return page;
#else
    wxUnusedVar(data);
    return std::nullopt;
#endif
}

PrintJobSetup::PrintJobSetup(wxPrintData& data, const wxString& name, const wxString& fileStem)
    : data(data), name(name) {
#ifdef __WXGTK__
    // The toolkit copies only the settings it knows of into GTK's, and
    // leaves the others as they are.
    if (wxGtkPrintNativeData* native = gtkPart(data))
        gtk_print_settings_set(native->GetPrintConfig(), GTK_PRINT_SETTINGS_OUTPUT_BASENAME,
                               fileStem.utf8_str());
#else
    wxUnusedVar(fileStem);
#endif
    Register();
}

PrintJobSetup::~PrintJobSetup() {
    Unregister();
}

// The toolkit makes GTK's print operation just before it shows the dialog,
// and gives no other way to name its job or to hear of a preview.
int PrintJobSetup::Enter(wxDialog*) {
#ifdef __WXGTK__
    wxGtkPrintNativeData* native = gtkPart(data);
    if (!hooked && native && native->GetPrintJob()) {
        hooked = true;
        gtk_print_operation_set_job_name(native->GetPrintJob(), name.utf8_str());
        g_signal_connect(native->GetPrintJob(), "preview", G_CALLBACK(notePreview), &preview);
    }
#endif
    return wxID_NONE;
}
