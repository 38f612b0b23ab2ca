// The recovery copy in this process: the store's files (whole, private,
// locked while their program lives, links and strangers left alone), the
// copy a change leaves, the drawings New, Open and closing leave to File >
// Recover, and the faults that leave one message. Every test program has a
// state folder of its own (tests/support/TestMain.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/statusbr.h>

#include "files/DrawingFile.h"
#include "files/DrawingText.h"
#include "files/PngDrawing.h"
#include "frame/Recovery.h"
#include "frame/RecoveryCopy.h"
#include "platform/RecoveryStore.h"
#include "shapes/ShapeFactory.h"
#include "tests/support/BmpReader.h"
#include "tests/support/Commands.h"
#include "tests/support/FrameDriver.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/Processes.h"
#include "tests/support/Scratch.h"
#include "tests/support/Screen.h"
#include "tests/support/StderrWatch.h"

namespace {

// Every window in these tests starts at this size, and it is the default canvas of
// textOfRectangles. Pictures taken from windows of different sizes are compared only over this
// area.
const wxSize canvasSize(640, 480);

// Each test starts with a state folder of its own (several run in one
// process in the ordinary user's run), removed at its end.
class FreshStateFolder {
public:
    // Points XDG_STATE_HOME at a folder named state inside the scratch folder without creating it,
    // so the store has to make the whole path itself. The old value is copied into a string first,
    // since setenv may invalidate what getenv returned, and a null result becomes "" because a
    // std::string can't be built from null.
    FreshStateFolder() {
        const char* was = std::getenv("XDG_STATE_HOME");
        saved = was ? was : "";
        setenv("XDG_STATE_HOME", (scratch.path + "/state").utf8_str(), 1);
    }
    // The body runs before the members are destroyed, so the variable is back before the scratch
    // folder goes. A variable that was unset comes back empty, which defaultFolder treats the same
    // way.
    ~FreshStateFolder() { setenv("XDG_STATE_HOME", saved.c_str(), 1); }
    FreshStateFolder(const FreshStateFolder&) = delete;
    FreshStateFolder& operator=(const FreshStateFolder&) = delete;

private:
    ScratchDir scratch;
    std::string saved;
};

// The result follows XDG_STATE_HOME as it is at the moment of the call, so a test creates its
// FreshStateFolder before the first call.
std::string folder() {
    return RecoveryStore::defaultFolder();
}

std::string fileText(const std::string& path) {
    const std::vector<unsigned char> bytes = readFileBytes(wxString::FromUTF8(path));
    return std::string(bytes.begin(), bytes.end());
}

// The names in a folder, dot files included, sorted.
std::vector<std::string> namesIn(const std::string& where) {
    std::vector<std::string> names;
    // A folder that doesn't exist yet gives an empty list rather than an error, so callers that
    // poll can start before the store has made it.
    if (DIR* listing = ::opendir(where.c_str())) {
        while (const dirent* entry = ::readdir(listing))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        ::closedir(listing);
    }
    // readdir promises no order; sorting lets two listings be compared with ==.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> drawingFilesIn(const std::string& where) {
    std::vector<std::string> names = namesIn(where);
    // rfind with position 0 can match only at the start, so this is a prefix test: "drawing-01"
    // stays, while "notes.txt" and ".drawing-01" go. remove_if keeps the order, so the result is
    // still sorted.
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const std::string& n) { return n.rfind("drawing-", 0) != 0; }),
                names.end());
    return names;
}

