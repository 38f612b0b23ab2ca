// Throwaway places for one test: a directory removed with everything in it,
// and a log that keeps what the toolkit reports instead of showing it.
#pragma once

#include <cstdlib>
#include <vector>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>

// A fresh directory under /tmp, removed with its contents at the end of the
// scope. path is empty when it could not be made.
class ScratchDir {
public:
    ScratchDir() {
        char pattern[] = "/tmp/ombrel-test-XXXXXX";
        if (mkdtemp(pattern))
            path = pattern;
    }
    ~ScratchDir() {
        if (!path.empty())
            wxFileName::Rmdir(path, wxPATH_RMDIR_RECURSIVE);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    wxString file(const wxString& name) const { return path + "/" + name; }
    // The names of the files in the directory, sorted.
    std::vector<wxString> entries() const {
        wxArrayString names;
        wxDir::GetAllFiles(path, &names, "", wxDIR_FILES | wxDIR_HIDDEN);
        names.Sort();
        return std::vector<wxString>(names.begin(), names.end());
    }

    wxString path;
};

// While it lives, what the toolkit logs is kept here: a failed save opens no
// message box, and a test can check what was reported.
class LogCapture : public wxLog {
public:
    struct Report {
        wxLogLevel level;
        wxString message;
    };

    LogCapture() : previous(wxLog::SetActiveTarget(this)) {}
    ~LogCapture() override { wxLog::SetActiveTarget(previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Report> reports; // warnings and errors, oldest first

    int errorCount() const {
        int errors = 0;
        for (const Report& r : reports)
            errors += r.level <= wxLOG_Error;
        return errors;
    }
    wxString text() const {
        wxString all;
        for (const Report& r : reports)
            all += r.message + "\n";
        return all;
    }

protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& message) override {
        if (level <= wxLOG_Warning)
            reports.push_back({level, message});
    }

private:
    wxLog* previous;
};
