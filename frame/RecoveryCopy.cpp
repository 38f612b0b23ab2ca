/*
 * Keeps the drawing's latest state in the recovery store from one worker thread. The window's
 * thread copies the live shapes into plain records with takeSnapshot() and hands them to
 * changed(), where a newer snapshot replaces one still waiting in `pending`. The worker then
 * rebuilds shapes from the records, turns them into text and gives that to the store. `lock`
 * guards the waiting snapshot and the flags around it, `storeLock` guards the store; code that
 * needs both takes `lock` first, and keeping that order avoids a deadlock.
 */
#include "frame/RecoveryCopy.h"

#include <wx/log.h>

#include "files/DrawingFile.h"
#include "platform/FileNames.h"
#include "platform/Translation.h"
#include "shapes/ShapeFactory.h"

namespace {

// Writes follow each other at least this far apart: a burst of changes
// costs one write, and every change is on disk well within a second.
constexpr std::chrono::milliseconds writeSpacing(200);

std::uint32_t packed(const wxColour& colour) {
    // As the writer sees a colour never set: opaque black.
    if (!colour.IsOk())
        return 0x000000ffu;
    // Red takes the top byte and alpha the lowest, so opaque red becomes 0xff0000ff; unpacked()
    // must split it in the same order.
    return (std::uint32_t(colour.Red()) << 24) | (std::uint32_t(colour.Green()) << 16) |
           (std::uint32_t(colour.Blue()) << 8) | colour.Alpha();
}

wxColour unpacked(std::uint32_t rgba) {
    return wxColour(rgba >> 24, (rgba >> 16) & 255, (rgba >> 8) & 255, rgba & 255);
}

} // namespace

// Copies values rather than pointers, so the worker can read the snapshot while the window goes on
// changing the shapes.
void takeSnapshot(Object* const* shapes, int count, wxSize canvas, DrawingSnapshot& snapshot) {
    snapshot.width = std::max(canvas.x, 1);
    snapshot.height = std::max(canvas.y, 1);
    snapshot.shapes.clear();
    snapshot.points.clear();
    snapshot.shapes.reserve(count > 0 ? count : 0);
    for (int i = 0; i < count; ++i) {
        const Object& shape = *shapes[i];
        const ShapeKindInfo* kind = kindOf(shape);
        if (!kind)
            continue; // every shape the program makes is of a known kind
        // The shape's points begin where the shared list ends now: after a polyline of three
        // points, the next one gets 3. The count stays 0 for kinds without a point list.
        ShapeRecord record{static_cast<int>(kind->kind),
                           shape.startPoint,
                           shape.nextPoint,
                           shape.width,
                           shape.style,
                           shape.bgstyle,
                           shape.r,
                           packed(shape.fgcol),
                           packed(shape.bgcol),
                           static_cast<std::uint32_t>(snapshot.points.size()),
                           0};
        if (kind->pointList) {
            // A polyline with no point yet paints to its first slot, as the writer says.
            const auto& line = static_cast<const Poly&>(shape);
            const int points = line.count() > 0 ? line.count() : 1;
            for (int p = 0; p < points; ++p)
                snapshot.points.push_back(line.at(p));
            record.pointCount = static_cast<std::uint32_t>(points);
        }
        snapshot.shapes.push_back(record);
    }
}

// `owned` keeps the rebuilt shapes alive while drawingText reads them through the bare pointers in
// `shapes`.
std::string snapshotText(const DrawingSnapshot& snapshot) {
    std::vector<std::unique_ptr<Object>> owned;
    std::vector<Object*> shapes;
    owned.reserve(snapshot.shapes.size());
    shapes.reserve(snapshot.shapes.size());
    for (const ShapeRecord& record : snapshot.shapes) {
        std::unique_ptr<Object> shape =
            makeShape(static_cast<ShapeKind>(record.kind), record.start, record.radius);
        shape->startPoint = record.start;
        shape->nextPoint = record.next;
        shape->width = record.width;
        shape->style = record.style;
        shape->bgstyle = record.bgstyle;
        shape->r = record.radius;
        shape->fgcol = unpacked(record.pen);
        shape->bgcol = unpacked(record.fill);
        if (auto* line = dynamic_cast<Poly*>(shape.get()))
            for (std::uint32_t p = 0; p < record.pointCount; ++p)
                line->setPoint(snapshot.points[record.firstPoint + p]);
        shapes.push_back(shape.get());
        owned.push_back(std::move(shape));
    }
    return drawingText(shapes.data(), static_cast<int>(shapes.size()),
                       wxSize(snapshot.width, snapshot.height));
}

