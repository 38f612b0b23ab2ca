// File names are bytes, in no particular character set. The toolkit keeps a
// name in a wxString through its file-name conversion, which gives back every
// byte it was given; names are shown by GLib's display-name rules.
#pragma once

#include <string>
#include <vector>
#include <wx/string.h>

// A name as the toolkit keeps it (as its file dialogs and drops give it),
// from the bytes given.
wxString fileNameFromBytes(const std::string& bytes);

// The bytes of a name the toolkit keeps: what goes to open().
std::string fileNameBytes(const wxString& name);

// The name as messages and the status bar show it: its text where the bytes
// are in the file-name character set, with replacement characters for bytes
// that are not (g_filename_display_name).
wxString shownFileName(const wxString& name);
// The same for a name's bytes.
wxString shownFileNameBytes(const std::string& bytes);

// A command line split in two, each argument as the bytes given: GTK's own
// options (--display, --class, --name, --gtk-module, ...), which it reads when
// the toolkit starts, and the program's arguments.
struct SplitCommandLine {
    // The program's name and GTK's options, ending in a null pointer: the
    // toolkit's argv.
    std::vector<char*> toolkit;
    // The arguments that remain, the program's name left out.
    std::vector<std::string> program;
};
SplitCommandLine splitCommandLine(int argc, char** argv);
