// What the desktop's print dialog decides about a print job, read back while
// the job runs, and what the program tells it before the dialog shows.
#pragma once

#include <optional>
#include <wx/modalhook.h>
#include <wx/string.h>

class wxPrintData;

// The sheet a page is printed on, in points (1/72 inch), in the page's own
// orientation: the paper's size and the margins the printer cannot print in.
struct PrintedSheet {
    double width = 0;
    double height = 0;
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// The page being printed, as the print dialog set it up.
struct PrintedPage {
    PrintedSheet sheet;
    // Where the toolkit's printer device context has its origin, in points
    // from the paper's top left corner. The toolkit moves it back by the
    // upright paper's left and top margins, but GTK moved it by the margins
    // of the page as turned: on turned paper the origin is off the corner.
    double originX = 0;
    double originY = 0;
};

// The page being printed under `data` (a copy of the print data the printer
// was made with); nothing when the toolkit does not say.
std::optional<PrintedPage> pageBeingPrinted(const wxPrintData& data);

// While it lives, the next print dialog's job is named `name` (print queues
// and the preview show it), "Print to File" offers `fileStem` with the
// format's extension as the file's name, and it notes whether the dialog's
// Preview ended the job: the toolkit reports that as printed.
class PrintJobSetup : public wxModalDialogHook {
public:
    PrintJobSetup(wxPrintData& data, const wxString& name, const wxString& fileStem);
    ~PrintJobSetup() override;
    PrintJobSetup(const PrintJobSetup&) = delete;
    PrintJobSetup& operator=(const PrintJobSetup&) = delete;

    bool previewed() const { return preview; }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}

private:
    wxPrintData& data;
    wxString name;
    bool preview = false;
    bool hooked = false; // the job is named and watched
};
