/*
 * Starts programs with fork and exec, watches them without blocking, and makes sure they are
 * reaped. spawn() prepares everything that needs memory before the fork, and the child then
 * applies its ProcessSetup and reports a failed start through a pipe. ChildProcess owns the
 * resulting pid, and its state changes pass through reaped(), which clears the pid once the
 * program has ended. runProgram() builds on both: it collects output through a second pipe until
 * end of file or timeout, then asks for the exit status.
 */
#include "tests/support/Processes.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern "C" char** environ;

std::vector<std::string> currentEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    return env;
}

std::vector<std::string> environmentWith(std::vector<std::string> env,
                                         const std::vector<std::string>& changes) {
    for (const std::string& change : changes) {
        const std::string key = change.substr(0, change.find('='));
        env.erase(std::remove_if(env.begin(), env.end(),
                                 [&](const std::string& e) {
                                     // The "=" is part of the comparison, so a change to "HOME"
                                     // removes "HOME=/root" but keeps "HOMEDIR=/x".
                                     return e.compare(0, key.size() + 1, key + "=") == 0;
                                 }),
                  env.end());
        if (change.find('=') != std::string::npos)
            env.push_back(change);
    }
    return env;
}

std::vector<std::string> environmentWith(const std::vector<std::string>& changes) {
    return environmentWith(currentEnvironment(), changes);
}

std::optional<Account> account(const char* name) {
    const passwd* entry = getpwnam(name);
    if (!entry)
        return std::nullopt;
    // getpwnam() returns storage that a later lookup may overwrite, so the fields are copied out
    // here.
    return Account{entry->pw_uid, entry->pw_gid, entry->pw_dir};
}