mode_t modeOf(const std::string& path) {
    // lstat describes a link itself, not what it points to. The mask drops the file type: 0100600
    // & 07777 gives 0600. A missing file gives 0, which matches none of the modes expected here.
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// Whether some live open file holds a lock on the file.
bool lockedByOther(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    // flock locks belong to the open file, not to the process, so this separate open also meets a
    // lock held by a store in this same process. A shared request is refused only by an exclusive
    // lock, and LOCK_NB makes it fail with EWOULDBLOCK instead of waiting. If the lock is granted,
    // closing the descriptor gives it up again.
    const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

std::vector<std::string> listedNames(RecoveryStore& store) {
    std::vector<std::string> names;
    for (const KeptFile& file : store.list())
        names.push_back(file.name);
    // Sorting by name drops the order the store listed them in, so the result can be compared with
    // namesIn.
    std::sort(names.begin(), names.end());
    return names;
}

// A drawing's text of `shapes` rectangles.
std::string textOfRectangles(int shapes, wxSize canvas = canvasSize) {
    std::vector<std::unique_ptr<Object>> owned;
    // drawingText takes an array of plain pointers; owned keeps the shapes alive until the text
    // has been built.
    std::vector<Object*> pointers;
    for (int i = 0; i < shapes; ++i) {
        // Each rectangle differs from the one before. For i = 2 it starts at (24, 20), its second
        // point is (74, 92), its pen width is 3 and its first colour is (200, 40, 0). With no
        // shapes the loop is skipped and the text is that of an empty drawing.
        owned.push_back(makeShape(ShapeKind::Rectangle, Point(10 + 7 * i, 20)));
        owned.back()->setParams(1 + i % 5, wxColour(200, 20 * (i % 10), 0), *wxBLUE);
        owned.back()->setPoint(Point(60 + 7 * i, 90 + i));
        pointers.push_back(owned.back().get());
    }
    return drawingText(pointers.data(), shapes, canvas);
}

// A drawing of every kind, with every field set to something of its own, a
// freehand line with no point yet and translucent colours among them.
std::vector<std::unique_ptr<Object>> variedShapes(unsigned seed) {
    // A fixed seed repeats the same shapes from run to run with the same standard library, so a
    // failure can be reproduced from its seed.
    std::mt19937 random(seed);
    auto any = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    std::vector<std::unique_ptr<Object>> shapes;
    // The index ranges any(0, 8) and any(0, 5) below match the lengths of these tables, nine and
    // six. Adding or removing a style means changing its range too.
    const int penStyles[] = {100, 101, 102, 104, 106, 110, 114, 115, 116};
    const int fillStyles[] = {100, 106, 110, 114, 115, 116};
    for (int i = 0; i < 60; ++i) {
        // i % 6 goes through the values 0 to 5, so the sixty shapes hold ten of each.
        const auto kind = static_cast<ShapeKind>(i % 6);
        auto shape = makeShape(kind, Point(any(-50, 700), any(-50, 500)), any(0, 100));
        shape->setParams(any(1, 100), wxColour(any(0, 255), any(0, 255), any(0, 255), any(0, 255)),
                         wxColour(any(0, 255), any(0, 255), any(0, 255)));
        shape->style = penStyles[any(0, 8)];
        shape->bgstyle = fillStyles[any(0, 5)];
        // Only a polyline collects a varying number of points, from 0 to 40; the other kinds get
        // their second point from a single call.
        const int points = kind == ShapeKind::Polyline ? any(0, 40) : 1;
        for (int p = 0; p < points; ++p)
            shape->setPoint(Point(any(-1000, 1000), any(-1000, 1000)));
        shapes.push_back(std::move(shape));
    }
    return shapes;
}

// Waits, pumping the window, until the store's folder holds a drawing file
// whose text satisfies `ok`; that text.
std::string waitForCopy(const std::function<bool(const std::string&)>& ok) {
    std::string found;
    waitUntil(
        [&] {
            // The folder is listed and read again on each try, since the drawing file may appear
            // or change between tries. If the time runs out, the result stays empty, so a caller
            // comparing it with the expected text fails.
            for (const std::string& name : drawingFilesIn(folder())) {
                const std::string text = fileText(folder() + "/" + name);
                if (ok(text)) {
                    found = text;
                    return true;
                }
            }
            return false;
        },
        10000);
    return found;
}

std::string textOf(FrameDriver& ui) {
    // itemsCount is the index of the last shape, so the number of shapes is one more: three
    // rectangles leave it at 2. The canvas size is the window's current one, so the text changes
    // when the window grows, even if no shape does.
    return drawingText(ui->arrObj.get(), OmbrelFrm::itemsCount + 1, ui->GetClientSize());
}

// Picks the rectangle tool each time, so the tool used before doesn't matter, then drags from (x,
// y) through a middle point to (x + 80, y + 50).
void drawRectangle(FrameDriver& ui, int x, int y) {
    ui.command(ID_TOOL_RECTANGLE_1043);
    ui.drag({{x, y}, {x + 30, y + 10}, {x + 80, y + 50}});
}

wxString statusOf(FrameDriver& ui) {
    return ui->SB->GetStatusText(0);
}

} // namespace

// ---------------------------------------------------------------------------
// The store.

TEST(Store, EachCopyIsWholePrivateAndLockedWhileItsProgramLives) {
    FreshStateFolder freshState;
    RecoveryStore store(folder());
    int error = 0;
    ASSERT_TRUE(store.keep("first", error)) << std::strerror(error);
    // The second keep replaces the first copy instead of adding a file, which the single name and
    // the text "second copy" below show.
    ASSERT_TRUE(store.keep("second copy", error)) << std::strerror(error);
    EXPECT_EQ(modeOf(folder()), 0700u);
    // GetPath drops the last part of the path, so this checks the parent folder, ombrel, which
    // must be as private as the recovery folder in it.
    EXPECT_EQ(modeOf(wxFileName(wxString::FromUTF8(folder())).GetPath().utf8_string()), 0700u);
    // Uses namesIn rather than drawingFilesIn, so a leftover file under another name, even a dot
    // file, would be counted too.
    const std::vector<std::string> names = namesIn(folder());
    ASSERT_EQ(names.size(), 1u) << "no temporary file stays behind";
    const std::string path = folder() + "/" + names[0];
    EXPECT_EQ(fileText(path), "second copy");
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_TRUE(lockedByOther(path));
    EXPECT_TRUE(listedNames(store).empty()) << "a program does not list its own copy";

    // release gives up the lock but leaves the file. From then on the store lists it like any
    // other drawing that no live program holds.
    store.release();
    EXPECT_FALSE(lockedByOther(path));
    EXPECT_EQ(listedNames(store), names);
    // The next copy is a file of its own; the released one stays.
    ASSERT_TRUE(store.keep("next drawing", error)) << std::strerror(error);
    EXPECT_EQ(drawingFilesIn(folder()).size(), 2u);
    EXPECT_EQ(fileText(path), "second copy");
    // forget removes only the file the store holds now, "next drawing"; the one released earlier
    // stays, so the folder is back to the names seen before.
    store.forget();
    EXPECT_EQ(drawingFilesIn(folder()), names);
}

TEST(Store, ALiveProgramsCopyIsNeverListedTakenOrRemovedAndAKilledOnesIs) {
    FreshStateFolder freshState;
    RecoveryStore mine(folder());
    int error = 0;
    // Another program, killed with its copy held.
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        // The child makes a store of its own and dies holding the lock; the kernel then closes its
        // files, which frees the lock but leaves the copy on disk. If keep fails, the child leaves
        // through _exit, skipping the test framework's cleanup, and the WIFSIGNALED check in the
        // parent reports it.
        RecoveryStore theirs(folder());
        int ignored = 0;
        if (!theirs.keep("killed", ignored))
            ::_exit(3);
        ::raise(SIGKILL);
    }
    int status = 0;
    // The child has to be gone before anything is listed: while it lives, its lock would keep its
    // copy off the list.
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    ASSERT_TRUE(WIFSIGNALED(status));

    RecoveryStore live(folder());
    ASSERT_TRUE(live.keep("live", error)) << std::strerror(error);
    // mine and live are two stores in one process, yet the copy held by live is left out: what
    // counts is the lock, not the process.
    const std::vector<KeptFile> listed = mine.list();
    ASSERT_EQ(listed.size(), 1u);
    std::string bytes;
    EXPECT_TRUE(mine.read(listed[0], 100, bytes));
    EXPECT_EQ(bytes, "killed");
    // "killed" is six bytes long, so a bound of 3 refuses it where 100 let it through.
    EXPECT_FALSE(mine.read(listed[0], 3, bytes)) << "reads are bounded";

    // The live copy is there, and no other store may read, take or remove it.
    std::vector<std::string> all = drawingFilesIn(folder());
    ASSERT_EQ(all.size(), 2u);
    for (const std::string& name : all) {
        if (fileText(folder() + "/" + name) != "live")
            continue;
        // An entry built by hand, which list() did not give. Read, adopt and remove each have to
        // check the lock themselves rather than rely on the list having left the file out.
        const KeptFile forged{name, 0, 0, 0};
        EXPECT_FALSE(mine.read(forged, 100, bytes));
        EXPECT_FALSE(mine.adopt(forged, 100, bytes));
        mine.remove(forged);
        EXPECT_EQ(fileText(folder() + "/" + name), "live");
    }

    // Taken, the killed program's copy is this one's: gone from every list.
    ASSERT_TRUE(mine.adopt(listed[0], 100, bytes));
    EXPECT_EQ(bytes, "killed");
    // Both files are now locked, one by each store, so neither store has anything to list.
    EXPECT_TRUE(live.list().empty());
    // After adopt, keep writes to the adopted file under its old name, so there are still two
    // files rather than three.
    ASSERT_TRUE(mine.keep("killed, then changed", error));
    EXPECT_EQ(fileText(folder() + "/" + listed[0].name), "killed, then changed");
    EXPECT_EQ(drawingFilesIn(folder()).size(), 2u);
}

