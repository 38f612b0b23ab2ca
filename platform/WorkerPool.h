// A few threads kept for the life of a window, to share out a piece of work
// that splits into independent tasks (the bands of a full rendering). The
// thread that hands the work out waits until every task is done. The tasks
// must touch no toolkit object: the toolkit is not thread-safe.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class WorkerPool {
public:
    // One thread per core when `threads` is 0; at most `mostThreads`.
    explicit WorkerPool(unsigned threads = 0);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    static constexpr unsigned mostThreads = 64;
    // The processor's cores, as the system counts them (at least 1).
    static unsigned cores();

    unsigned size() const { return static_cast<unsigned>(workers.size()); }

    // Runs task(0) .. task(count - 1) on the pool's threads, each task once,
    // in any order and at once, and returns when all are done.
    void run(int count, const std::function<void(int)>& task);

private:
    void work();

    std::vector<std::thread> workers;
    std::mutex lock;
    std::condition_variable wake, finished;
    const std::function<void(int)>* current = nullptr;
    int taskCount = 0;
    int nextTask = 0;
    int unfinished = 0;
    unsigned long batch = 0;
    bool stopping = false;
};
