#include "app/OmbrelApp.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/stdpaths.h>

#include "frame/OmbrelFrm.h"
#include "platform/FileNames.h"
#include "platform/Language.h"
#include "platform/Translation.h"

wxIMPLEMENT_WX_THEME_SUPPORT wxIMPLEMENT_APP_NO_MAIN(OmbrelFrmApp);

namespace {

// The program's arguments as the bytes given: the toolkit would decode them
// with the character set of the locale, and file names are bytes.
std::vector<std::string> programArguments;

// The help, in the user's language; the option names stay as they are typed.
wxString usage() {
    // TRANSLATORS: FILE is the word the next line explains.
    return _("Usage: ombrel [FILE]") + "\n" +
           // TRANSLATORS: keep the line break where the line would be too long.
           _("Draw shapes; with FILE, open the drawing in that PNG or SVG picture,\n"
             "saved by Ombrel, at start.") +
           "\n\n  -h, --help  " + _("show this help and exit") + "\n";
}

// What the command line asks for: a window, with or without a file to
// open in it, or only help, or it is wrong.
struct CommandLine {
    enum class Ask { Window, Help, Mistake } ask = Ask::Window;
    bool openFile = false;
    std::string file;
    wxString mistake;
};

// Reads the arguments as the bytes given: the toolkit's file-name conversion
// is set up only once it has started the display.
CommandLine readCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        if (!optionsEnded && (arg == "-h" || arg == "--help")) {
            line.ask = CommandLine::Ask::Help;
            return line;
        }
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg.length() > 1 && arg[0] == '-') {
            line.ask = CommandLine::Ask::Mistake;
            // TRANSLATORS: %s is the option as it was typed, such as "--verbose".
            line.mistake = wxString::Format(_("unknown option '%s'"), shownFileNameBytes(arg));
            return line;
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() > 1) {
        line.ask = CommandLine::Ask::Mistake;
        line.mistake = _("only one file can be opened at a time");
    } else if (files.size() == 1) {
        line.openFile = true;
        line.file = files[0];
    }
    return line;
}

bool sameFolder(const wxString& a, const wxString& b) {
    wxFileName first = wxFileName::DirName(a), second = wxFileName::DirName(b);
    first.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_SHORTCUT);
    second.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_SHORTCUT);
    return first.GetPath() == second.GetPath();
}

// The catalogs beside the installed program, and, for the program run where
// it was built, those the build made.
std::vector<wxString> catalogFolders() {
    const wxString program = wxStandardPaths::Get().GetExecutablePath();
    std::vector<wxString> folders{installedCatalogFolder(program)};
    if (sameFolder(wxFileName(program).GetPath(), OMBREL_BUILD_PROGRAM_DIR))
        folders.insert(folders.begin(), OMBREL_BUILD_CATALOG_DIR);
    return folders;
}

// Help or a usage mistake, answered in the user's language by the toolkit's
// base alone, which opens no display: its exit status, or nothing when the
// command line asks for the window.
std::optional<int> answerWithoutWindow(int argc, char** argv) {
    auto* app = new wxAppConsole; // the initializer below owns it
    wxAppConsole::SetInstance(app);
    const wxInitializer base(argc, argv);
    if (!base.IsOk())
        return 1;
    useLanguageOfEnvironment(catalogFolders());
    const CommandLine line = readCommandLine(programArguments);
    if (line.ask == CommandLine::Ask::Help) {
        std::fputs(usage().utf8_str().data(), stdout);
        return 0;
    }
    if (line.ask == CommandLine::Ask::Mistake) {
        std::fprintf(stderr, "ombrel: %s\n%s", line.mistake.utf8_str().data(),
                     usage().utf8_str().data());
        return 2;
    }
    return std::nullopt;
}

// Only an option or more than one argument can be anything but a window.
bool mayNeedNoWindow() {
    return programArguments.size() > 1 ||
           (programArguments.size() == 1 && programArguments[0].size() > 1 &&
            programArguments[0][0] == '-');
}

} // namespace

// The toolkit opens the display as it starts a window program: help and
// usage mistakes are answered before that, so they need no display.
int main(int argc, char** argv) {
    // In a release build (NDEBUG) the toolkit's assertion checks are off, so
    // a user never sees an assertion dialog.
    wxDISABLE_DEBUG_SUPPORT();
    // The toolkit sees only its own options.
    SplitCommandLine split = splitCommandLine(argc, argv);
    programArguments = split.program;
    int toolkitCount = static_cast<int>(split.toolkit.size()) - 1;
    if (mayNeedNoWindow())
        if (const std::optional<int> status =
                answerWithoutWindow(toolkitCount, split.toolkit.data()))
            return *status;
    return wxEntry(toolkitCount, split.toolkit.data());
}

bool OmbrelFrmApp::OnInit() {
    useLanguageOfEnvironment(catalogFolders());
    // Help and mistakes were answered before the window program started.
    const CommandLine line = readCommandLine(programArguments);

    const wxString title = "Ombrel";
    OmbrelFrm* frame = new OmbrelFrm(nullptr, ID_OMBRELFRM, title, wxDefaultPosition, wxDefaultSize,
                                     ombrelWindowStyle);
    SetTopWindow(frame);
    frame->Show(true);
    // A file that gives no drawing leaves the window empty; the toolkit shows
    // the message once the program runs.
    if (line.openFile)
        frame->openDrawing(fileNameFromBytes(line.file));
    return true;
}
