/*
 * Hands a batch of numbered tasks to threads that sleep between batches. One mutex guards the
 * batch's counters and the stop flag: run fills them in and waits, and work lets go of the mutex
 * only around a task. There is room for one batch, so a run must return before another starts.
 */
#include "platform/WorkerPool.h"

#include <algorithm>

unsigned WorkerPool::cores() {
    return std::max(1u, std::thread::hardware_concurrency());
}

WorkerPool::WorkerPool(unsigned threads) {
    const unsigned count = std::min(threads == 0 ? cores() : threads, mostThreads);
    workers.reserve(count);
    for (unsigned i = 0; i < count; ++i)
        workers.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> guard(lock);
        // Set under the lock, so a worker about to sleep cannot miss the wake.
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& worker : workers)
        worker.join();
}

void WorkerPool::run(int count, const std::function<void(int)>& task) {
    if (count <= 0)
        return;
    std::unique_lock<std::mutex> guard(lock);
    current = &task;
    taskCount = count;
    nextTask = 0;
    unfinished = count;
    ++batch;
    wake.notify_all();
    finished.wait(guard, [this] { return unfinished == 0; });
    current = nullptr;
}

// Each thread takes the next task of the batch until none is left, then
// sleeps until the next batch or the end.
void WorkerPool::work() {
    std::unique_lock<std::mutex> guard(lock);
    unsigned long seen = 0;
    for (;;) {
        wake.wait(guard, [&] { return stopping || (batch != seen && nextTask < taskCount); });
        if (stopping)
            return;
        while (nextTask < taskCount) {
            const int task = nextTask++;
            const std::function<void(int)>& job = *current;
            guard.unlock();
            job(task);
            guard.lock();
            // Counts tasks done, not taken: nextTask may have reached the end while others still
            // run.
            if (--unfinished == 0)
                finished.notify_one();
        }
        seen = batch;
    }
}