namespace {

using Clock = std::chrono::steady_clock;

long msSince(Clock::time_point start) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

void pause5ms() {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// The result points into `strings`, which must outlive it and stay unchanged. The closing null is
// what exec uses to find the end of the list.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

// In the child: tells the parent why it could not start, and ends.
[[noreturn]] void failToStart(int report) {
    // Saved first, because write() may change errno.
    const int error = errno;
    if (write(report, &error, sizeof error) < 0) {
        // The parent then learns of it from the exit status alone.
    }
    _exit(127);
}

void redirect(int stream, int to, int devNull) {
    // dup2() gives the new descriptor no close-on-exec flag, so the stream survives exec although
    // devNull itself is closed by it.
    if (to == ProcessSetup::noStream)
        dup2(devNull, stream);
    else if (to != ProcessSetup::ownStream)
        dup2(to, stream);
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void becomeProgram(char* const* argv, char* const* envp, const ProcessSetup& setup,
                                pid_t parent, int report) {
    const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    redirect(STDIN_FILENO, setup.input, devNull);
    redirect(STDOUT_FILENO, setup.output, devNull);
    redirect(STDERR_FILENO, setup.output, devNull);
    const std::optional<Account>& user = setup.user;
    // The uid goes last: once it is given up, the process may no longer change its groups or gid.
    if (user && (setgroups(0, nullptr) != 0 || setgid(user->gid) != 0 || setuid(user->uid) != 0))
        failToStart(report);
    // After the change of user: a change of credentials clears this setting.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent died before prctl() took effect, no death signal would ever come. The child
    // has then been given another parent, which this comparison detects.
    if (getppid() != parent)
        _exit(125);
    if (!setup.directory.empty() && chdir(setup.directory.c_str()) != 0)
        failToStart(report);
    // Looks for a name without a slash in the PATH of this process, not in the PATH within envp.
    // It returns only on failure.
    execvpe(argv[0], argv, envp);
    failToStart(report);
}

// Starts a program; -1 when it could not start.
pid_t spawn(std::vector<std::string> argv, const ProcessSetup& setup) {
    // Copied before the fork, because allocating memory in the child is not async-signal-safe.
    std::vector<std::string> env = setup.environment;
    const std::vector<char*> args = pointers(argv);
    const std::vector<char*> envp = pointers(env);
    // Closed on exec: a child that reaches its program writes nothing to it.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return -1;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0)
        becomeProgram(args.data(), envp.data(), setup, parent, report[1]);
    // While the parent held this end open, the read below would never see end of file.
    close(report[1]);
    int error = 0;
    ssize_t got;
    // Blocks until the child executes its program or ends. A successful exec closes the pipe and
    // gives 0 bytes; a failed start gives the errno value, so got > 0 means failure. After a
    // failed fork it also reads 0 bytes, and pid is already -1.
    while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (pid > 0 && got > 0) {
        // Reaps the child that failed to start, so it does not stay behind as a zombie.
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const ProcessSetup& setup)
    : pid(spawn(argv, setup)) {}

ChildProcess::~ChildProcess() {
    stop();
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid(other.pid), waitStatus(other.waitStatus) {
    other.pid = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        // Ends the program held so far; overwriting its pid would leave it running with no owner.
        stop();
        pid = other.pid;
        waitStatus = other.waitStatus;
        other.pid = -1;
    }
    return *this;
}

bool ChildProcess::reaped(bool block) {
    if (pid <= 0)
        return true;
    int status = 0;
    const pid_t got = waitpid(pid, &status, block ? 0 : WNOHANG);
    if (got == 0 || (got < 0 && errno == EINTR))
        return false;
    // An error other than EINTR also counts as ended, with -1 for the unknown status.
    waitStatus = got == pid ? status : -1;
    // Cleared so that no later kill() reaches an unrelated process that was given the same number.
    // From here on started() returns false too.
    pid = -1;
    return true;
}

bool ChildProcess::running() {
    return !reaped(false);
}

int ChildProcess::waitForExit(int timeoutMs) {
    const Clock::time_point start = Clock::now();
    while (!reaped(false)) {
        if (msSince(start) > timeoutMs)
            return -1;
        pause5ms();
    }
    // waitStatus is the raw wait value: exit code 3 is stored as 768 and returned as 3.
    return waitStatus != -1 && WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
}

int ChildProcess::stop(int askMs) {
    if (reaped(false))
        return waitStatus;
    kill(pid, SIGTERM);
    const Clock::time_point start = Clock::now();
    while (!reaped(false)) {
        if (msSince(start) > askMs) {
            kill(pid, SIGKILL);
            // Blocks in waitpid() and repeats only when a signal interrupts it.
            while (!reaped(true)) {
            }
            break;
        }
        pause5ms();
    }
    return waitStatus;
}

RunResult runProgram(const std::vector<std::string>& argv, const ProcessSetup& setup,
                     int timeoutMs) {
    RunResult result;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return result;
    ProcessSetup collected = setup;
    collected.output = fds[1];
    ChildProcess child(argv, collected);
    // Only the child's copies may stay open, or the read loop would never reach end of file.
    close(fds[1]);
    if (!child.started()) {
        close(fds[0]);
        result.output = "cannot start " + argv[0];
        return result;
    }
    const Clock::time_point start = Clock::now();
    bool timedOut = false;
    for (;;) {
        if (msSince(start) > timeoutMs) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        // Wakes at least every 50 ms so that the time limit is checked even when the program
        // prints nothing.
        if (poll(&p, 1, 50) <= 0)
            continue;
        char buffer[65536];
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        result.output.append(buffer, static_cast<size_t>(got));
    }
    close(fds[0]);
    if (!timedOut) {
        // Output and exit share one limit: with 60000 ms allowed and 1500 used, 58500 remain.
        const int left = std::max(0, timeoutMs - static_cast<int>(msSince(start)));
        result.status = child.waitForExit(left);
        // waitForExit() gives -1 both for a program killed by a signal and for one still running;
        // this tells them apart.
        timedOut = child.running();
    }
    if (timedOut) {
        result.status = -1;
        child.stop(100);
        result.output += "\n(killed after " + std::to_string(timeoutMs) + " ms)";
    }
    return result;
}
