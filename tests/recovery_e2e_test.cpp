// The recovery copy proven on the real program: it is killed (SIGKILL), or
// made to abort (SIGABRT) or crash (SIGSEGV), at random moments while random
// strokes go in through the real X input, in the middle of a stroke or of
// writing the copy too; started again, File > Recover's newest item brings
// back what the screen showed after a change that ended no earlier than the
// last one that ended a second before the end, or that the copy on disk was
// seen to hold. Two programs at once each keep their own drawing.
//
// Fifty rounds end with SIGKILL (ten cases of five, each with its own seed),
// six with SIGABRT and six with SIGSEGV. A press or a click right after a
// window appeared may go unseen under Xvfb, so the input is tried again until
// the screen shows it. Each program's window is found by its process: with
// two programs at once both windows have the same title.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>
#include <wx/dir.h>
#include <wx/image.h>

#include "files/DrawingFile.h"
#include "files/DrawingText.h"
#include "platform/RecoveryStore.h"
#include "tests/support/BmpReader.h"
#include "tests/support/FrameDriver.h"
#include "tests/support/Processes.h"
#include "tests/support/RealProgram.h"
#include "tests/support/Scratch.h"
#include "tests/support/Screen.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string at(int x, int y) {
    return std::to_string(x) + " " + std::to_string(y);
}

// The drawing files in a state folder's recovery folder and what they hold.
std::vector<std::string> copiesIn(const std::string& folder) {
    std::vector<std::string> texts;
    wxArrayString names;
    wxDir::GetAllFiles(wxString::FromUTF8(folder), &names, "drawing-*", wxDIR_FILES);
    for (const wxString& name : names) {
        const std::vector<unsigned char> bytes = readFileBytes(name);
        texts.emplace_back(bytes.begin(), bytes.end());
    }
    return texts;
}

std::size_t shapesIn(const std::string& text) {
    const ReadResult<Drawing> read = parseDrawingText(text);
    return read.ok() ? read.value().shapes.size() : 0;
}

// One run of the real program with its own state folder.
class Program {
public:
    explicit Program(const std::string& stateHome) {
        process = startProgram({}, ProcessSetup(environmentWith({"XDG_STATE_HOME=" + stateHome})));
    }

    // Waits for the window and finds its canvas: every white row of it.
    ::testing::AssertionResult findCanvas() {
        if (::testing::AssertionResult shown = waitForMainWindow(process, window); !shown)
            return shown;
        return findEmptyCanvas(window, canvas);
    }

    wxImage shown() const { return screenPixels(canvas); }

    // Waits until the canvas shows something other than `before`; what it shows.
    wxImage changedFrom(const wxImage& before) const {
        wxImage now;
        waitUntil(
            [&] {
                now = shown();
                return !samePixels(now, before);
            },
            20000);
        return now;
    }

    // A stroke of the current tool from a to b. The toolkit merges motions
    // that arrive together, so each one that shows is waited for on the
    // screen: the first held motions begin the shape and show it, the next
    // one stretches it, and a motion without a button over the canvas after
    // the release ends it. What the canvas shows at the end.
    wxImage stroke(wxPoint a, wxPoint b) const {
        const wxImage before = shown();
        const wxImage begun = beginStroke(a);
        const wxPoint to = canvas.GetPosition() + b;
        xdotool({"mousemove", at(to.x, to.y)});
        const wxImage stretched = samePixels(begun, before) ? begun : changedFrom(begun);
        // Only a motion over the canvas ends the shape.
        xdotool({"mouseup", "1", "mousemove", at(to.x + 1, to.y + 1)});
        return stretched;
    }

    // The beginning of a stroke, never let go; what the canvas shows then.
    // A press right after the window appeared may not reach the canvas: the
    // press is tried again until the shape shows.
    wxImage beginStroke(wxPoint a) const {
        const wxImage before = shown();
        const wxPoint from = canvas.GetPosition() + a;
        wxImage now = before;
        for (int attempt = 0; attempt < 4 && samePixels(now, before); ++attempt) {
            if (attempt > 0)
                xdotool({"mouseup", "1"});
            xdotool({"mousemove", at(from.x - 2, from.y)});
            xdotool({"mousedown", "1"});
            // The first held motion begins the shape, which shows from the
            // next one on. A wheel click, which the program ignores, keeps
            // the two apart: the toolkit merges only motions queued together.
            xdotool({"mousemove", at(from.x - 1, from.y), "click", "5"});
            xdotool({"mousemove", at(from.x, from.y)});
            waitUntil(
                [&] {
                    now = shown();
                    return !samePixels(now, before);
                },
                attempt == 3 ? 20000 : 5000);
        }
        return now;
    }

