#include "FrameDriver.h"

#include <wx/app.h>
#include <wx/spinctrl.h>
#include <wx/tglbtn.h>
#include <wx/utils.h>

#include "frame/DrawingArea.h"

FrameDriver::FrameDriver() : window(new OmbrelFrm(nullptr)) {
    window->Show(true);
    pump();
}

FrameDriver::~FrameDriver() {
    if (window)
        window->Destroy();
    pump();
}

void FrameDriver::pump() {
    for (int i = 0; i < 3; ++i) {
        wxYield();
        if (wxTheApp)
            wxTheApp->ProcessIdle();
    }
}

void FrameDriver::close() {
    window->Close(false);
    window = nullptr;
    pump();
}

void FrameDriver::command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

void FrameDriver::toggleEditMode() {
    window->WxToggleButton1->SetValue(!window->WxToggleButton1->GetValue());
    wxCommandEvent event(wxEVT_TOGGLEBUTTON, 1047);
    event.SetEventObject(window->WxToggleButton1);
    event.SetInt(window->WxToggleButton1->GetValue());
    window->GetEventHandler()->ProcessEvent(event);
}

void FrameDriver::setSpin(int id, int value) {
    wxSpinCtrl* spin = id == 1050 ? window->penWidth : window->RoundSpin;
    spin->SetValue(value);
    wxSpinEvent event(wxEVT_SPINCTRL, id);
    event.SetEventObject(spin);
    event.SetPosition(value);
    window->GetEventHandler()->ProcessEvent(event);
}

