/*
 * Routes standard error through a pipe into a forked tee, which appends to a temporary file and
 * passes the text on. The constructor sets this up, and stop() restores the stream, waits for tee,
 * then reads and deletes the file.
 */
#include "tests/support/StderrWatch.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

StderrWatch::StderrWatch() {
    char name[] = "/tmp/ombrel-stderr-XXXXXX";
    const int copy = mkstemp(name);
    if (copy < 0)
        return;
    close(copy);
    copyPath = name;

    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    std::fflush(stderr);
    // Numbered 3 or higher, clear of the standard streams, and closed on exec so that programs
    // started later do not inherit it.
    savedStderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    tee = fork();
    if (tee == 0) {
        // tee reads the pipe, writes the copy and the real standard error.
        dup2(fds[0], STDIN_FILENO);
        dup2(savedStderr, STDOUT_FILENO);
        execlp("tee", "tee", "-a", name, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[0]);
    if (tee > 0)
        dup2(fds[1], STDERR_FILENO);
    close(fds[1]);
}

StderrWatch::~StderrWatch() {
    stop();
}

std::string StderrWatch::writtenSoFar() const {
    std::ifstream file(copyPath);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Resets the fields as it goes, so the destructor's call after an explicit stop() finds nothing
// left to do.
std::string StderrWatch::stop() {
    if (tee > 0) {
        std::fflush(stderr);
        dup2(savedStderr, STDERR_FILENO); // the pipe's last writer is gone: tee ends
        // ... unless a program started meanwhile still holds it open.
        for (int round = 0; round < 1000 && waitpid(tee, nullptr, WNOHANG) == 0; ++round)
            usleep(10000);
        // Zero means tee still runs after about ten seconds (1000 rounds of 10 ms). If the loop
        // already reaped it, this returns -1.
        if (waitpid(tee, nullptr, WNOHANG) == 0) {
            kill(tee, SIGTERM);
            waitpid(tee, nullptr, 0);
        }
        tee = -1;
    }
    if (savedStderr >= 0) {
        close(savedStderr);
        savedStderr = -1;
    }
    std::string written;
    if (!copyPath.empty()) {
        written = writtenSoFar();
        std::remove(copyPath.c_str());
        copyPath.clear();
    }
    return written;
}
