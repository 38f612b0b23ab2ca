/* Starts a program and reports how long it took from exec until the X server
 * mapped a top-level window with the given title, and how much memory the
 * program then held:
 *     time-to-window TITLE PROGRAM [ARG...]
 * prints "MILLISECONDS RESIDENT_KIB PROCESSOR_MILLISECONDS" (the last: the
 * time all its threads ran, which the machine's load hardly changes) and
 * ends the program. Exit status 1 when
 * the program ended, or 60 seconds passed, before such a window was mapped.
 * It watches the root window's children, so it needs a display without a
 * window manager that reparents (Xvfb as tools/start-time.sh runs it). */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double nowMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int titled(Display* display, Window window, const char* title) {
    XTextProperty name;
    int same = 0;
    if (XGetWMName(display, window, &name) && name.value) {
        same = strcmp((const char*)name.value, title) == 0;
        XFree(name.value);
    }
    return same;
}

// Processor time of all the program's threads so far, in nanoseconds.
static long long processorNs(pid_t pid) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/task", (int)pid);
    DIR* tasks = opendir(path);
    long long total = 0;
    struct dirent* task;
    while (tasks && (task = readdir(tasks))) {
        char file[512];
        long long ns = 0;
        snprintf(file, sizeof file, "%s/%s/schedstat", path, task->d_name);
        FILE* stat = task->d_name[0] != '.' ? fopen(file, "r") : NULL;
        if (stat && fscanf(stat, "%lld", &ns) == 1)
            total += ns;
        if (stat)
            fclose(stat);
    }
    if (tasks)
        closedir(tasks);
    return total;
}

static long residentKib(pid_t pid) {
    char path[64], line[256];
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    FILE* status = fopen(path, "r");
    long kib = -1;
    while (status && fgets(line, sizeof line, status))
        if (sscanf(line, "VmRSS: %ld", &kib) == 1)
            break;
    if (status)
        fclose(status);
    return kib;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: time-to-window TITLE PROGRAM [ARG...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "time-to-window: no display\n");
        return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const double start = nowMs();
    const pid_t child = fork();
    if (child == 0) {
        close(ConnectionNumber(display));
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    double mappedAt = -1;
    while (mappedAt < 0 && nowMs() - start < 60000) {
        if (!XPending(display)) {
            struct pollfd wait = {ConnectionNumber(display), POLLIN, 0};
            if (waitpid(child, NULL, WNOHANG) == child)
                return 1;
            poll(&wait, 1, 100);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && titled(display, event.xmap.window, argv[1]))
            mappedAt = nowMs();
    }
    const long long cpuNs = processorNs(child);
    const long kib = residentKib(child);
    kill(child, SIGTERM);
    waitpid(child, NULL, 0);
    if (mappedAt < 0)
        return 1;
    printf("%.1f %ld %.1f\n", mappedAt - start, kib, cpuNs / 1e6);
    return 0;
}
