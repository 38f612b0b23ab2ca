/*
 * Waits for the window system, reads pixels back from the X server, and runs a test again on a
 * private Xvfb. waitUntil pumps events before each check, and waitForClientSize puts its own
 * condition on top of it. canvasOnScreen hands the canvas rectangle to screenPixels, which scales
 * it to device pixels. rerunOnOwnDisplay starts a PrivateDisplay and runs this same program there,
 * filtered to the current test; an environment variable marks the child so that it does not start
 * yet another one.
 */
#include "tests/support/Screen.h"

#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <poll.h>
#include <sstream>
#include <unistd.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include "frame/DrawingArea.h"
#include "tests/support/Processes.h"

// Last: Xlib's macros (None, Bool, Status) would spoil the names in the others.
#include <gdk/gdkx.h>

// For "X=120" the '=' is at index 1, so the key is "X" and the number is read from index 2. Lines
// without '=' and unknown keys are skipped, and a missing key leaves its field at zero.
wxRect geometryFromXdotool(const std::string& shellOutput) {
    wxRect g;
    std::istringstream lines(shellOutput);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq);
        const int value = std::atoi(line.c_str() + eq + 1);
        if (key == "X")
            g.x = value;
        else if (key == "Y")
            g.y = value;
        else if (key == "WIDTH")
            g.width = value;
        else if (key == "HEIGHT")
            g.height = value;
    }
    return g;
}

bool waitUntil(const std::function<bool()>& ok, int timeoutMs) {
    wxStopWatch clock;
    for (;;) {
        FrameDriver::pump();
        if (ok())
            return true;
        // The clock is looked at only after a failed check, so ok() is asked at least once even
        // with a timeout of 0.
        if (clock.Time() > timeoutMs)
            return false;
        wxMilliSleep(5);
    }
}

bool waitForClientSize(FrameDriver& ui, const std::function<bool(wxSize)>& ok, int timeoutMs) {
    wxSize last(-1, -1);
    int steady = 0;
    return waitUntil(
        [&] {
            const wxSize now = ui->GetClientSize();
            // Counts rounds in a row that repeat the previous size; a change starts again at 0.
            // Reaching 3 takes four equal readings, because the first one is compared with the
            // (-1, -1) start value. Both variables live outside the lambda to last from round to
            // round.
            steady = now == last ? steady + 1 : 0;
            last = now;
            return steady >= 3 && ok(now) && ui->paintspace->GetSize() == now;
        },
        timeoutMs);
}

wxImage screenPixels(const wxRect& area) {
    // Read from the X server itself, at its own pixels: at display scale 2 a
    // logical pixel is two by two of them.
    GdkWindow* root = gdk_get_default_root_window();
    // At scale 2, a 30 by 40 area at (10, 20) is grabbed as 60 by 80 pixels from (20, 40).
    const int scale = gdk_window_get_scale_factor(root);
    Display* display = gdk_x11_display_get_xdisplay(gdk_window_get_display(root));
    XImage* grabbed =
        XGetImage(display, gdk_x11_window_get_xid(root), area.x * scale, area.y * scale,
                  area.width * scale, area.height * scale, AllPlanes, ZPixmap);
    if (!grabbed)
        return wxImage();
    wxImage image(area.width * scale, area.height * scale);
    unsigned char* out = image.GetData();
    // Only this layout lets a row be read as whole 32-bit words; for others XGetPixel works out
    // where the pixel lies.
    const bool plain32 = grabbed->bits_per_pixel == 32 && grabbed->byte_order == LSBFirst &&
                         grabbed->red_mask == 0xff0000 && grabbed->blue_mask == 0xff;
    for (int y = 0; y < image.GetHeight(); ++y) {
        // Rows can be padded, so each one is found by bytes_per_line, not by the width.
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            grabbed->data + static_cast<size_t>(y) * grabbed->bytes_per_line);
        for (int x = 0; x < image.GetWidth(); ++x) {
            const unsigned long pixel = plain32 ? row[x] : XGetPixel(grabbed, x, y);
            *out++ = (pixel >> 16) & 0xff;
            *out++ = (pixel >> 8) & 0xff;
            *out++ = pixel & 0xff;
        }
    }
    XDestroyImage(grabbed);
    return image;
}

void setDisplayScale(int scale) {
    gdk_x11_display_set_window_scale(gdk_display_get_default(), scale);
}

wxImage canvasOnScreen(FrameDriver& ui) {
    wxWindow* canvas = ui->paintspace;
    return screenPixels(wxRect(canvas->GetScreenPosition(), canvas->GetClientSize()));
}

namespace {

// An X server of its own (Xvfb, `screen` pixels at 24 bits) while the object lives.
class PrivateDisplay {
public:
    explicit PrivateDisplay(const std::string& screen) {
        // The writing end goes down to the server: not closed on exec.
        int fds[2];
        if (pipe(fds) != 0)
            return;
        ProcessSetup quiet;
        quiet.output = ProcessSetup::noStream;
        // With -displayfd the server picks a free display number itself, so programs running side
        // by side do not compete for one.
        server = ChildProcess({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                               screen + "x24", "-nolisten", "tcp", "-noreset"},
                              quiet);
        // While this process held a writing end too, a server that died would never show as end of
        // file on the reading end.
        close(fds[1]);
        // The server writes its display number once it accepts connections.
        std::string number;
        wxStopWatch clock;
        while (server.started() && clock.Time() < 20000) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            char c;
            // A newline ends the number, as does end of file: "99" and a newline give ":99".
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (!number.empty())
            displayName = ":" + number;
    }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // ":N", or empty when the server did not start.
    const std::string& name() const { return displayName; }

private:
    ChildProcess server;
    std::string displayName;
};

} // namespace

bool rerunOnOwnDisplay(int scale) {
    if (std::getenv("OMBREL_OWN_DISPLAY"))
        return false;
    // Needs a running test: outside one, current_test_info() is null.
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // Room for the window at twice its size when every pixel counts twice.
    PrivateDisplay display(scale == 1 ? "1280x1024" : "2560x2048");
    if (display.name().empty()) {
        ADD_FAILURE() << "could not start a display of its own (Xvfb) for " << name;
        // True here too, so that the caller returns instead of going on with the shared display.
        return true;
    }
    const RunResult run = runProgram(
        {"/proc/self/exe", "--gtest_filter=" + name, "--gtest_color=no"},
        ProcessSetup(environmentWith({"DISPLAY=" + display.name(), "OMBREL_OWN_DISPLAY=1",
                                      "GDK_BACKEND=x11", "GDK_SCALE=" + std::to_string(scale)})),
        300000);
    // A filter that matched nothing would also end with status 0.
    const bool passed =
        run.status == 0 && run.output.find("[  PASSED  ] 1 test.") != std::string::npos;
    EXPECT_TRUE(passed) << name << " on display " << display.name() << " (status " << run.status
                        << "):\n"
                        << run.output;
    return true;
}
