// Edit > Copy picture, read back by another program: xclip asks the X
// clipboard for its types and for the picture while the window serves it,
// ImageMagick decodes the PNG, and both are compared with the files Save
// writes at the same moment. A clipboard manager of the test's own checks the
// hand-over that keeps the picture after the program has closed. The
// clipboard belongs to the whole display, so each case runs on a display of
// its own, where no other test copies.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <optional>
#include <poll.h>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include <wx/app.h>
#include <wx/statusbr.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include "files/DrawingFile.h"
#include "tests/support/BmpReader.h"
#include "tests/support/FrameDriver.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/Processes.h"
#include "tests/support/Scratch.h"
#include "tests/support/Screen.h"

// Last: its macros (None, Status, ...) would clash with names above.
#include <X11/Xlib.h>

namespace {

const wxSize canvasSize(500, 360);
const char* const copiedText = "Copied the picture to the clipboard";

// What a program that reads the clipboard printed, and its exit status.
struct Pasted {
    int status = -1;
    std::vector<unsigned char> bytes;

    std::string text() const { return std::string(bytes.begin(), bytes.end()); }
};

// Runs a program that talks to the window system while this process keeps
// serving its own windows: the clipboard's owner is this process, and the
// program waits for its answers. Its output goes to a file.
Pasted runWhileServing(const std::vector<std::string>& argv, const ScratchDir& dir) {
    static int runs = 0;
    const wxString file = dir.file(wxString::Format("out-%d", ++runs));
    ProcessSetup setup;
    setup.output = open(file.utf8_string().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ChildProcess child(argv, setup);
    close(setup.output);
    Pasted pasted;
    if (!child.started())
        return pasted;
    wxStopWatch clock;
    while (child.running() && clock.Time() < 60000) {
        FrameDriver::pump();
        wxMilliSleep(2);
    }
    pasted.status = child.waitForExit(0);
    pasted.bytes = readFileBytes(file);
    return pasted;
}

// The clipboard's content of one type, as xclip reads it.
Pasted xclipRead(const std::string& type, const ScratchDir& dir) {
    return runWhileServing({"xclip", "-selection", "clipboard", "-t", type, "-o"}, dir);
}

std::set<std::string> lines(const std::string& text) {
    std::set<std::string> all;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        all.insert(line);
    return all;
}

// A PNG file decoded by ImageMagick into 8-bit red, green and blue.
wxImage decodePng(const wxString& file, wxSize size) {
    const wxString raw = file + ".rgb";
    const RunResult result = runProgram(
        {"convert", "png:" + file.utf8_string(), "-depth", "8", "rgb:" + raw.utf8_string()}, {},
        60000);
    EXPECT_EQ(result.status, 0) << result.output;
    const std::vector<unsigned char> rgb = readFileBytes(raw);
    if (rgb.size() != static_cast<size_t>(size.x) * size.y * 3) {
        ADD_FAILURE() << file << " decodes to " << rgb.size() << " bytes, not " << size.x << "x"
                      << size.y << " pixels";
        return wxImage();
    }
    wxImage image(size.x, size.y, false);
    std::copy(rgb.begin(), rgb.end(), image.GetData());
    return image;
}

bool writeFile(const wxString& path, const std::vector<unsigned char>& bytes) {
    FILE* out = fopen(path.utf8_string().c_str(), "wb");
    if (!out)
        return false;
    const bool written = fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return fclose(out) == 0 && written;
}

// The names of a PNG file's chunks, in order, read from its bytes.
std::vector<std::string> pngChunks(const std::vector<unsigned char>& png) {
    static const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::string> names;
    if (png.size() < sizeof signature || !std::equal(signature, signature + 8, png.begin()))
        return names;
    size_t at = sizeof signature;
    while (at + 12 <= png.size()) {
        const size_t length = size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 |
                              size_t(png[at + 2]) << 8 | size_t(png[at + 3]);
        names.emplace_back(png.begin() + at + 4, png.begin() + at + 8);
        at += 12 + length;
    }
    return names;
}

// A clipboard manager as desktops run one, on a connection of its own in a
// thread of its own: it owns CLIPBOARD_MANAGER and, whenever a program asks it
// to save the clipboard (SAVE_TARGETS), reads every type the clipboard offers
// from that program, as it would to serve them once the program has gone. A
// slow one (`holdMs` > 0) keeps each request waiting until another comes or
// that long has passed.
class ClipboardManager {
public:
    explicit ClipboardManager(int holdMs = 0) : holdMs(holdMs), worker([this] { run(); }) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return state != State::Starting; });
    }
    ~ClipboardManager() {
        stopping = true;
        worker.join();
    }
    ClipboardManager(const ClipboardManager&) = delete;
    ClipboardManager& operator=(const ClipboardManager&) = delete;

    bool ready() {
        std::lock_guard<std::mutex> lock(mutex);
        return state != State::Failed;
    }
    // Waits (while the caller's windows are served) until the clipboard was
    // saved; what it held, type by type, or nothing after a while.
    std::map<std::string, std::vector<unsigned char>> waitForSaved() {
        wxStopWatch clock;
        while (!isSaved() && clock.Time() < 30000) {
            FrameDriver::pump();
            wxMilliSleep(2);
        }
        std::lock_guard<std::mutex> lock(mutex);
        return saved;
    }
    std::string problem() {
        std::lock_guard<std::mutex> lock(mutex);
        return trouble;
    }
    // How many requests to save it has answered.
    int answered() {
        std::lock_guard<std::mutex> lock(mutex);
        return answers;
    }

