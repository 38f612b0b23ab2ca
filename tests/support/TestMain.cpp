// Test entry point: starts the toolkit without a main loop and turns every
// toolkit assertion into a test failure.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>

#include <X11/Xlib.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// An X server that has just started or is resetting refuses connections for a
// moment; wait for it rather than fail the whole test program.
void waitForDisplay() {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + seconds(30);
    while (steady_clock::now() < deadline) {
        if (Display* display = XOpenDisplay(nullptr)) {
            XCloseDisplay(display);
            return;
        }
        std::this_thread::sleep_for(milliseconds(200));
    }
}

// The tests read the program's English texts, whatever the language of the
// session that runs them; the programs they start inherit this.
void speakEnglish() {
    setenv("LANG", "C.UTF-8", 1);
    for (const char* other : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        unsetenv(other);
}

// Every test program keeps its recovery copies, and those of the programs it
// starts, in a state folder of its own, removed at its end.
class OwnStateFolder {
public:
    OwnStateFolder() {
        char pattern[] = "/tmp/ombrel-state-XXXXXX";
        if (mkdtemp(pattern)) {
            path = pattern;
            setenv("XDG_STATE_HOME", pattern, 1);
        }
    }
    ~OwnStateFolder() {
        if (!path.empty())
            wxFileName::Rmdir(path, wxPATH_RMDIR_RECURSIVE);
    }
    OwnStateFolder(const OwnStateFolder&) = delete;
    OwnStateFolder& operator=(const OwnStateFolder&) = delete;

private:
    wxString path;
};

bool onlyListsTests(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    return false;
}

void failOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
    ADD_FAILURE() << "wxWidgets assertion at " << file << ":" << line << " in " << func << ": "
                  << cond << " " << msg;
}

} // namespace

int main(int argc, char** argv) {
    speakEnglish();
    // Listing the tests needs no display.
    if (onlyListsTests(argc, argv)) {
        testing::InitGoogleTest(&argc, argv);
        return RUN_ALL_TESTS();
    }
    testing::InitGoogleTest(&argc, argv);
    OwnStateFolder stateFolder;
    waitForDisplay();
    wxApp::SetInstance(new wxApp);
    wxInitializer toolkit(argc, argv);
    if (!toolkit.IsOk()) {
        fprintf(stderr, "cannot start the toolkit (no display?)\n");
        return 1;
    }
    wxSetAssertHandler(failOnAssert);
    // Errors the toolkit logs go to stderr instead of a modal dialog.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    return RUN_ALL_TESTS();
}