// Works on the records, so a drawing past a limit is turned down before its text is built.
std::optional<LimitBreach> beyondReaderLimits(const DrawingSnapshot& snapshot) {
    if (auto breach = countsBeyondLimits(snapshot.shapes.size(), snapshot.points.size(),
                                         wxSize(snapshot.width, snapshot.height)))
        return breach;
    for (const ShapeRecord& record : snapshot.shapes) {
        // N_ marks the words for translation without translating them; the sentence is put
        // together later, in copyProblemText.
        if (auto breach = pointBeyondLimits(record.start, N_("start point")))
            return breach;
        if (auto breach = pointBeyondLimits(record.next, N_("second point")))
            return breach;
    }
    for (Point p : snapshot.points)
        if (auto breach = pointBeyondLimits(p, N_("point")))
            return breach;
    return std::nullopt;
}

wxString copyProblemText(const CopyProblem& problem) {
    // Tested first because a breach comes with error 0 and an empty folder, which would make no
    // useful message.
    if (problem.limit)
        return wxString::FromUTF8(limitSentence(*problem.limit));
    return shownFileNameBytes(problem.folder) + ": " + wxSysErrorMsgStr(problem.error);
}

RecoveryCopy::RecoveryCopy(std::string folder, ProblemReport report)
    : store(std::move(folder)), report(std::move(report)) {
    worker = std::thread([this] { work(); });
}

// A change still waiting is written before the thread ends, and `hurry` spares it the spacing. The
// lock is given up before the join, since the worker needs it to finish.
RecoveryCopy::~RecoveryCopy() {
    {
        std::lock_guard<std::mutex> hold(lock);
        stopping = true;
        hurry = true;
    }
    wake.notify_all();
    worker.join();
}

void RecoveryCopy::changed(DrawingSnapshot snapshot) {
    {
        std::lock_guard<std::mutex> hold(lock);
        pending = std::move(snapshot);
    }
    wake.notify_all();
}

void RecoveryCopy::flush() {
    std::unique_lock<std::mutex> hold(lock);
    hurry = true;
    wake.notify_all();
    // `pending` is already empty during a write, so `busy` is needed too. A write that failed also
    // ends the wait.
    idle.wait(hold, [this] { return !pending && !busy; });
    // Later writes are spaced again, unless the object is being destroyed.
    hurry = stopping;
}

void RecoveryCopy::saved() {
    std::unique_lock<std::mutex> hold(lock);
    pending.reset();
    // A write under way must end first, or it could put back the copy that is forgotten next.
    idle.wait(hold, [this] { return !busy; });
    std::lock_guard<std::mutex> holdStore(storeLock);
    store.forget();
}

void RecoveryCopy::letGo() {
    flush();
    std::lock_guard<std::mutex> holdStore(storeLock);
    store.release();
}

// `use` sees the store with the last change handled. It must not call a method here that takes
// `storeLock`, which is already held.
void RecoveryCopy::withStore(const std::function<void(RecoveryStore&)>& use) {
    flush();
    std::lock_guard<std::mutex> holdStore(storeLock);
    use(store);
}

void RecoveryCopy::withStoreBetweenWrites(const std::function<void(RecoveryStore&)>& use) {
    std::lock_guard<std::mutex> holdStore(storeLock);
    use(store);
}

std::uint64_t RecoveryCopy::writesDone() {
    std::lock_guard<std::mutex> hold(lock);
    // Counts finished rounds of the worker, including those that failed or removed the copy.
    return written;
}

void RecoveryCopy::work() {
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
        wake.wait(hold, [this] { return stopping || pending; });
        if (!pending)
            return; // stopping, and nothing left to write
        // A burst of changes waits for its last one.
        wake.wait_until(hold, lastWrite + writeSpacing, [this] { return hurry; });
        if (!pending)
            continue; // the drawing was saved meanwhile
        DrawingSnapshot snapshot = std::move(*pending);
        pending.reset();
        busy = true;
        // Unlocked during the write, so that changed() need not wait for it.
        hold.unlock();
        write(snapshot);
        hold.lock();
        busy = false;
        ++written;
        // Spacing runs from the end of a write: after one ending at 1000 ms, changes at 1050 and
        // 1150 share a single write at about 1200.
        lastWrite = std::chrono::steady_clock::now();
        idle.notify_all();
    }
}

void RecoveryCopy::write(const DrawingSnapshot& snapshot) {
    std::optional<CopyProblem> problem;
    if (snapshot.shapes.empty()) {
        std::lock_guard<std::mutex> holdStore(storeLock);
        store.forget();
    } else if (auto breach = beyondReaderLimits(snapshot)) {
        // A copy the reader would refuse is not written: the one kept before stays.
        problem = CopyProblem{breach, 0, {}};
    } else {
        // The text is made before `storeLock` is taken, so withStoreBetweenWrites() does not wait
        // for it.
        const std::string text = snapshotText(snapshot);
        std::lock_guard<std::mutex> holdStore(storeLock);
        int error = 0;
        if (!store.keep(text, error))
            problem = CopyProblem{std::nullopt, error, store.folder()};
    }
    // One problem is reported in the object's lifetime, on the worker's thread; later ones stay
    // silent.
    if (problem && !reported) {
        reported = true;
        if (report)
            report(*problem);
    }
}