private:
    enum class State { Starting, Waiting, Saved, Failed };
    static constexpr long testLimit = 60000;

    bool isSaved() {
        std::lock_guard<std::mutex> lock(mutex);
        return state == State::Saved || state == State::Failed;
    }
    void become(State next, const std::string& why = "") {
        std::lock_guard<std::mutex> lock(mutex);
        state = next;
        trouble = why;
        changed.notify_all();
    }

    void run() {
        display = XOpenDisplay(nullptr);
        if (!display)
            return become(State::Failed, "no display");
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(display, window, PropertyChangeMask);
        const Atom manager = atom("CLIPBOARD_MANAGER");
        XSetSelectionOwner(display, manager, window, CurrentTime);
        if (XGetSelectionOwner(display, manager) != window) {
            XCloseDisplay(display);
            return become(State::Failed, "could not own CLIPBOARD_MANAGER");
        }
        become(State::Waiting);
        XEvent other;
        for (;;) {
            while (requests.empty() && !stopping && clock.Time() < testLimit)
                nextEvent(other, testLimit, 1);
            if (requests.empty())
                break;
            const long until = clock.Time() + holdMs;
            while (holdMs > 0 && nextEvent(other, until, 2)) {
            }
            const XSelectionRequestEvent request = requests.front();
            requests.pop_front();
            std::map<std::string, std::vector<unsigned char>> copy;
            const bool read = saveClipboard(copy);
            // Counted before the answer goes out: the answer is what lets the
            // program's hand-over, and so its end, go on.
            {
                std::lock_guard<std::mutex> lock(mutex);
                saved = copy;
                ++answers;
            }
            if (!read)
                become(State::Failed, "could not read the clipboard");
            else if (!isSaved())
                become(State::Saved);
            answer(request, read);
        }
        if (!isSaved())
            become(State::Failed, "nobody asked to save the clipboard");
        XCloseDisplay(display);
    }

    Atom atom(const char* name) { return XInternAtom(display, name, False); }

    bool isSaveRequest(const XEvent& event) {
        return event.type == SelectionRequest &&
               event.xselectionrequest.selection == atom("CLIPBOARD_MANAGER") &&
               event.xselectionrequest.target == atom("SAVE_TARGETS");
    }

    // The next event that is not a request to save (those queue up): false
    // when none comes before `until` on the clock, or once `waiting` requests
    // are queued.
    bool nextEvent(XEvent& event, long until = testLimit, size_t waiting = size_t(-1)) {
        while (!stopping && clock.Time() < until && requests.size() < waiting) {
            if (XPending(display) > 0) {
                XNextEvent(display, &event);
                if (!isSaveRequest(event))
                    return true;
                requests.push_back(event.xselectionrequest);
                continue;
            }
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            poll(&connection, 1, 20);
        }
        return false;
    }

    // Every type the clipboard offers, read from its owner.
    bool saveClipboard(std::map<std::string, std::vector<unsigned char>>& copy) {
        std::vector<unsigned char> list;
        if (!convert(atom("TARGETS"), list))
            return false;
        const Atom* types = reinterpret_cast<const Atom*>(list.data());
        for (size_t i = 0; i < list.size() / sizeof(Atom); ++i) {
            char* name = XGetAtomName(display, types[i]);
            const std::string type = name ? name : "";
            XFree(name);
            if (type.find('/') == std::string::npos) // TARGETS, TIMESTAMP, ...
                continue;
            if (!convert(types[i], copy[type]))
                return false;
        }
        return true;
    }

    // One type of the clipboard, also when it comes in parts (INCR).
    bool convert(Atom type, std::vector<unsigned char>& bytes) {
        const Atom property = atom("OMBREL_TEST_SAVED");
        XConvertSelection(display, atom("CLIPBOARD"), type, property, window, CurrentTime);
        XEvent event;
        do {
            if (!nextEvent(event))
                return false;
        } while (event.type != SelectionNotify);
        if (event.xselection.property == None)
            return false;
        Atom kind = None;
        if (!take(property, bytes, kind))
            return false;
        if (kind != atom("INCR"))
            return true;
        bytes.clear();
        for (;;) {
            if (!nextEvent(event))
                return false;
            if (event.type != PropertyNotify || event.xproperty.state != PropertyNewValue ||
                event.xproperty.atom != property)
                continue;
            std::vector<unsigned char> part;
            if (!take(property, part, kind))
                return false;
            if (part.empty())
                return true;
            bytes.insert(bytes.end(), part.begin(), part.end());
        }
    }

    // Reads and deletes a property of our window.
    bool take(Atom property, std::vector<unsigned char>& bytes, Atom& kind) {
        int format = 0;
        unsigned long items = 0, left = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, property, 0, 64 * 1024 * 1024, True,
                               AnyPropertyType, &kind, &format, &items, &left, &data) != Success)
            return false;
        // 32-bit items come as longs.
        const size_t size = format == 32 ? sizeof(long) : size_t(format / 8);
        bytes.assign(data, data + items * size);
        XFree(data);
        return true;
    }

    void answer(const XSelectionRequestEvent& request, bool saved) {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.property = saved ? request.property : None;
        reply.xselection.time = request.time;
        XSendEvent(display, request.requestor, False, NoEventMask, &reply);
        XFlush(display);
    }

    const int holdMs;
    std::deque<XSelectionRequestEvent> requests;
    int answers = 0;
    std::atomic<bool> stopping{false};
    wxStopWatch clock;
    std::mutex mutex;
    std::condition_variable changed;
    State state = State::Starting;
    std::string trouble;
    std::map<std::string, std::vector<unsigned char>> saved;
    Display* display = nullptr;
    Window window = 0;
    std::thread worker; // last: it starts once everything above is there
};

