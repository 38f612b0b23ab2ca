#include "tests/support/ModalAnswers.h"

#include <gtest/gtest.h>
#include <wx/colordlg.h>
#include <wx/filedlg.h>
#include <wx/printdlg.h>
#include <wx/utils.h>

ModalAnswers::ModalAnswers() {
    Register();
}

ModalAnswers::~ModalAnswers() {
    Unregister();
}

void ModalAnswers::pickColour(const wxColour& c) {
    colour = c;
    colourOk = true;
}

void ModalAnswers::cancelColour() {
    colourOk = false;
}

void ModalAnswers::chooseFile(const wxString& directory, const wxString& name) {
    fileDirectory = directory;
    fileName = name;
    fileOk = true;
}

void ModalAnswers::cancelFile() {
    fileOk = false;
}

void ModalAnswers::failPrinting() {
    printFails = true;
}

int ModalAnswers::Enter(wxDialog* dialog) {
    if (auto* print = dynamic_cast<wxPrintDialogBase*>(dialog)) {
        ++printDialogsShown;
        if (onPrintDialog)
            onPrintDialog(print);
        // The toolkit's print dialog answers wxID_NO when printing failed.
        return printFails ? wxID_NO : wxID_CANCEL;
    }
    if (auto* chooser = dynamic_cast<wxColourDialog*>(dialog)) {
        // The inner call below only loads the colour into the native chooser.
        if (loading)
            return wxID_CANCEL;
        ++colourDialogsShown;
        lastColourDialog = chooser;
        if (!colourOk)
            return wxID_CANCEL;
        // The GTK dialog reads its colour back from the native chooser after
        // OK, and loads the chooser from its colour data when shown: load it.
        chooser->GetColourData().SetColour(colour);
        loading = true;
        chooser->ShowModal();
        loading = false;
        return wxID_OK;
    }
    if (auto* files = dynamic_cast<wxFileDialog*>(dialog)) {
        ++fileDialogsShown;
        if (onFileDialog)
            onFileDialog(files);
        if (!fileOk)
            return wxID_CANCEL;
        const wxString path = fileDirectory + "/" + fileName;
        files->SetPath(path);
        // The GTK chooser takes on a new folder only while events are
        // processed; until then GetPath() still names the old one.
        for (int i = 0; i < 100 && files->GetPath() != path; ++i) {
            wxYield();
            wxMilliSleep(1);
        }
        if (afterFileChosen)
            afterFileChosen();
        return wxID_OK;
    }
    ++otherDialogsShown;
    ADD_FAILURE() << "unexpected modal dialog \"" << dialog->GetTitle() << "\"";
    return wxID_CANCEL;
}

void ModalAnswers::Exit(wxDialog*) {}
