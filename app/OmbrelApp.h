// The application: reads the command line and opens the main window.
#pragma once

#include <wx/app.h>

class OmbrelFrmApp : public wxApp {
public:
    bool OnInit() override;
};

wxDECLARE_APP(OmbrelFrmApp);