class CopyPicture : public testing::Test {
protected:
    void SetUp() override {
        ranElsewhere = rerunOnOwnDisplay();
        if (ranElsewhere)
            return;
        ASSERT_FALSE(dir.path.empty());
        window.emplace(canvasSize);
        answers.emplace();
        ASSERT_EQ(ui()->GetClientSize(), canvasSize);
    }

    FrameDriver& ui() { return *window; }

    // A drawing with colours, a thick outline and a freehand line.
    void drawSomething() {
        answers->pickColour(wxColour(200, 30, 40));
        ui().command(ID_TOOL_BACKGROUND_1053); // the fill of new shapes
        ui().command(ID_TOOL_RECTANGLE_1043);
        ui().drag({{30, 40}, {31, 41}, {220, 180}});
        ui().setSpin(ID_PENWIDTH_1050, 5);
        ui().command(ID_TOOL_CIRCLE_1044);
        ui().drag({{330, 200}, {331, 201}, {400, 250}});
        ui().command(ID_TOOL_PEN_1045);
        ui().drag({{40, 300}, {90, 260}, {150, 330}, {260, 280}, {480, 340}});
    }

    void copy() {
        ui().command(ID_MNU_COPYPICTURE_1087);
        EXPECT_EQ(ui()->SB->GetStatusText(0), copiedText);
    }

    // Saves through File > Save into the scratch folder, and reads the file.
    std::vector<unsigned char> saved(const wxString& name) {
        answers->chooseFile(dir.path, name);
        ui().command(ID_MNU_SAVE_1007);
        EXPECT_EQ(ui()->SB->GetStatusText(0), "Saved to: " + dir.file(name));
        return readFileBytes(dir.file(name));
    }

    // The clipboard's PNG, written to a file and decoded by ImageMagick.
    wxImage pastedPicture(const std::string& name) {
        const Pasted png = xclipRead("image/png", dir);
        EXPECT_EQ(png.status, 0) << png.text();
        const wxString file = dir.file(name);
        EXPECT_TRUE(writeFile(file, png.bytes));
        return decodePng(file, canvasSize);
    }

    bool ranElsewhere = false; // the case ran in a child on its own display
    ScratchDir dir;
    std::optional<FrameDriver> window;
    std::optional<ModalAnswers> answers;
};

