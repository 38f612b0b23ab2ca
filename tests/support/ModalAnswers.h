// Answering modal dialogs: no dialog ever waits for a person.
#pragma once

#include <functional>
#include <wx/colour.h>
#include <wx/modalhook.h>
#include <wx/string.h>

class wxColourDialog;
class wxFileDialog;
class wxPrintDialogBase;

// Answers the colour and file dialogs while it lives, so that no dialog ever
// waits for a person. A colour dialog is confirmed with the chosen colour (it
// keeps that colour exactly as if the user had picked it) or cancelled; a file
// dialog is confirmed with a directory and file name or cancelled (the
// default). A print dialog is cancelled (the default) or fails as a printing
// system's error would. Any other dialog fails the test and is cancelled.
class ModalAnswers : public wxModalDialogHook {
public:
    ModalAnswers();
    ~ModalAnswers() override;
    ModalAnswers(const ModalAnswers&) = delete;
    ModalAnswers& operator=(const ModalAnswers&) = delete;

    void pickColour(const wxColour& colour);
    void cancelColour();
    void chooseFile(const wxString& directory, const wxString& name);
    void cancelFile();
    void failPrinting();

    // Runs while a file dialog is up, before it is answered.
    std::function<void(wxFileDialog*)> onFileDialog;
    // Runs after a file was chosen, just before the dialog returns OK: the
    // world may change between the user's choice and the program's write.
    std::function<void()> afterFileChosen;
    // Runs while a print dialog is up, before it is answered.
    std::function<void(wxPrintDialogBase*)> onPrintDialog;

    int colourDialogsShown = 0;
    int fileDialogsShown = 0;
    int printDialogsShown = 0;
    int otherDialogsShown = 0;
    wxColourDialog* lastColourDialog = nullptr;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    wxColour colour;
    bool colourOk = false;
    wxString fileDirectory;
    wxString fileName;
    bool fileOk = false;
    bool printFails = false;
    bool loading = false;
};