TEST(Store, LinksStrangersAndOtherUsersFilesAreLeftAlone) {
    FreshStateFolder freshState;
    ScratchDir outside;
    ASSERT_FALSE(outside.path.empty());
    const std::string target = outside.file("precious").utf8_string();
    {
        // Keeping a copy and forgetting it leaves an empty folder made by the store itself, with
        // the modes it wants, for the strange entries below.
        RecoveryStore store(folder());
        int error = 0;
        ASSERT_TRUE(store.keep("made the folder", error)) << std::strerror(error);
        store.forget();
    }
    FILE* precious = std::fopen(target.c_str(), "w");
    ASSERT_NE(precious, nullptr);
    std::fputs(textOfRectangles(2).c_str(), precious);
    std::fclose(precious);
    // The link and the folder below both have the drawing- prefix, and the link leads to a valid
    // drawing of two rectangles, so neither name nor content rules the link out: it must be
    // refused for being a link. notes.txt is the opposite case, a valid drawing under a wrong
    // name.
    const std::string link = folder() + "/drawing-0123456789abcdef";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    const std::string stranger = folder() + "/notes.txt";
    const std::string folderNamed = folder() + "/drawing-fedcba9876543210";
    ASSERT_EQ(::mkdir(folderNamed.c_str(), 0700), 0);
    FILE* notes = std::fopen(stranger.c_str(), "w");
    ASSERT_NE(notes, nullptr);
    std::fputs(textOfRectangles(1).c_str(), notes);
    std::fclose(notes);

    RecoveryStore store(folder());
    EXPECT_TRUE(store.list().empty());
    std::string bytes;
    for (const char* name :
         {"drawing-0123456789abcdef", "drawing-fedcba9876543210", "notes.txt", "../precious"}) {
        // Each name is tried directly, without list() in between; the last one contains a path
        // that leads out of the folder. The bound of 1 << 20, or 1,048,576 bytes, is far above the
        // size of these texts, so size can't be the reason for a refusal.
        const KeptFile forged{name, 0, 0, 0};
        EXPECT_FALSE(store.read(forged, 1 << 20, bytes)) << name;
        EXPECT_FALSE(store.adopt(forged, 1 << 20, bytes)) << name;
        store.remove(forged);
    }
    EXPECT_EQ(namesIn(folder()),
              (std::vector<std::string>{"drawing-0123456789abcdef", "drawing-fedcba9876543210",
                                        "notes.txt"}));
    // Reading, adopting and removing through the link must leave the file it points to as it was.
    EXPECT_EQ(fileText(target), textOfRectangles(2));
}

TEST(Store, TheFolderIsMadeWhereXdgStateHomeSaysOrUnderHome) {
    FreshStateFolder freshState;
    ScratchDir home;
    ASSERT_FALSE(home.path.empty());
    const std::string state = folder();
    const std::string homePath = home.path.utf8_string();
    const char* was = std::getenv("XDG_STATE_HOME");
    const std::string saved = was ? was : "";
    // FreshStateFolder restores only XDG_STATE_HOME, so HOME is saved and put back by this test.
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", homePath.c_str(), 1);
    // An empty value, a relative one and, after the loop, no value at all lead to the same default
    // under HOME; only an absolute path is used as given.
    for (const char* value : {"", "relative/state"}) {
        setenv("XDG_STATE_HOME", value, 1);
        EXPECT_EQ(RecoveryStore::defaultFolder(), homePath + "/.local/state/ombrel/recovery");
    }
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(RecoveryStore::defaultFolder(), homePath + "/.local/state/ombrel/recovery");
    {
        // The scratch home starts empty, so keep has to make every folder from .local down to
        // recovery.
        RecoveryStore store(RecoveryStore::defaultFolder());
        int error = 0;
        ASSERT_TRUE(store.keep("x", error)) << std::strerror(error);
    }
    EXPECT_EQ(modeOf(homePath + "/.local/state/ombrel/recovery"), 0700u);
    setenv("XDG_STATE_HOME", saved.c_str(), 1);
    setenv("HOME", oldHome.c_str(), 1);
    EXPECT_EQ(folder(), state);
}

