// Dialogs whose GTK part is built when they are first used rather than with
// the main window. GTK's file chooser builds its whole widget tree from a
// template as it is made, and both choosers together took a third of the
// program's start; a dialog the user never opens now costs nothing. Until
// then the dialog keeps what it was given (title, name, formats, style,
// colour) in the toolkit's own fields, so reading those needs no GTK part.
#pragma once

#include <functional>
#include <wx/colordlg.h>
#include <wx/filedlg.h>

class OnDemandFileDialog : public wxFileDialog {
public:
    // `made` runs once, right after the GTK part is built.
    OnDemandFileDialog(wxWindow* parent, const wxString& message, const wxString& defaultFile,
                       const wxString& wildCard, long style,
                       std::function<void(wxFileDialog*)> made = {});

    wxString GetPath() const override;
    void GetPaths(wxArrayString& paths) const override;
    wxString GetFilename() const override;
    void GetFilenames(wxArrayString& files) const override;
    int GetFilterIndex() const override;

    void SetMessage(const wxString& message) override;
    void SetPath(const wxString& path) override;
    void SetDirectory(const wxString& dir) override;
    void SetFilename(const wxString& name) override;
    void SetWildcard(const wxString& wildCard) override;
    void SetFilterIndex(int filterIndex) override;

    int ShowModal() override;

private:
    // Builds the GTK part from the fields, once. The getters above need it as
    // well, since GTK holds what the user chose.
    void make() const;

    wxWindow* owner;
    std::function<void(wxFileDialog*)> made;
};

class OnDemandColourDialog : public wxColourDialog {
public:
    // No colour given: it starts black, as a colour dialog made without one.
    explicit OnDemandColourDialog(wxWindow* parent);

    int ShowModal() override;

private:
    wxWindow* owner;
};