    std::string away() const {
        return at(window.x + window.width - 5, window.y + window.height - 5);
    }

    // File > Recover, its first item, through the keyboard once the menu is open.
    void recoverNewest() const {
        // A click right after the window appeared may go unseen: again then.
        for (int attempt = 0; attempt < 4; ++attempt) {
            xdotool({"mousemove", at(window.x + 15, window.y + 10), "click", "1"});
            if (!waitForWindow("^ombrel$", 3).empty())
                break;
        }
        xdotool({"key", "--delay", "60", "Down", "Down", "Down", "Right"});
        // Chosen once the submenu shows (a second popup).
        waitUntil(
            [] {
                std::istringstream ids(xdotool({"search", "--onlyvisible", "--name", "^ombrel$"}));
                int count = 0;
                for (std::string id; ids >> id;)
                    ++count;
                return count >= 2;
            },
            10000);
        xdotool({"key", "Return"});
        xdotool({"mousemove", away()});
    }

    ChildProcess process;
    wxRect window, canvas;
};

struct Seen {
    wxImage picture;
    Clock::time_point when; // the change had ended by then
};

// One round: strokes, each waited for on the screen; sometimes the copy is
// waited for on disk too; then the end comes at a random moment. The new
// program's recovered drawing must be one of those seen from the anchor on.
void killedRound(std::mt19937& random, int signal, int round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ScratchDir state;
    ASSERT_FALSE(state.path.empty());
    const std::string stateHome = state.path.utf8_string();
    const std::string folder = stateHome + "/ombrel/recovery";
    auto any = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };

    std::vector<Seen> seen;
    // The first state the copy must be as new as; none while no stroke is
    // known to be on disk or a second old: an empty canvas may come back.
    std::optional<std::size_t> anchor;
    wxImage empty;
    {
        Program first(stateHome);
        ASSERT_TRUE(first.findCanvas());
        const wxSize room = first.canvas.GetSize() - wxSize(20, 20);
        wxImage last = first.shown();
        empty = last;
        const int strokes = any(1, 5);
        for (int i = 0; i < strokes; ++i) {
            last = first.stroke({any(10, room.x), any(10, room.y)},
                                {any(10, room.x), any(10, room.y)});
            seen.push_back({last, Clock::now()});
            // Now and then the copy of this stroke is waited for on disk.
            if (any(0, 2) == 0) {
                const std::size_t shapes = seen.size();
                ASSERT_TRUE(waitUntil(
                    [&] {
                        const std::vector<std::string> texts = copiesIn(folder);
                        return texts.size() == 1 && shapesIn(texts[0]) == shapes;
                    },
                    20000))
                    << "the copy of stroke " << shapes << " never reached the disk; "
                    << copiesIn(folder).size() << " copies; canvas " << first.canvas.x << ","
                    << first.canvas.y << " " << first.canvas.width << "x" << first.canvas.height
                    << ": " << (copiesIn(folder).empty() ? std::string() : copiesIn(folder)[0]);
                anchor = seen.size() - 1;
            }
        }
        // The end: right away (the copy is likely being written), or in the
        // middle of a stroke.
        if (any(0, 1) == 1)
            first.beginStroke({any(10, room.x), any(10, room.y)});
        ::kill(first.process.id(), signal);
        const Clock::time_point end = Clock::now();
        first.process.stop(100);
        xdotool({"mouseup", "1"});
        for (std::size_t i = 0; i < seen.size(); ++i)
            if (seen[i].when + std::chrono::seconds(1) <= end)
                anchor = std::max(anchor.value_or(0), i);
    }

    Program second(stateHome);
    ASSERT_TRUE(second.findCanvas());
    second.recoverNewest();
    // The menu closes and the drawing shows: one of those allowed, at last.
    bool matched = false;
    waitUntil(
        [&] {
            const wxImage recovered = second.shown();
            matched = !anchor && samePixels(recovered, empty);
            for (std::size_t i = anchor.value_or(0); i < seen.size() && !matched; ++i)
                matched = samePixels(recovered, seen[i].picture);
            return matched;
        },
        20000);
    EXPECT_TRUE(matched) << "the recovered drawing is none of strokes " << anchor.value_or(0) + 1
                         << " to " << seen.size();
    second.process.stop(2000);
}