TEST(Store, AFileWhereTheFolderShouldBeIsReported) {
    FreshStateFolder freshState;
    const std::string parent = wxFileName(wxString::FromUTF8(folder())).GetPath().utf8_string();
    // Only the parent is made, which leaves the folder's own name free for a plain file.
    ASSERT_EQ(::system(("mkdir -p '" + parent + "'").c_str()), 0);
    FILE* file = std::fopen(folder().c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    RecoveryStore store(folder());
    int error = 0;
    EXPECT_FALSE(store.keep("x", error));
    EXPECT_EQ(error, ENOTDIR);
    EXPECT_TRUE(store.list().empty());
    // A link where the folder should be is not followed either.
    ScratchDir elsewhere;
    // The plain file has to go first: symlink fails with EEXIST when the name is taken. The link
    // then leads to a real folder, so a store that followed it would succeed and leave a file in
    // elsewhere.
    ASSERT_EQ(::unlink(folder().c_str()), 0);
    ASSERT_EQ(::symlink(elsewhere.path.utf8_str(), folder().c_str()), 0);
    RecoveryStore linked(folder());
    EXPECT_FALSE(linked.keep("x", error));
    EXPECT_EQ(error, ENOTDIR);
    EXPECT_TRUE(elsewhere.entries().empty());
}

// ---------------------------------------------------------------------------
// The copy a change leaves.

TEST(Copy, TheSnapshotGivesTheDrawingsOwnText) {
    FreshStateFolder freshState;
    for (unsigned seed : {1u, 2u, 3u}) {
        const std::vector<std::unique_ptr<Object>> shapes = variedShapes(seed);
        std::vector<Object*> pointers;
        for (const auto& shape : shapes)
            pointers.push_back(shape.get());
        DrawingSnapshot snapshot;
        takeSnapshot(pointers.data(), static_cast<int>(pointers.size()), wxSize(333, 222),
                     snapshot);
        const std::string text = snapshotText(snapshot);
        // The two writers must agree byte for byte, so a change to the text format has to be made
        // in both. The size 333 by 222 differs from canvasSize, which shows that the size passed
        // in is the one written.
        EXPECT_EQ(text, drawingText(pointers.data(), static_cast<int>(pointers.size()),
                                    wxSize(333, 222)));
        const ReadResult<Drawing> back = parseDrawingText(text);
        EXPECT_TRUE(back.ok()) << back.problem();
    }
}

// Just past each of the reader's limits a copy is refused in the reader's
// own words, which the reader gives the same text (after the line it names);
// at the limit the copy is kept and reads back.
TEST(Copy, ItsLimitsAndItsWordsAreTheReaders) {
    using Set = std::function<void(DrawingSnapshot&, int beyond)>;
    // One limit of the reader. set changes a snapshot so that one value lies `beyond` past its
    // limit: 0 puts it exactly at the limit, which must be accepted, and 1 puts it just past,
    // which must be refused.
    struct Case {
        const char* name;
        Set set;
        bool cheapAtTheLimit; // a million shapes is left to the end-to-end test
    };
    constexpr int maxCoordinate = drawingLimits::maxCoordinate;
    // The cases rely on the order of the base snapshot: shape 0 is the line and shape 1 the
    // polyline with one point. The second point goes past the negative end, -maxCoordinate - 1, so
    // the lower bound is tested as well as the upper.
    const Case cases[] = {
        {"shapes",
         [](DrawingSnapshot& s, int beyond) {
             s.shapes.resize(drawingLimits::maxShapes + beyond, s.shapes[0]);
         },
         false},
        {"points",
         [](DrawingSnapshot& s, int beyond) {
             s.points.assign(drawingLimits::maxPoints + beyond, Point(5, 6));
             // The points of all polylines share one list and each shape records how many are its
             // own, so the count must grow with the list or the two would disagree.
             s.shapes[1].pointCount = static_cast<std::uint32_t>(s.points.size());
         },
         true},
        {"canvas width",
         [](DrawingSnapshot& s, int beyond) { s.width = drawingLimits::maxCanvasSide + beyond; },
         true},
        {"canvas height",
         [](DrawingSnapshot& s, int beyond) { s.height = drawingLimits::maxCanvasSide + beyond; },
         true},
        {"start point",
         [](DrawingSnapshot& s, int beyond) { s.shapes[0].start.x = maxCoordinate + beyond; },
         true},
        {"second point",
         [](DrawingSnapshot& s, int beyond) { s.shapes[0].next.y = -maxCoordinate - beyond; },
         true},
        {"polyline point",
         [](DrawingSnapshot& s, int beyond) { s.points[0].y = maxCoordinate + beyond; }, true},
    };
    const std::unique_ptr<Object> line = makeShape(ShapeKind::Line, Point(10, 20));
    line->nextPoint = Point(30, 40);
    const std::unique_ptr<Object> pen = makeShape(ShapeKind::Polyline, Point(5, 6));
    // Gives the polyline one point, so that points[0] exists for the case that moves it.
    pen->setPoint(Point(5, 6));
    Object* const shapes[] = {line.get(), pen.get()};
    DrawingSnapshot base;
    takeSnapshot(shapes, 2, wxSize(200, 100), base);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.cheapAtTheLimit) {
            // Each case works on a fresh copy of base, so changes from one case don't carry over
            // into the next.
            DrawingSnapshot atTheLimit = base;
            c.set(atTheLimit, 0);
            EXPECT_FALSE(beyondReaderLimits(atTheLimit));
            const ReadResult<Drawing> back = parseDrawingText(snapshotText(atTheLimit));
            EXPECT_TRUE(back.ok()) << back.problem();
        }
        DrawingSnapshot past = base;
        c.set(past, 1);
        const std::optional<LimitBreach> breach = beyondReaderLimits(past);
        ASSERT_TRUE(breach);
        const std::string words = copyProblemText(CopyProblem{breach, 0, {}}).utf8_string();
        const ReadResult<Drawing> refused = parseDrawingText(snapshotText(past));
        ASSERT_FALSE(refused.ok());
        const std::string& problem = refused.problem();
        // Tests whether the reader's message ends with the copy's words. With a message of 17
        // characters and words of 10, the comparison starts at 7. The size check comes first
        // because the unsigned subtraction would wrap around if the words were longer.
        EXPECT_TRUE(problem.size() >= words.size() &&
                    problem.compare(problem.size() - words.size(), words.size(), words) == 0)
            << "the copy says: " << words << "\nthe reader says: " << problem;
    }
}

