#include "platform/OnDemandDialogs.h"

#include <utility>

OnDemandFileDialog::OnDemandFileDialog(wxWindow* parent, const wxString& message,
                                       const wxString& defaultFile, const wxString& wildCard,
                                       long style, std::function<void(wxFileDialog*)> made)
    : owner(parent), made(std::move(made)) {
    // Only the toolkit's fields, as the full Create fills them first.
    wxFileDialogBase::Create(parent, message, "", defaultFile, wildCard, style);
    // No window of its own yet: nothing for the owner to destroy or show.
    m_parent = nullptr;
}

void OnDemandFileDialog::make() const {
    if (m_widget)
        return;
    // Logically const: the dialog's state is the same before and after.
    auto* self = const_cast<OnDemandFileDialog*>(this);
    self->Create(owner, m_message, m_dir, m_fileName, m_wildCard, GetWindowStyle());
    if (made)
        made(self);
}

wxString OnDemandFileDialog::GetPath() const {
    make();
    return wxFileDialog::GetPath();
}

void OnDemandFileDialog::GetPaths(wxArrayString& paths) const {
    make();
    wxFileDialog::GetPaths(paths);
}

wxString OnDemandFileDialog::GetFilename() const {
    make();
    return wxFileDialog::GetFilename();
}

void OnDemandFileDialog::GetFilenames(wxArrayString& files) const {
    make();
    wxFileDialog::GetFilenames(files);
}

int OnDemandFileDialog::GetFilterIndex() const {
    make();
    return wxFileDialog::GetFilterIndex();
}

void OnDemandFileDialog::SetMessage(const wxString& message) {
    make();
    wxFileDialog::SetMessage(message);
}

void OnDemandFileDialog::SetPath(const wxString& path) {
    make();
    wxFileDialog::SetPath(path);
}

void OnDemandFileDialog::SetDirectory(const wxString& dir) {
    make();
    wxFileDialog::SetDirectory(dir);
}

void OnDemandFileDialog::SetFilename(const wxString& name) {
    make();
    wxFileDialog::SetFilename(name);
}

void OnDemandFileDialog::SetWildcard(const wxString& wildCard) {
    make();
    wxFileDialog::SetWildcard(wildCard);
}

void OnDemandFileDialog::SetFilterIndex(int filterIndex) {
    make();
    wxFileDialog::SetFilterIndex(filterIndex);
}

int OnDemandFileDialog::ShowModal() {
    make();
    return wxFileDialog::ShowModal();
}

OnDemandColourDialog::OnDemandColourDialog(wxWindow* parent) : owner(parent) {}

int OnDemandColourDialog::ShowModal() {
    if (!m_widget) {
        // Create copies the colour it is given over the one kept so far.
        const wxColourData kept = m_data;
        Create(owner, &kept);
    }
    return wxColourDialog::ShowModal();
}