TEST_F(CopyPicture, OffersAPngPictureAndAnSvgDrawing) {
    if (ranElsewhere)
        return;
    drawSomething();
    copy();
    const Pasted targets = xclipRead("TARGETS", dir);
    ASSERT_EQ(targets.status, 0) << targets.text();
    const std::set<std::string> types = lines(targets.text());
    EXPECT_EQ(types.count("image/png"), 1u) << targets.text();
    EXPECT_EQ(types.count("image/svg+xml"), 1u) << targets.text();
    // Nothing the toolkit would encode again in a way of its own.
    for (const char* other : {"image/bmp", "image/jpeg", "image/tiff", "UTF8_STRING"})
        EXPECT_EQ(types.count(other), 0u) << other;
}

// In edit mode too: the anchors are not part of the picture.
TEST_F(CopyPicture, ThePngIsTheSavedPngAndShowsTheSavedBmp) {
    if (ranElsewhere)
        return;
    drawSomething();
    ui().toggleEditMode();
    copy();
    const std::vector<unsigned char> png = saved("drawing.png");
    saved("drawing.bmp");
    const BmpFile bmp = readBmpFile(dir.file("drawing.bmp"));
    ASSERT_TRUE(bmp.ok) << bmp.error;
    ASSERT_EQ(wxSize(bmp.width, bmp.height), canvasSize);

    const Pasted pasted = xclipRead("image/png", dir);
    ASSERT_EQ(pasted.status, 0) << pasted.text();
    EXPECT_TRUE(pasted.bytes == png)
        << "the clipboard's PNG (" << pasted.bytes.size() << " bytes) differs from the saved one ("
        << png.size() << " bytes)";
    const wxImage decoded = pastedPicture("pasted.png");
    ASSERT_TRUE(decoded.IsOk());
    EXPECT_TRUE(samePixels(decoded, bmp.pixels));
    // The drawing is there: the red fill and the white background.
    EXPECT_EQ(pixelAt(decoded, 120, 110), wxColour(200, 30, 40));
    EXPECT_EQ(pixelAt(decoded, 300, 100), *wxWHITE);
}

TEST_F(CopyPicture, TheSvgIsTheSavedSvg) {
    if (ranElsewhere)
        return;
    drawSomething();
    copy();
    const std::vector<unsigned char> svg = saved("drawing.svg");
    ASSERT_FALSE(svg.empty());
    const Pasted pasted = xclipRead("image/svg+xml", dir);
    ASSERT_EQ(pasted.status, 0) << pasted.text();
    EXPECT_EQ(pasted.text(), std::string(svg.begin(), svg.end()));
    EXPECT_NE(pasted.text().find("<polyline"), std::string::npos);
}

// A pasted picture that another program keeps as a file opens again as the
// drawing: the PNG carries it in a text chunk, the SVG in its metadata.
TEST_F(CopyPicture, BothCarryTheDrawing) {
    if (ranElsewhere)
        return;
    drawSomething();
    copy();
    const int count = ui()->itemsCount + 1;
    ASSERT_EQ(count, 3);
    const std::string drawn = drawingText(ui()->arrObj.get(), count, canvasSize);
    for (const char* type : {"image/png", "image/svg+xml"}) {
        SCOPED_TRACE(type);
        const Pasted pasted = xclipRead(type, dir);
        ASSERT_EQ(pasted.status, 0) << pasted.text();
        if (std::string(type) == "image/png") {
            const std::vector<std::string> chunks = pngChunks(pasted.bytes);
            EXPECT_NE(std::find(chunks.begin(), chunks.end(), "iTXt"), chunks.end());
        } else {
            EXPECT_NE(pasted.text().find("<metadata"), std::string::npos);
        }
        const DrawingRead read = readDrawing(pasted.bytes.data(), pasted.bytes.size());
        ASSERT_TRUE(read.ok()) << read.problem();
        EXPECT_EQ(read.value().canvas, canvasSize);
        ASSERT_EQ(read.value().shapes.size(), size_t(count));
        std::vector<Object*> shapes;
        for (const auto& shape : read.value().shapes)
            shapes.push_back(shape.get());
        EXPECT_EQ(drawingText(shapes.data(), count, canvasSize), drawn);
    }
}

// Where the desktop runs a clipboard manager, the program hands the picture
// over as it copies it: the manager has both types, the saved files' bytes.
TEST_F(CopyPicture, AClipboardManagerGetsBothTypesToKeep) {
    if (ranElsewhere)
        return;
    ClipboardManager manager;
    ASSERT_TRUE(manager.ready()) << manager.problem();
    drawSomething();
    copy();
    const auto kept = manager.waitForSaved();
    ASSERT_EQ(manager.problem(), "");
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_TRUE(kept.at("image/png") == saved("kept.png"));
    EXPECT_TRUE(kept.at("image/svg+xml") == saved("kept.svg"));
}