TEST(Copy, EveryChangeThatEndsIsKeptAndAnEmptyDrawingIsNot) {
    FreshStateFolder freshState;
    FrameDriver ui(canvasSize);
    drawRectangle(ui, 40, 40);
    // The condition calls textOf again on each try, so the file is compared with the drawing as it
    // is then. If the wait fails, the empty result is shown beside the expected text.
    EXPECT_EQ(waitForCopy([&](const std::string& t) { return t == textOf(ui); }), textOf(ui));
    ui.setSpin(ID_PENWIDTH_1050, 7);
    EXPECT_EQ(waitForCopy([&](const std::string& t) { return t == textOf(ui); }), textOf(ui));
    drawRectangle(ui, 200, 100);
    ui.command(ID_MNU_DASH_1064);
    const std::string two = textOf(ui);
    EXPECT_EQ(waitForCopy([&](const std::string& t) { return t == two; }), two);
    // This command takes the last shape away. Used twice, it leaves no shapes, and the drawing
    // file must then be gone, not just empty. ID_TOOL_UNDO_1038 brings the first rectangle back,
    // and with it a file holding the same text as before.
    ui.command(ID_TOOL_BACK_1036);
    const std::string one = textOf(ui);
    EXPECT_EQ(waitForCopy([&](const std::string& t) { return t == one; }), one);
    ui.command(ID_TOOL_BACK_1036);
    EXPECT_TRUE(waitUntil([] { return drawingFilesIn(folder()).empty(); }, 10000))
        << "a drawing with no shapes is not kept";
    ui.command(ID_TOOL_UNDO_1038);
    EXPECT_EQ(waitForCopy([&](const std::string& t) { return t == one; }), one);
    // An anchor dragged and let go.
    ui.toggleEditMode();
    ui.drag({{40, 40}, {45, 50}, {10, 12}});
    const std::string moved = textOf(ui);
    // Guards the wait below: had the drag missed the anchor at (40, 40), the text would be
    // unchanged and the copy already on disk would satisfy the wait.
    EXPECT_NE(moved, one);
    EXPECT_EQ(waitForCopy([&](const std::string& t) { return t == moved; }), moved);
    EXPECT_EQ(drawingFilesIn(folder()).size(), 1u);
    EXPECT_TRUE(lockedByOther(folder() + "/" + drawingFilesIn(folder())[0]));
}

// New, Open and closing leave the replaced drawing to File > Recover, which
// brings it back as Open would: the same picture, the window grown to it.
TEST(Copy, NewOpenAndCloseLeaveTheDrawingRecoverable) {
    FreshStateFolder freshState;
    ScratchDir dir;
    wxImage first, second, third;
    std::string firstText;
    {
        FrameDriver ui(canvasSize);
        EXPECT_TRUE(ui->recoverableDrawings().empty());
        drawRectangle(ui, 30, 30);
        first = ui.freshRender();
        firstText = textOf(ui);
        ui.command(ID_MNU_NEW_1006);
        ASSERT_EQ(ui->recoverableDrawings().size(), 1u) << "New keeps the drawing it clears";
        ui.command(ID_TOOL_CIRCLE_1044);
        ui.drag({{300, 200}, {340, 230}});
        ui.drag({{100, 300}, {120, 330}});
        second = ui.freshRender();
        // A drawing to open, saved by another window earlier.
        LogCapture log;
        // Saves the two circles with a canvas larger than the window, 700 by 520, so that
        // recovering the drawing later has to make the window grow.
        ASSERT_TRUE(ui->savePicture(wxSize(700, 520), dir.file("saved.png")));
        ui->keepChange(); // unsaved again: that file holds it, not the program
        ASSERT_TRUE(ui->openDrawing(dir.file("saved.png")));
        EXPECT_EQ(ui->recoverableDrawings().size(), 2u) << "Open keeps the drawing it replaces";
        // The opened file holds the same two circles, so this rectangle makes three shapes.
        drawRectangle(ui, 400, 50);
        third = ui.freshRender();
        ui.close();
    }
    FrameDriver ui(canvasSize);
    std::vector<wxString> offered = ui->recoverableDrawings();
    ASSERT_EQ(offered.size(), 3u) << "closing keeps the drawing";
    for (const wxString& label : offered)
        EXPECT_TRUE(label.StartsWith("Today ")) << label;
    // Newest first: the opened drawing with its added rectangle, the two circles that Open
    // replaced, and the single rectangle that New cleared.
    EXPECT_TRUE(offered[0].EndsWith(", 3 shapes")) << offered[0];
    EXPECT_TRUE(offered[1].EndsWith(", 2 shapes")) << offered[1];
    EXPECT_TRUE(offered[2].EndsWith(", 1 shape")) << offered[2];

    // The newest: the window grows to its 700 x 520 canvas.
    ASSERT_TRUE(ui->recoverDrawing(0));
    FrameDriver::pump();
    EXPECT_EQ(statusOf(ui), "Recovered: " + offered[0]);
    EXPECT_TRUE(waitForClientSize(ui, [](wxSize s) { return s.x >= 700 && s.y >= 520; }));
    EXPECT_TRUE(samePixels(ui.shown(), ui.freshRender()));
    // The window may have grown between the two renders, so both are cut to the 640 by 480 area
    // they share.
    EXPECT_TRUE(samePixels(ui.freshRender().GetSubImage(wxRect(canvasSize)),
                           third.GetSubImage(wxRect(canvasSize))));
    EXPECT_EQ(ui->recoverableDrawings().size(), 2u) << "the recovered drawing leaves the list";

    // The oldest; the one on the canvas goes back to the list, unchanged.
    offered = ui->recoverableDrawings();
    // The three-shape drawing has left the list, so index 0 is now the two circles and index 1 the
    // single rectangle.
    ASSERT_TRUE(ui->recoverDrawing(1));
    // The canvas line comes before "shapes" in the text and differs because the window has grown,
    // so only the part from "shapes" on is compared.
    EXPECT_EQ(textOf(ui).substr(textOf(ui).find("shapes")),
              firstText.substr(firstText.find("shapes")));
    EXPECT_TRUE(samePixels(ui.freshRender().GetSubImage(wxRect(canvasSize)), first));
    EXPECT_EQ(ui->recoverableDrawings().size(), 2u);
    // It is this program's drawing now: its changes go to its file.
    drawRectangle(ui, 500, 300);
    const std::string changed = textOf(ui);
    EXPECT_EQ(waitForCopy([&](const std::string& t) { return t == changed; }), changed);
    // The recovered drawing is kept in the file it came from, so the change adds none: one file
    // held by this window and two waiting in the list.
    EXPECT_EQ(drawingFilesIn(folder()).size(), 3u);
}

