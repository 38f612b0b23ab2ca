// The application: reads the command line and opens the main window.
#pragma once

#include <wx/app.h>

class OmbrelFrmApp : public wxApp {
public:
    bool OnInit() override;
    int OnRun() override;

private:
    // Set when the command line asked for no window (help, or a mistake):
    // the program ends at once with this status.
    int earlyExit = -1;
};

wxDECLARE_APP(OmbrelFrmApp);
