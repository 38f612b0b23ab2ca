// Everything the process writes to its standard error while a watch is on,
// still shown as it is written: a copy goes on to the real standard error
// through a small `tee` of its own, so a report written just before the
// process dies (a sanitizer's, say) is never lost.
#pragma once

#include <string>
#include <sys/types.h>

class StderrWatch {
public:
    StderrWatch();
    ~StderrWatch();
    StderrWatch(const StderrWatch&) = delete;
    StderrWatch& operator=(const StderrWatch&) = delete;

    bool watching() const { return tee > 0; }
    // What has reached the copy so far (tee may still be a little behind).
    std::string writtenSoFar() const;
    // Ends the watch and answers everything written during it.
    std::string stop();

private:
    int savedStderr = -1;
    pid_t tee = -1;
    std::string copyPath;
};