TEST(Copy, ADrawingSavedAsPngOrSvgIsNotListedOneSavedAsBmpIs) {
    FreshStateFolder freshState;
    ScratchDir dir;
    ModalAnswers answers;
    for (const char* name : {"a.png", "a.svg", "a.bmp"}) {
        SCOPED_TRACE(name);
        // Clears what the previous format left behind, so each pass counts only its own drawing.
        for (const std::string& left : drawingFilesIn(folder()))
            ::unlink((folder() + "/" + left).c_str());
        {
            FrameDriver ui(canvasSize);
            drawRectangle(ui, 20, 20);
            const wxString path = dir.file(name);
            // The answer has to be ready before the save command, which opens a dialog and waits
            // for it.
            answers.chooseFile(dir.path, name);
            ui.command(ID_TOOL_SAVE_1030);
            ASSERT_TRUE(wxFileExists(path));
            ui.close();
        }
        FrameDriver ui(canvasSize);
        const std::size_t listed = ui->recoverableDrawings().size();
        // A bitmap holds only pixels, so the shapes would be lost if the recovery copy went; it
        // therefore stays listed after a save as BMP.
        EXPECT_EQ(listed, std::string(name) == "a.bmp" ? 1u : 0u);
        // A change after the save is kept again.
        if (listed == 0) {
            drawRectangle(ui, 60, 60);
            ui.close();
            FrameDriver again(canvasSize);
            EXPECT_EQ(again->recoverableDrawings().size(), 1u);
            again->recoverDrawing(0);
            again.command(ID_MNU_NEW_1006); // unchanged: goes back as it was
        } else {
            ui->recoverDrawing(0);
            ui.command(ID_MNU_NEW_1006);
        }
    }
}

// Ten newest of eleven stay; damaged, cut, foreign and newer files are
// neither listed nor removed.
TEST(Copy, TenOfElevenStayAndDamagedFilesAreLeftAlone) {
    FreshStateFolder freshState;
    std::vector<std::string> kept;
    for (int i = 0; i < 11; ++i) {
        // A new store on each pass gives each drawing a file of its own; a single store would keep
        // overwriting its one file.
        RecoveryStore store(folder());
        int error = 0;
        ASSERT_TRUE(store.keep(textOfRectangles(i + 1), error)) << std::strerror(error);
        const std::string name = drawingFilesIn(folder()).back();
        (void)name;
    }
    // Their ages: the file with i + 1 shapes is i minutes old... in reverse.
    for (const std::string& name : drawingFilesIn(folder())) {
        const std::string path = folder() + "/" + name;
        const ReadResult<Drawing> read = parseDrawingText(fileText(path));
        ASSERT_TRUE(read.ok()) << read.problem();
        const Drawing& drawing = read.value();
        // The modification time rises by a minute per shape: one shape gives 1700000060 and eleven
        // give 1700000660, so the drawing with the most shapes is the newest. UTIME_OMIT leaves
        // the access time alone.
        const timespec when[2] = {
            {0, UTIME_OMIT}, {static_cast<time_t>(1700000000 + 60 * drawing.shapes.size()), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), when, 0), 0);
    }
    const std::string whole = textOfRectangles(4);
    // In order: a text missing its last nine bytes, a file that isn't a drawing, one with 2 in its
    // first line, one with extra text after the end, and a well-formed drawing with no shapes,
    // which is not offered either.
    const std::vector<std::pair<std::string, std::string>> damaged = {
        {"drawing-00000000000000a1", whole.substr(0, whole.size() - 9)},
        {"drawing-00000000000000a2", "\x89PNG\r\n\x1a\nnot a drawing"},
        {"drawing-00000000000000a3", "ombrel-drawing 2\ncanvas 10 10\nshapes 0\n"},
        {"drawing-00000000000000a4", whole + "more\n"},
        {"drawing-00000000000000a5", textOfRectangles(0)},
    };
    for (const auto& [name, text] : damaged) {
        FILE* file = std::fopen((folder() + "/" + name).c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs(text.c_str(), file);
        std::fclose(file);
    }
    FrameDriver ui(canvasSize);
    const std::vector<wxString> offered = ui->recoverableDrawings();
    ASSERT_EQ(offered.size(), 10u);
    EXPECT_TRUE(offered.front().EndsWith(", 11 shapes")) << offered.front();
    EXPECT_TRUE(offered.back().EndsWith(", 2 shapes")) << offered.back();
    // Of the eleven good files the oldest, with one shape, is gone. The five others don't count
    // towards the ten, so fifteen files remain.
    EXPECT_EQ(drawingFilesIn(folder()).size(), 10u + damaged.size());
    for (const auto& [name, text] : damaged)
        EXPECT_EQ(fileText(folder() + "/" + name), text) << name;

    // The menu shows them, newest first.
    wxMenuItem* recover = ui->WxMenuBar1->FindItem(ID_MNU_RECOVER_1088);
    ASSERT_NE(recover, nullptr);
    wxMenu* menu = recover->GetSubMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetMenuItemCount(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(menu->FindItemByPosition(i)->GetItemLabelText(), offered[i]);
        // The item's position is its id minus ID_MNU_RECOVERITEM_1090, so the ten ids have to stay
        // consecutive.
        EXPECT_EQ(menu->FindItemByPosition(i)->GetId(), ID_MNU_RECOVERITEM_1090 + int(i));
    }
    // Chosen from the menu: the item's drawing opens.
    ui.command(ID_MNU_RECOVERITEM_1090 + 9);
    EXPECT_EQ(OmbrelFrm::itemsCount + 1, 2);
    EXPECT_EQ(statusOf(ui), "Recovered: " + offered[9]);
}

