// File > Print: the drawing on paper, or in a file, through the desktop's own
// print dialog (its printers, "Print to File", page set-up and preview).
#include "frame/OmbrelFrm.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/print.h>
#include <wx/statusbr.h>

#include "frame/DrawingPrintout.h"
#include "platform/PrintJob.h"
#include "platform/Translation.h"

namespace {

// Keeps what the toolkit logs while it prints, so that a failed print shows
// one message rather than one per layer that noticed.
class PrintingLog : public wxLog {
public:
    PrintingLog() : previous(wxLog::SetActiveTarget(this)) {}
    ~PrintingLog() override { wxLog::SetActiveTarget(previous); }
    PrintingLog(const PrintingLog&) = delete;
    PrintingLog& operator=(const PrintingLog&) = delete;

    // The last error logged, or nothing; without the toolkit's own opening
    // words for GTK's reason, which the program's message replaces.
    wxString lastError() const {
        const wxString toolkitWords = wxGetTranslation("Error while printing: ");
        wxString reason = error;
        reason.StartsWith(toolkitWords, &reason);
        return reason;
    }

protected:
    // The message as logged, without the time and level a log adds.
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override {
        if (level <= wxLOG_Error)
            error = message;
    }

private:
    wxLog* previous;
    wxString error;
};

} // namespace

void OmbrelFrm::PrintBtnClick(wxCommandEvent&) {
    const wxSize size = GetClientSize();
    // The job is named after the file the drawing was last saved to or
    // opened from.
    const wxFileName file(drawingFile);
    const wxString name = drawingFile.empty() ? _("Ombrel drawing") : file.GetFullName();
    const wxString stem = drawingFile.empty() ? name : file.GetName();

    wxPrintDialogData dialogData;
    dialogData.GetPrintData().SetOrientation(orientationFor(size));
    wxPrinter printer(&dialogData);
    PrintJobSetup job(dialogData.GetPrintData(), name, stem);
    DrawingPrintout printout(name, arrObj.get(), itemsCount + 1, size, dialogData.GetPrintData());

    bool printed = false;
    wxString problem;
    {
        PrintingLog log;
        printed = printer.Print(this, &printout, true);
        problem = log.lastError();
    }
    if (printed) {
        // The dialog's Preview ends the job with nothing printed.
        if (!job.previewed())
            SB->SetStatusText(_("Printed"), 0);
    } else if (wxPrinter::GetLastError() == wxPRINTER_CANCELLED) {
        SB->SetStatusText(_("Printing cancelled"), 0);
    } else {
        if (problem.empty())
            problem = _("The printer could not take the drawing.");
        // TRANSLATORS: what went wrong, as the printing system says it.
        wxLogError(_("Could not print the drawing: %s"), problem);
    }
}