// Under AddressSanitizer a round costs several times as much: the sanitized
// program runs the first round of each case, which still ends every case's
// program by its signal; the plain build runs them all.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif

void killedRounds(int signal, unsigned seed, int rounds) {
    std::mt19937 random(seed);
    if (sanitized)
        rounds = 1;
    for (int round = 0; round < rounds && !::testing::Test::HasFatalFailure(); ++round)
        killedRound(random, signal, round);
}

} // namespace

TEST(Killed, BySigkillAtRandomMoments1) {
    if (rerunOnOwnDisplay())
        return;
    killedRounds(SIGKILL, 1, 5);
}

TEST(Killed, BySigkillAtRandomMoments2) {
    if (rerunOnOwnDisplay())
        return;
    killedRounds(SIGKILL, 2, 5);
}

TEST(Killed, BySigkillAtRandomMoments3) {
    if (rerunOnOwnDisplay())
        return;
    killedRounds(SIGKILL, 3, 5);
}

TEST(Killed, BySigkillAtRandomMoments4) {
    if (rerunOnOwnDisplay())
        return;
    killedRounds(SIGKILL, 4, 5);
}

TEST(Killed, BySigkillAtRandomMoments5) {
    if (rerunOnOwnDisplay())
        return;
    killedRounds(SIGKILL, 5, 5);
}

TEST(Killed, BySigkillAtRandomMoments6) {
    if (rerunOnOwnDisplay())
        return;
    killedRounds(SIGKILL, 6, 5);
}

TEST(Killed, BySigkillAtRandomMoments7) {
    if (rerunOnOwnDisplay())
        return;
    killedRounds(SIGKILL, 7, 5);
}

TEST(Killed, BySigkillAtRandomMoments8) {
    if (rerunOnOwnDisplay())
        return;
    killedRounds(SIGKILL, 8, 5);
}

TEST(Killed, BySigkillAtRandomMoments9) {
    if (rerunOnOwnDisplay())
        return;
    killedRounds(SIGKILL, 9, 5);
}

TEST(Killed, BySigkillAtRandomMoments10) {
    if (rerunOnOwnDisplay())
        return;
    killedRounds(SIGKILL, 10, 5);
}

TEST(Killed, ByAnAbort) {
    if (rerunOnOwnDisplay())
        return;
    killedRounds(SIGABRT, 11, 6);
}

TEST(Killed, ByACrash) {
    if (rerunOnOwnDisplay())
        return;
    killedRounds(SIGSEGV, 12, 6);
}

// Two programs at once: each keeps its own drawing, neither lists the
// other's, and both are there once they are gone.
TEST(TwoPrograms, EachKeepsItsOwnDrawing) {
    if (rerunOnOwnDisplay())
        return;
    ScratchDir state;
    const std::string stateHome = state.path.utf8_string();
    const std::string folder = stateHome + "/ombrel/recovery";
    Program one(stateHome);
    ASSERT_TRUE(one.findCanvas());
    one.stroke({40, 40}, {300, 200});
    Program two(stateHome);
    ASSERT_TRUE(two.findCanvas());
    two.stroke({60, 300}, {400, 100});
    two.stroke({100, 100}, {120, 300});
    ASSERT_TRUE(waitUntil(
        [&] {
            std::vector<std::size_t> counts;
            for (const std::string& text : copiesIn(folder))
                counts.push_back(shapesIn(text));
            std::sort(counts.begin(), counts.end());
            return counts == std::vector<std::size_t>{1, 2};
        },
        20000))
        << "the two copies never reached the disk: " << [&] {
               std::string counts;
               for (const std::string& text : copiesIn(folder))
                   counts += std::to_string(shapesIn(text)) + " ";
               return counts;
           }();
    RecoveryStore store(folder);
    EXPECT_TRUE(store.list().empty()) << "a live program's drawing is listed";

    ::kill(one.process.id(), SIGKILL);
    one.process.stop(100);
    ASSERT_EQ(store.list().size(), 1u);
    two.process.stop(2000); // closed: its drawing stays too
    EXPECT_EQ(store.list().size(), 2u);
}