// A drawing at the reader's limits, 1,000,000 points in all, opened from a
// picture: once a change ends, its copy is kept whole and reads back as the
// drawing. A stroke past the limits is refused with the one message, and the
// copy kept before stays as it was.
TEST(Copy, ADrawingAtTheLimitsIsKeptAndOnePastThemRefusedWithTheMessage) {
    FreshStateFolder freshState;
    ScratchDir dir;
    constexpr int lines = 4;
    // With a limit of 1,000,000 points, each of the four lines gets 250,000. The total meets the
    // limit exactly because it divides evenly by the number of lines.
    constexpr int pointsEach = static_cast<int>(drawingLimits::maxPoints) / lines;
    std::mt19937 random(11);
    std::uniform_int_distribution<int> step(-3, 3);
    std::vector<std::unique_ptr<Object>> owned;
    std::vector<Object*> pointers;
    for (int i = 0; i < lines; ++i) {
        Point at(100 + 120 * i, 240);
        owned.push_back(makeShape(ShapeKind::Polyline, at));
        owned.back()->setParams(1 + i, *wxWHITE, wxColour(40 * i, 90, 200));
        for (int p = 0; p < pointsEach; ++p) {
            // A random walk of at most 3 pixels each way per step, clamped to x from 0 to 639 and
            // y from 0 to 479, so the lines stay on the canvas.
            at = Point(std::clamp(at.x + step(random), 0, canvasSize.x - 1),
                       std::clamp(at.y + step(random), 0, canvasSize.y - 1));
            owned.back()->setPoint(at);
        }
        pointers.push_back(owned.back().get());
    }
    // Three bytes per pixel, 640 * 480 * 3 = 921,600 in all. The picture may stay blank because
    // the shapes come from the drawing text stored with it.
    const std::vector<unsigned char> white(canvasSize.x * canvasSize.y * 3, 255);
    std::vector<unsigned char> png;
    ASSERT_TRUE(encodePngPicture(white.data(), canvasSize.x, canvasSize.y,
                                 drawingText(pointers.data(), lines, canvasSize), png));
    const wxString path = dir.file("limits.png");
    {
        // The block closes the file, so everything is on disk before the window opens it.
        wxFFile file(path, "wb");
        ASSERT_TRUE(file.IsOpened());
        ASSERT_EQ(file.Write(png.data(), png.size()), png.size());
    }

    StderrWatch errors;
    FrameDriver ui(canvasSize);
    {
        LogCapture log;
        ASSERT_TRUE(ui->openDrawing(path)) << log.text();
    }
    drawRectangle(ui, 20, 20);
    const std::string atTheLimits = textOf(ui);
    const std::string kept =
        waitForCopy([&](const std::string& text) { return text == atTheLimits; });
    // Only the sizes are compared, so a failure prints two numbers instead of two texts with a
    // million points each. A wait that timed out gives 0.
    ASSERT_EQ(kept.size(), atTheLimits.size());
    const ReadResult<Drawing> back = parseDrawingText(kept);
    ASSERT_TRUE(back.ok()) << back.problem();
    EXPECT_EQ(back.value().shapes.size(), std::size_t(lines + 1));

    // A stroke more is past the limits.
    ui.command(ID_TOOL_PEN_1045);
    // The drawing already holds as many polyline points as allowed, so the pen's first new point
    // exceeds the limit; the rectangle added before did not count towards it.
    ui.drag({{300, 300}, {310, 305}, {320, 330}});
    const wxString message = "Could not keep a recovery copy: its polylines hold more points "
                             "than Ombrel opens (at most 1000000)";
    EXPECT_TRUE(waitUntil([&] { return statusOf(ui) == message; }, 20000)) << statusOf(ui);
    ASSERT_EQ(drawingFilesIn(folder()).size(), 1u);
    // Written as EXPECT_TRUE with == because EXPECT_EQ would print both of these very long texts
    // on failure.
    EXPECT_TRUE(fileText(folder() + "/" + drawingFilesIn(folder())[0]) == atTheLimits);
    ui.close();
    EXPECT_NE(errors.stop().find(message.utf8_string()), std::string::npos);
}

TEST(Copy, TheLabelSaysTheDayTheTimeAndHowManyShapes) {
    FreshStateFolder freshState;
    const wxDateTime noon(17, wxDateTime::Dec, 2026, 12, 0);
    const auto ns = [](const wxDateTime& t) {
        // The cast comes before the multiplication so that it is done in 64 bits: a date in 2026
        // is about 1.8e18 nanoseconds, which fits.
        return static_cast<std::int64_t>(t.GetTicks()) * 1000000000LL;
    };
    const wxDateTime morning(17, wxDateTime::Dec, 2026, 9, 5);
    // The current time is passed in as fixed noon, so the labels don't depend on when the test
    // runs.
    EXPECT_EQ(keptDrawingLabel(ns(morning), 37, ns(noon)), "Today 09:05, 37 shapes");
    EXPECT_EQ(keptDrawingLabel(ns(morning - wxDateSpan::Day()), 1, ns(noon)),
              "Yesterday 09:05, 1 shape");
    const wxDateTime before(2, wxDateTime::Mar, 2026, 23, 59);
    // Older days are shown in the locale's own date format, so the expected label is built with
    // FormatDate instead of a fixed text.
    EXPECT_EQ(keptDrawingLabel(ns(before), 2, ns(noon)), before.FormatDate() + " 23:59, 2 shapes");
}

// ---------------------------------------------------------------------------
// Faults: the program works on and says so once.

