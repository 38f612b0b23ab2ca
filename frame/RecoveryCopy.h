// Keeping the recovery copy of the drawing up to date without the window
// feeling it: on the window's thread a change costs one copy of the shapes'
// plain fields (no toolkit object is shared with another thread: the
// toolkit's colours count their references without locks); a worker thread
// turns that copy into the drawing's text and writes the file. At most one
// copy waits: a newer one replaces it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include "files/DrawingFile.h"
#include "platform/RecoveryStore.h"
#include "shapes/Objects.h"

// One shape's stored fields, as plain numbers.
struct ShapeRecord {
    int kind; // a ShapeKind
    Point start, next;
    int width, style, bgstyle, radius;
    std::uint32_t pen, fill; // 0xRRGGBBAA
    std::uint32_t firstPoint, pointCount;
};

// A drawing's stored fields at one moment.
struct DrawingSnapshot {
    int width = 1, height = 1;
    std::vector<ShapeRecord> shapes;
    std::vector<Point> points; // the polylines' points, one after another
};

// The shapes [0, count) on a canvas of that size (at least 1 x 1).
void takeSnapshot(Object* const* shapes, int count, wxSize canvas, DrawingSnapshot& snapshot);
// The drawing's text of the snapshot, as drawingText writes it for the shapes.
std::string snapshotText(const DrawingSnapshot& snapshot);

// Why a copy could not be kept, as plain data: the worker finds it, and the
// window's thread words it (translations are looked up there only).
struct CopyProblem {
    std::optional<LimitBreach> limit; // the reader would refuse the drawing
    int error = 0;                    // or else the folder or file failed: errno
    std::string folder;               // the folder's path, as bytes
};

// The reason as the user reads it after "Could not keep a recovery copy: ".
// On the window's thread only.
wxString copyProblemText(const CopyProblem& problem);

// What keeps the copy from being read back: the first of the reader's limits
// the snapshot is beyond, if any.
std::optional<LimitBreach> beyondReaderLimits(const DrawingSnapshot& snapshot);

class RecoveryCopy {
public:
    // Told, on the worker thread and only the first time, why a copy could
    // not be written.
    using ProblemReport = std::function<void(const CopyProblem& problem)>;

    RecoveryCopy(std::string folder, ProblemReport report);
    // Whatever is queued is written first.
    ~RecoveryCopy();
    RecoveryCopy(const RecoveryCopy&) = delete;
    RecoveryCopy& operator=(const RecoveryCopy&) = delete;

    // A change ended: the drawing as it now is, to be written soon. An empty
    // drawing takes this program's copy away.
    void changed(DrawingSnapshot snapshot);
    // Waits until the last change is on disk.
    void flush();
    // The drawing was saved where it can be opened again: its copy goes.
    void saved();
    // The drawing is replaced or the program ends: its copy, up to date,
    // stays for File > Recover, and the next drawing gets a file of its own.
    void letGo();
    // Runs `use` on the store once the last change is on disk.
    void withStore(const std::function<void(RecoveryStore&)>& use);
    // Runs `use` on the store between two writes, not waiting for a copy
    // still queued: listing and reading other programs' files need no more.
    void withStoreBetweenWrites(const std::function<void(RecoveryStore&)>& use);
    // When the last write ended (for the benchmark).
    std::uint64_t writesDone();

private:
    void work();
    void write(const DrawingSnapshot& snapshot);

    RecoveryStore store;
    ProblemReport report;
    bool reported = false;

    std::mutex lock;
    std::condition_variable wake, idle;
    std::optional<DrawingSnapshot> pending;
    bool busy = false, hurry = false, stopping = false;
    std::uint64_t written = 0;
    std::chrono::steady_clock::time_point lastWrite;
    std::mutex storeLock;
    std::thread worker;
};
