// Throwaway places for one test: a directory removed with everything in it,
// a log that keeps what the toolkit reports instead of showing it, and a limit
// on the size of the files the test may write.
#pragma once

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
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
        if (path.empty())
            return;
        // A test may have locked a folder; an ordinary user could not empty it.
        unlockFolders(path.utf8_string());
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

private:
    static void unlockFolders(const std::string& folder) {
        ::chmod(folder.c_str(), 0700);
        DIR* listing = ::opendir(folder.c_str());
        if (!listing)
            return;
        while (const dirent* entry = ::readdir(listing)) {
            const std::string name = entry->d_name;
            const std::string inside = folder + "/" + name;
            struct stat info;
            if (name != "." && name != ".." && ::lstat(inside.c_str(), &info) == 0 &&
                S_ISDIR(info.st_mode))
                unlockFolders(inside);
        }
        ::closedir(listing);
    }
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

    std::vector<Report> reports; // warnings and errors, oldest first, as logged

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
    // The message as logged, without the time stamp and level a log adds.
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override {
        if (level <= wxLOG_Warning)
            reports.push_back({level, message});
    }

private:
    wxLog* previous;
};

// Lowers the largest file this process may write while it lives: writes past
// the limit fail ("File too large"), even for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit lowered = saved;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved{};
};
