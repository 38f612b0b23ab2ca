// GTK's file chooser behind the toolkit's file dialog, where the toolkit
// leaves out what GTK programs do.
#pragma once

#include <functional>
#include <wx/string.h>

class wxFileDialog;

// The name typed in a save dialog after the user chose the filter at
// `filterIndex`.
using NameForFilter = std::function<wxString(const wxString& name, int filterIndex)>;

// Makes the save dialog rename the typed name when the user chooses another
// filter in it, as `rename` says; the toolkit leaves the name alone.
void renameOnFilterChoice(wxFileDialog* dialog, NameForFilter rename);