void FrameDriver::move(int x, int y, Button held) {
    wxMouseEvent event(wxEVT_MOTION);
    event.m_x = x;
    event.m_y = y;
    event.m_leftDown = held == Button::Left;
    event.m_middleDown = held == Button::Middle;
    event.m_rightDown = held == Button::Right;
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

void FrameDriver::drag(std::initializer_list<wxPoint> points, Button held) {
    wxPoint last;
    for (const wxPoint& p : points) {
        move(p.x, p.y, held);
        last = p;
    }
    move(last.x, last.y, Button::None);
}

wxImage FrameDriver::shown() const {
    const wxBitmap& picture = window->paintspace->picture();
    return picture.IsOk() ? picture.ConvertToImage() : wxImage();
}

wxImage FrameDriver::freshRender() const {
    wxBitmap picture;
    picture.CreateWithDIPSize(window->GetClientSize(), window->paintspace->GetContentScaleFactor());
    window->renderDrawing(picture, OmbrelFrm::select);
    return picture.ConvertToImage();
}

wxColour pixelAt(const wxImage& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

bool samePixels(const wxImage& a, const wxImage& b) {
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize())
        return false;
    const size_t bytes = static_cast<size_t>(a.GetWidth()) * a.GetHeight() * 3;
    return std::equal(a.GetData(), a.GetData() + bytes, b.GetData());
}

// ---------------------------------------------------------------------------
// Answering modal dialogs, watching the canvas and reading BMP files.

#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <wx/colordlg.h>
#include <wx/filedlg.h>

ModalAnswers::ModalAnswers() {
    Register();
}

ModalAnswers::~ModalAnswers() {
    Unregister();
}

void ModalAnswers::pickColour(const wxColour& c) {
    colour = c;
    colourOk = true;
}

void ModalAnswers::cancelColour() {
    colourOk = false;
}

void ModalAnswers::chooseFile(const wxString& directory, const wxString& name) {
    fileDirectory = directory;
    fileName = name;
    fileOk = true;
}

void ModalAnswers::cancelFile() {
    fileOk = false;
}

int ModalAnswers::Enter(wxDialog* dialog) {
    if (auto* chooser = dynamic_cast<wxColourDialog*>(dialog)) {
        // The inner call below only loads the colour into the native chooser.
        if (loading)
            return wxID_CANCEL;
        ++colourDialogsShown;
        lastColourDialog = chooser;
        if (!colourOk)
            return wxID_CANCEL;
        // The GTK dialog reads its colour back from the native chooser after
        // OK, and loads the chooser from its colour data when shown: load it.
        chooser->GetColourData().SetColour(colour);
        loading = true;
        chooser->ShowModal();
        loading = false;
        return wxID_OK;
    }
    if (auto* files = dynamic_cast<wxFileDialog*>(dialog)) {
        ++fileDialogsShown;
        if (onFileDialog)
            onFileDialog(files);
        if (!fileOk)
            return wxID_CANCEL;
        const wxString path = fileDirectory + "/" + fileName;
        files->SetPath(path);
        // The GTK chooser takes on a new folder only while events are
        // processed; until then GetPath() still names the old one.
        for (int i = 0; i < 100 && files->GetPath() != path; ++i) {
            wxYield();
            wxMilliSleep(1);
        }
        if (afterFileChosen)
            afterFileChosen();
        return wxID_OK;
    }
    ++otherDialogsShown;
    ADD_FAILURE() << "unexpected modal dialog \"" << dialog->GetTitle() << "\"";
    return wxID_CANCEL;
}

void ModalAnswers::Exit(wxDialog*) {}

PictureWatch::PictureWatch(FrameDriver& ui) : driver(ui), before(ui->paintspace->updates()) {}

bool PictureWatch::repainted() const {
    return driver->paintspace->updates() != before;
}

namespace {

std::uint32_t littleEndian(const std::vector<unsigned char>& bytes, size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | bytes[at + i];
    return value;
}

} // namespace

BmpFile decodeBmp(const std::vector<unsigned char>& bytes) {
    BmpFile bmp;
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') {
        bmp.error = "not a BMP file";
        return bmp;
    }
    if (littleEndian(bytes, 2, 4) != bytes.size()) {
        bmp.error = "file size field does not match the file";
        return bmp;
    }
    const size_t offset = littleEndian(bytes, 10, 4);
    const std::uint32_t infoSize = littleEndian(bytes, 14, 4);
    const auto width = static_cast<std::int32_t>(littleEndian(bytes, 18, 4));
    const auto height = static_cast<std::int32_t>(littleEndian(bytes, 22, 4));
    const std::uint32_t planes = littleEndian(bytes, 26, 2);
    const std::uint32_t bits = littleEndian(bytes, 28, 2);
    const std::uint32_t compression = littleEndian(bytes, 30, 4);
    if (infoSize != 40 || planes != 1 || compression != 0 || (bits != 24 && bits != 32)) {
        bmp.error = "unexpected info header (size " + std::to_string(infoSize) + ", planes " +
                    std::to_string(planes) + ", bits " + std::to_string(bits) + ", compression " +
                    std::to_string(compression) + ")";
        return bmp;
    }
    if (width <= 0 || height == 0 || offset < 54) {
        bmp.error = "bad dimensions or pixel offset";
        return bmp;
    }
    bmp.width = width;
    bmp.height = height > 0 ? height : -height;
    bmp.bitsPerPixel = static_cast<int>(bits);
    bmp.bottomUp = height > 0;
    const size_t bytesPerPixel = bits / 8;
    const size_t used = static_cast<size_t>(bmp.width) * bytesPerPixel;
    const size_t stride = (used + 3) / 4 * 4;
    if (offset + stride * bmp.height > bytes.size()) {
        bmp.error = "pixel rows run past the end of the file";
        return bmp;
    }
    bmp.pixels.Create(bmp.width, bmp.height, false);
    for (int row = 0; row < bmp.height; ++row) {
        const size_t start = offset + stride * row;
        const int y = bmp.bottomUp ? bmp.height - 1 - row : row;
        for (int x = 0; x < bmp.width; ++x) {
            const size_t at = start + x * bytesPerPixel;
            bmp.pixels.SetRGB(x, y, bytes[at + 2], bytes[at + 1], bytes[at]);
        }
        for (size_t pad = start + used; pad < start + stride; ++pad) {
            ++bmp.paddingBytes;
            if (bytes[pad] != 0)
                ++bmp.nonZeroPadding;
        }
    }
    bmp.ok = true;
    return bmp;
}

std::vector<unsigned char> readFileBytes(const wxString& path) {
    std::ifstream in(path.utf8_string(), std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>());
}

BmpFile readBmpFile(const wxString& path) {
    return decodeBmp(readFileBytes(path));
}

// ---------------------------------------------------------------------------
// The real screen and real input: waiting for the window system, reading what
// the screen shows, a display of one's own, and other programs.

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gdk/gdkx.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/stopwatch.h>

extern char** environ;

void PrintTo(const wxColour& colour, std::ostream* os) {
    if (!colour.IsOk()) {
        *os << "(invalid colour)";
        return;
    }
    *os << "(" << int(colour.Red()) << ", " << int(colour.Green()) << ", " << int(colour.Blue())
        << ")";
}

