// Other programs run by a test: in the background while the test goes on, or
// to their end with what they printed. A child dies with the test program, so
// a crashed or killed test leaves none behind.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// This process's environment, entry by entry ("NAME=value").
std::vector<std::string> currentEnvironment();

// An environment with some variables set ("NAME=value") or removed ("NAME").
std::vector<std::string> environmentWith(std::vector<std::string> env,
                                         const std::vector<std::string>& changes);
// This process's environment with those changes.
std::vector<std::string> environmentWith(const std::vector<std::string>& changes);

// A user account a child can run as.
struct Account {
    uid_t uid = 0;
    gid_t gid = 0;
    std::string home;
};
std::optional<Account> account(const char* name);

// How a child starts.
struct ProcessSetup {
    // Standard streams: `ownStream` keeps this process's, `noStream` is /dev/null.
    static constexpr int ownStream = -1;
    static constexpr int noStream = -2;

    ProcessSetup() = default;
    // With that whole environment.
    explicit ProcessSetup(std::vector<std::string> env) : environment(std::move(env)) {}

    // Its whole environment.
    std::vector<std::string> environment = currentEnvironment();
    // The account it takes before it starts, if not this process's.
    std::optional<Account> user;
    // Its working directory, if not this process's.
    std::string directory;
    // Its standard input: a descriptor, ownStream or noStream.
    int input = noStream;
    // Its standard output and standard error: a descriptor, ownStream or noStream.
    int output = ownStream;
};

// A program started in the background; ended when the object dies.
class ChildProcess {
public:
    ChildProcess() = default; // none
    explicit ChildProcess(const std::vector<std::string>& argv, const ProcessSetup& setup = {});
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // False when it could not start (no such program, no such account or
    // directory).
    bool started() const { return pid > 0; }
    pid_t id() const { return pid; }
    // True while the program has not ended.
    bool running();
    // Waits at most timeoutMs for the program to end by itself: its exit
    // status, or -1 when it did not end so (killed by a signal, or still
    // running).
    int waitForExit(int timeoutMs);
    // Asks the program to end (SIGTERM), after askMs makes it (SIGKILL), and
    // reaps it, if it still runs. Its wait status, or -1 when it never started.
    int stop(int askMs = 2000);

private:
    // Reaps the program if it has ended (waiting for that when `block`);
    // true when it has.
    bool reaped(bool block);

    pid_t pid = -1;
    int waitStatus = -1; // once reaped
};

// Runs a program to its end (at most timeoutMs; then it is asked to end and
// killed). status is its exit status, or -1 when it could not start, was
// killed or ran out of time; output is what it wrote to stdout and stderr
// (setup.output is not used).
struct RunResult {
    int status = -1;
    std::string output;
};
RunResult runProgram(const std::vector<std::string>& argv, const ProcessSetup& setup = {},
                     int timeoutMs = 60000);