namespace {

// Draws, saves and opens with the copy failing; one message on the status bar
// and one line on stderr, starting "Could not keep a recovery copy: ".
void expectOneMessage(const std::string& reasonPart, rlim_t fileSizeLimit = RLIM_INFINITY) {
    // Started before the window exists, so whatever the window writes to stderr from its start is
    // caught.
    StderrWatch errors;
    // Set after the watch's own copy started: it writes files too.
    std::unique_ptr<FileSizeLimit> limit;
    if (fileSizeLimit != RLIM_INFINITY)
        limit = std::make_unique<FileSizeLimit>(fileSizeLimit);
    FrameDriver ui(canvasSize);
    drawRectangle(ui, 20, 20);
    const wxString message = "Could not keep a recovery copy: ";
    EXPECT_TRUE(waitUntil([&] { return statusOf(ui).StartsWith(message); }, 10000)) << statusOf(ui);
    // reasonPart is the system's text for the error, such as "Not a directory" for ENOTDIR.
    EXPECT_NE(statusOf(ui).Find(wxString::FromUTF8(reasonPart)), wxNOT_FOUND) << statusOf(ui);
    // Drawing goes on, and says nothing more.
    ui.command(ID_TOOL_RECTANGLE_1043);
    drawRectangle(ui, 120, 120);
    drawRectangle(ui, 220, 220);
    EXPECT_EQ(OmbrelFrm::itemsCount + 1, 3);
    ui.close();
    // The limit is lifted after the window has closed, so that closing runs under the fault too,
    // and before errors.stop(), since the watch also writes files.
    limit.reset();
    const std::string written = errors.stop();
    std::size_t lines = 0;
    // Counts every occurrence by searching again from one character past the last match. The later
    // rectangles and the closing must add none, so the count stays at 1.
    for (std::size_t at = written.find(message.utf8_string()); at != std::string::npos;
         at = written.find(message.utf8_string(), at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << written;
}

bool ordinaryUserRun() {
    const char* run = std::getenv("OMBREL_ORDINARY_USER_RUN");
    return run && *run == '1';
}

} // namespace

TEST(Faults, AFileWhereTheFolderShouldBeGivesOneMessage) {
    FreshStateFolder freshState;
    const std::string parent = wxFileName(wxString::FromUTF8(folder())).GetPath().utf8_string();
    ASSERT_EQ(::system(("mkdir -p '" + parent + "'").c_str()), 0);
    FILE* file = std::fopen(folder().c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    // The same obstacle as in the store's own test, but here the error has to reach the status bar
    // and stderr.
    expectOneMessage("Not a directory");
}

// A full disk: a small tmpfs as the state folder where this process may mount
// one (root); elsewhere the same failure from a limit on the size of the
// files this process may write ("File too large").
TEST(Faults, AFullDiskGivesOneMessage) {
    FreshStateFolder freshState;
    ScratchDir small;
    ASSERT_FALSE(small.path.empty());
    // The user check comes first, so an ordinary user doesn't even try to mount. If the mount
    // fails for root too, the test falls back to the file size limit.
    const bool mounted =
        ::geteuid() == 0 && runProgram({"mount", "-t", "tmpfs", "-o", "size=16k,mode=0700", "tmpfs",
                                        small.path.utf8_string()})
                                    .status == 0;
    const char* was = std::getenv("XDG_STATE_HOME");
    const std::string saved = was ? was : "";
    setenv("XDG_STATE_HOME", small.path.utf8_str(), 1);
    if (mounted) {
        // Filled up but for a few bytes.
        runProgram({"dd", "if=/dev/zero", "of=" + small.file("filler").utf8_string(), "bs=1k",
                    "count=64"});
        expectOneMessage("No space left on device");
        // The window is already gone when expectOneMessage returns. The file system is unmounted
        // before small is destroyed, so that its folder can be removed.
        runProgram({"umount", small.path.utf8_string()});
    } else {
        {
            // Makes the folder while files may still be written, so that the failure below comes
            // from writing the copy and not from a missing folder.
            RecoveryStore store(folder());
            int error = 0;
            ASSERT_TRUE(store.keep("folder made", error)) << std::strerror(error);
            store.forget();
        }
        // Sixteen bytes are too few for any drawing's text: even the short empty one in the
        // damaged files above takes 39.
        expectOneMessage("File too large", 16);
    }
    setenv("XDG_STATE_HOME", saved.c_str(), 1);
}

// Root may write anywhere: ./test runs this case as an ordinary user
// (OMBREL_ORDINARY_USER_RUN=1), where it must not skip.
TEST(OrdinaryUser, AnUnwritableFolderGivesOneMessage) {
    FreshStateFolder freshState;
    if (::geteuid() == 0) {
        // In the run meant for an ordinary user a skip would hide that the case was not tested, so
        // being root there is a failure.
        if (ordinaryUserRun())
            FAIL() << "the ordinary user's run runs as root";
        GTEST_SKIP() << "root may write any folder; ./test runs this case as an ordinary user";
    }
    {
        RecoveryStore store(folder());
        int error = 0;
        ASSERT_TRUE(store.keep("folder made", error)) << std::strerror(error);
        store.forget();
    }
    // Mode 0500 takes away only the right to write: the folder can still be entered and listed,
    // but no file can be made in it.
    ASSERT_EQ(::chmod(folder().c_str(), 0500), 0);
    expectOneMessage("Permission denied");
    ::chmod(folder().c_str(), 0700);
}

TEST(OrdinaryUser, AStateFolderThatCannotBeMadeGivesOneMessage) {
    FreshStateFolder freshState;
    if (::geteuid() == 0) {
        if (ordinaryUserRun())
            FAIL() << "the ordinary user's run runs as root";
        GTEST_SKIP() << "root may write any folder; ./test runs this case as an ordinary user";
    }
    // Two GetPath calls go up two levels, from recovery past ombrel to the state folder. Only that
    // one is made, so the store's attempt to create ombrel inside it is what fails.
    const std::string parent =
        wxFileName(wxFileName(wxString::FromUTF8(folder())).GetPath()).GetPath().utf8_string();
    ASSERT_EQ(::system(("mkdir -p '" + parent + "'").c_str()), 0);
    ASSERT_EQ(::chmod(parent.c_str(), 0500), 0); // a read-only home
    expectOneMessage("Permission denied");
    ::chmod(parent.c_str(), 0700);
}