TEST_F(CopyPicture, AnEmptyDrawingIsAWhitePicture) {
    if (ranElsewhere)
        return;
    copy();
    const wxImage decoded = pastedPicture("empty.png");
    ASSERT_TRUE(decoded.IsOk());
    EXPECT_EQ(countPixels(decoded, *wxWHITE), canvasSize.x * canvasSize.y);
}

// The clipboard holds what the canvas showed when the command came, and a
// second copy replaces it.
TEST_F(CopyPicture, TheClipboardKeepsThePictureOfTheMomentOfCopying) {
    if (ranElsewhere)
        return;
    ui().command(ID_TOOL_RECTANGLE_1043);
    ui().drag({{30, 40}, {31, 41}, {220, 180}});
    copy();
    ui().command(ID_MNU_BACK_1084); // the canvas is white again
    const wxImage first = pastedPicture("first.png");
    ASSERT_TRUE(first.IsOk());
    EXPECT_EQ(pixelAt(first, 120, 110), *wxBLACK);

    copy();
    const wxImage second = pastedPicture("second.png");
    ASSERT_TRUE(second.IsOk());
    EXPECT_EQ(countPixels(second, *wxWHITE), canvasSize.x * canvasSize.y);
}

// Another program copies something: the clipboard is its own then, and
// copying again takes it back.
TEST_F(CopyPicture, AnotherProgramMayTakeTheClipboardAndGiveItBack) {
    if (ranElsewhere)
        return;
    drawSomething();
    copy();
    ProcessSetup quiet;
    quiet.output = ProcessSetup::noStream;
    // -quiet keeps xclip in the foreground, serving its empty text until
    // someone else owns the clipboard.
    ChildProcess other({"xclip", "-quiet", "-selection", "clipboard", "-i"}, quiet);
    ASSERT_TRUE(other.started());
    wxStopWatch clock;
    Pasted targets;
    do {
        FrameDriver::pump();
        targets = xclipRead("TARGETS", dir);
    } while (lines(targets.text()).count("image/png") && clock.Time() < 30000);
    EXPECT_EQ(lines(targets.text()).count("image/png"), 0u) << "xclip did not take the clipboard";

    copy();
    // Losing the clipboard ends xclip.
    clock.Start();
    while (other.running() && clock.Time() < 30000)
        FrameDriver::pump();
    EXPECT_FALSE(other.running());
    const Pasted png = xclipRead("image/png", dir);
    EXPECT_EQ(png.status, 0);
    EXPECT_TRUE(png.bytes == saved("again.png"));
}

// Ends this test program, failing, when `done` has not come within the
// bound: a program that hangs would otherwise hang the test.
class HangWatch {
public:
    explicit HangWatch(const char* what, int seconds)
        : watcher([this, what, seconds] {
              std::unique_lock<std::mutex> lock(mutex);
              if (!ended.wait_for(lock, std::chrono::seconds(seconds), [this] { return over; })) {
                  std::fprintf(stderr, "%s did not happen within %d seconds\n", what, seconds);
                  std::_Exit(1);
              }
          }) {}
    ~HangWatch() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            over = true;
        }
        ended.notify_all();
        watcher.join();
    }

private:
    std::mutex mutex;
    std::condition_variable ended;
    bool over = false;
    std::thread watcher; // last: it starts once everything above is there
};

// GTK's hand-over to a clipboard manager waits for it in a main loop of its
// own, and one started inside another would leave that one waiting for ever.
// Two copies in quick succession while the manager is slow, then a close: the
// program's main loop ends, having asked the manager once for the copies (the
// second waits for the first hand-over to end, and then has nothing newer to
// hand over) and once more as it ended.
TEST(ClipboardHandOver, TwoQuickCopiesToASlowManagerThenACloseEndTheProgram) {
    if (rerunOnOwnDisplay())
        return;
    ClipboardManager manager(2000);
    ASSERT_TRUE(manager.ready()) << manager.problem();
    FrameDriver ui(canvasSize);
    ui.command(ID_TOOL_RECTANGLE_1043);
    ui.drag({{30, 40}, {31, 41}, {220, 180}});
    {
        HangWatch watch("the end of the program's main loop", 90);
        // Nothing runs between them: both hand-overs and the close wait for
        // the main loop, and come while the first hand-over waits.
        ui.command(ID_MNU_COPYPICTURE_1087);
        ui.command(ID_MNU_COPYPICTURE_1087);
        wxTheApp->CallAfter([&ui] { ui->Close(false); });
        wxTheApp->OnRun();
    }
    EXPECT_EQ(manager.problem(), "");
    EXPECT_EQ(manager.answered(), 2);
}

} // namespace