bool waitUntil(const std::function<bool()>& ok, int timeoutMs) {
    wxStopWatch clock;
    for (;;) {
        FrameDriver::pump();
        if (ok())
            return true;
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
    const int scale = gdk_window_get_scale_factor(root);
    Display* display = gdk_x11_display_get_xdisplay(gdk_window_get_display(root));
    XImage* grabbed =
        XGetImage(display, gdk_x11_window_get_xid(root), area.x * scale, area.y * scale,
                  area.width * scale, area.height * scale, AllPlanes, ZPixmap);
    if (!grabbed)
        return wxImage();
    wxImage image(area.width * scale, area.height * scale);
    unsigned char* out = image.GetData();
    const bool plain32 = grabbed->bits_per_pixel == 32 && grabbed->byte_order == LSBFirst &&
                         grabbed->red_mask == 0xff0000 && grabbed->blue_mask == 0xff;
    for (int y = 0; y < image.GetHeight(); ++y) {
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

// The environment of this process with some variables added or replaced.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& x : extra)
            replaced = replaced || x.compare(0, key.size(), key) == 0;
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

// Starts a program; its stdout and stderr go to outFd (when >= 0), stdin is empty.
pid_t spawn(std::vector<std::string> argv, const std::vector<std::string>& extraEnv, int outFd) {
    std::vector<std::string> env = environmentWith(extraEnv);
    std::vector<char*> args = pointers(argv);
    std::vector<char*> envp = pointers(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, outFd, 1);
        posix_spawn_file_actions_adddup2(&actions, outFd, 2);
    }
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// An X server of its own (Xvfb, `screen` pixels at 24 bits) while the object lives.
class PrivateDisplay {
public:
    explicit PrivateDisplay(const std::string& screen) {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
        server = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                        screen + "x24", "-nolisten", "tcp", "-noreset"},
                       {}, devNull);
        close(devNull);
        close(fds[1]);
        // The server writes its display number once it accepts connections.
        std::string number;
        wxStopWatch clock;
        while (server > 0 && clock.Time() < 20000) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (!number.empty())
            displayName = ":" + number;
    }
    ~PrivateDisplay() {
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
    }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // ":N", or empty when the server did not start.
    const std::string& name() const { return displayName; }

private:
    pid_t server = -1;
    std::string displayName;
};

} // namespace

bool rerunOnOwnDisplay(int scale) {
    if (std::getenv("OMBREL_OWN_DISPLAY"))
        return false;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // Room for the window at twice its size when every pixel counts twice.
    PrivateDisplay display(scale == 1 ? "1280x1024" : "2560x2048");
    if (display.name().empty()) {
        ADD_FAILURE() << "could not start a display of its own (Xvfb) for " << name;
        return true;
    }
    const RunResult run =
        runProgram({"/proc/self/exe", "--gtest_filter=" + name, "--gtest_color=no"},
                   {"DISPLAY=" + display.name(), "OMBREL_OWN_DISPLAY=1", "GDK_BACKEND=x11",
                    "GDK_SCALE=" + std::to_string(scale)},
                   300000);
    // A filter that matched nothing would also end with status 0.
    const bool passed =
        run.status == 0 && run.output.find("[  PASSED  ] 1 test.") != std::string::npos;
    EXPECT_TRUE(passed) << name << " on display " << display.name() << " (status " << run.status
                        << "):\n"
                        << run.output;
    return true;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& extraEnv)
    : pid(spawn(argv, extraEnv, -1)) {}

ChildProcess::~ChildProcess() {
    stop();
}

bool ChildProcess::running() {
    if (pid <= 0)
        return false;
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
        pid = -1;
        return false;
    }
    return true;
}

void ChildProcess::stop() {
    if (!running())
        return;
    kill(pid, SIGTERM);
    wxStopWatch clock;
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
        if (clock.Time() > 2000) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            break;
        }
        wxMilliSleep(5);
    }
    pid = -1;
}

RunResult runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                     int timeoutMs) {
    RunResult result;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return result;
    const pid_t pid = spawn(argv, extraEnv, fds[1]);
    close(fds[1]);
    if (pid <= 0) {
        close(fds[0]);
        result.output = "cannot start " + argv[0];
        return result;
    }
    wxStopWatch clock;
    bool timedOut = false;
    for (;;) {
        if (clock.Time() > timeoutMs) {
            timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        char buffer[4096];
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        result.output.append(buffer, static_cast<size_t>(got));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!timedOut && WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    if (timedOut)
        result.output += "\n(killed after " + std::to_string(timeoutMs) + " ms)";
    return result;
}

bool showsAll(const wxImage& image, const std::vector<Expect>& expected) {
    for (const Expect& e : expected)
        if (pixelAt(image, e.at.x, e.at.y) != e.colour)
            return false;
    return true;
}

testing::AssertionResult mismatches(const wxImage& image, const std::vector<Expect>& expected) {
    testing::AssertionResult failure = testing::AssertionFailure();
    for (const Expect& e : expected) {
        const wxColour c = pixelAt(image, e.at.x, e.at.y);
        if (c != e.colour)
            failure << "at " << e.at.x << "," << e.at.y << ": (" << int(c.Red()) << ", "
                    << int(c.Green()) << ", " << int(c.Blue()) << ") instead of ("
                    << int(e.colour.Red()) << ", " << int(e.colour.Green()) << ", "
                    << int(e.colour.Blue()) << "); ";
    }
    return failure;
}
