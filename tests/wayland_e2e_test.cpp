// The built program under a real Wayland compositor: a headless sway started
// by the test, the program run with GDK_BACKEND=wayland, real pointer input
// through the compositor's seat (tests/wayland/VirtualPointer.cpp), keys
// through its virtual keyboard (wtype), and every check made on screenshots of
// the compositor's output (grim).
//
// Each test starts its own compositor, then runs itself again in a child
// process whose toolkit talks to that compositor: there it measures where the
// toolbar, menus and buttons lie in a window of its own, which the program
// lays out the same way (same toolkit, same fonts).
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <iterator>
#include <map>
#include <optional>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/button.h>
#include <wx/colordlg.h>
#include <wx/dir.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/imagpng.h>
#include <wx/menu.h>
#include <wx/stopwatch.h>
#include <wx/tglbtn.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include "about/About1Frm.h"
#include "frame/DrawingArea.h"
#include "platform/Language.h"
#include "tests/support/BmpReader.h"
#include "tests/support/ExpectedPixels.h"
#include "tests/support/FrameDriver.h"
#include "tests/support/Processes.h"
#include "tests/support/Scratch.h"
#include "tests/support/Screen.h"

namespace {

const wxColour anchorGreen(0, 128, 0);
const wxSize screenSize(1280, 1024);
const char* const testUser = "ombrel-tester";

std::string number(long n) {
    return std::to_string(n);
}

// ---------------------------------------------------------------------------
// Reading what swaymsg prints: a small JSON reader.

struct Json {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    double value = 0;
    std::string text;
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> fields;

    const Json* field(const std::string& name) const {
        for (const auto& [key, value] : fields)
            if (key == name)
                return &value;
        return nullptr;
    }
    int integer(const std::string& name) const {
        const Json* f = field(name);
        return f && f->kind == Number ? static_cast<int>(f->value) : 0;
    }
    std::string string(const std::string& name) const {
        const Json* f = field(name);
        return f && f->kind == String ? f->text : std::string();
    }
};

class JsonReader {
public:
    explicit JsonReader(const std::string& text) : s(text) {}

    bool read(Json& out) {
        const bool ok = value(out);
        skipSpace();
        return ok && at == s.size();
    }

private:
    void skipSpace() {
        while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at])))
            ++at;
    }
    bool literal(const char* word) {
        const size_t n = std::strlen(word);
        if (s.compare(at, n, word) != 0)
            return false;
        at += n;
        return true;
    }
    bool stringValue(std::string& out) {
        if (s[at] != '"')
            return false;
        for (++at; at < s.size() && s[at] != '"'; ++at) {
            if (s[at] == '\\' && ++at < s.size()) {
                const char c = s[at];
                if (c == 'u') // titles in other languages than English
                    appendUtf8(out, codePoint());
                else
                    out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
            } else
                out += s[at];
        }
        return at++ < s.size();
    }
    // Four hex digits after the "u" at `at`, which is left on the last digit.
    unsigned hexUnit() {
        unsigned unit = 0;
        for (int i = 0; i < 4 && at + 1 < s.size(); ++i) {
            const char h = s[++at];
            unit =
                unit * 16 + (std::isdigit(static_cast<unsigned char>(h))
                                 ? h - '0'
                                 : (std::tolower(static_cast<unsigned char>(h)) - 'a' + 10) & 15);
        }
        return unit;
    }
    // The character of a \u escape, a pair of them for one beyond 16 bits.
    unsigned codePoint() {
        const unsigned unit = hexUnit();
        if (unit >= 0xD800 && unit < 0xDC00 && s.compare(at + 1, 2, "\\u") == 0) {
            at += 2;
            return 0x10000 + ((unit - 0xD800) << 10) + (hexUnit() - 0xDC00);
        }
        return unit;
    }
    static void appendUtf8(std::string& out, unsigned c) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | c >> 12);
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | c >> 18);
            out += char(0x80 | (c >> 12 & 0x3F));
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    bool value(Json& out) {
        skipSpace();
        if (at >= s.size())
            return false;
        const char c = s[at];
        if (c == '{') {
            out.kind = Json::Object;
            ++at;
            skipSpace();
            if (s[at] == '}')
                return ++at, true;
            for (;;) {
                skipSpace();
                std::string key;
                Json item;
                if (!stringValue(key))
                    return false;
                skipSpace();
                if (s[at++] != ':' || !value(item))
                    return false;
                out.fields.emplace_back(std::move(key), std::move(item));
                skipSpace();
                if (s[at] == ',') {
                    ++at;
                    continue;
                }
                return s[at++] == '}';
            }
        }
        if (c == '[') {
            out.kind = Json::Array;
            ++at;
            skipSpace();
            if (s[at] == ']')
                return ++at, true;
            for (;;) {
                Json item;
                if (!value(item))
                    return false;
                out.items.push_back(std::move(item));
                skipSpace();
                if (s[at] == ',') {
                    ++at;
                    continue;
                }
                return s[at++] == ']';
            }
        }
        if (c == '"') {
            out.kind = Json::String;
            return stringValue(out.text);
        }
        if (literal("true") || literal("false")) {
            out.kind = Json::Bool;
            out.value = s[at - 2] == 'u'; // "tr(u)e"
            return true;
        }
        if (literal("null"))
            return true;
        // JSON's numbers have a point whatever the locale's decimal sign.
        out.kind = Json::Number;
        const char* start = s.c_str() + at;
        const auto [end, error] = std::from_chars(start, s.c_str() + s.size(), out.value);
        if (error != std::errc() || end == start)
            return false;
        at = static_cast<size_t>(end - s.c_str());
        return true;
    }

    const std::string& s;
    size_t at = 0;
};

// ---------------------------------------------------------------------------
// The compositor: a headless sway with one 1280x1024 output. Sway refuses to
// run as root; as root the test runs it as the ordinary test user.

class Sway {
public:
    Sway() {
        if (getuid() == 0) {
            user = account(testUser);
            if (!user) {
                problem = std::string("no user ") + testUser + " (tools/setup.sh makes it)";
                return;
            }
        }
        if (runtime.path.empty()) {
            problem = "no scratch directory";
            return;
        }
        const std::string dir = runtime.path.utf8_string();
        const std::string config = dir + "/config";
        std::ofstream(config) << "xwayland disable\n"
                                 "output * resolution 1280x1024 position 0 0\n"
                                 "for_window [app_id=\".*\"] floating enable\n";
        if (user && (chown(dir.c_str(), user->uid, user->gid) != 0 ||
                     chown(config.c_str(), user->uid, user->gid) != 0)) {
            problem = "cannot hand the runtime directory to " + std::string(testUser);
            return;
        }
        ProcessSetup setup;
        setup.output = open((dir + "/sway.log").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        setup.environment = {"XDG_RUNTIME_DIR=" + dir,
                             "WLR_BACKENDS=headless",
                             "WLR_LIBINPUT_NO_DEVICES=1",
                             "WLR_RENDERER=pixman",
                             "HOME=" + (user ? user->home : std::string("/tmp")),
                             "PATH=/usr/local/bin:/usr/bin:/bin"};
        setup.user = user;
        process = ChildProcess({"sway", "-c", config}, setup);
        close(setup.output);
        // Ready once both of its sockets are there.
        wxStopWatch clock;
        while (clock.Time() < 15000 && (display.empty() || ipc.empty())) {
            if (!process.running())
                break;
            for (const wxString& entry : runtime.entries()) {
                const std::string name = entry.AfterLast('/').utf8_string();
                if (name.rfind("wayland-", 0) == 0 && name.find(".lock") == std::string::npos)
                    display = entry.utf8_string();
                if (name.rfind("sway-ipc.", 0) == 0)
                    ipc = entry.utf8_string();
            }
            wxMilliSleep(20);
        }
        if (display.empty() || ipc.empty())
            problem = "sway did not start:\n" + messages();
    }
    ~Sway() {
        if (process.running()) {
            message({"exit"});
            process.stop(3000);
        }
    }
    Sway(const Sway&) = delete;
    Sway& operator=(const Sway&) = delete;

    bool started() const { return problem.empty(); }
    std::string messages() const {
        std::ifstream file((runtime.path + "/sway.log").utf8_string());
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // What the child needs to reach this compositor.
    std::vector<std::string> environment() const {
        return {"WAYLAND_DISPLAY=" + display, "SWAYSOCK=" + ipc};
    }

    std::string problem;

private:
    RunResult message(const std::vector<std::string>& args) const {
        std::vector<std::string> argv = {"swaymsg", "-s", ipc};
        argv.insert(argv.end(), args.begin(), args.end());
        return runProgram(argv, {}, 5000);
    }

    std::optional<Account> user;
    ScratchDir runtime;
    ChildProcess process;
    std::string display, ipc;
};

// Runs the current test again in a child process whose toolkit talks to the
// compositor, and makes the child's outcome the test's.
void runUnderCompositor(const std::string& compositor, std::vector<std::string> changes,
                        const std::string& compositorLog) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    ScratchDir runtime; // the test's and the program's own, as root
    changes.insert(changes.end(), {"GDK_BACKEND=wayland", "OMBREL_UNDER_WAYLAND=1",
                                   "XDG_RUNTIME_DIR=" + runtime.path.utf8_string()});
    const RunResult run =
        runProgram({"/proc/self/exe", "--gtest_filter=" + name, "--gtest_color=no"},
                   ProcessSetup(environmentWith(changes)), 240000);
    const bool passed =
        run.status == 0 && run.output.find("[  PASSED  ] 1 test.") != std::string::npos;
    EXPECT_TRUE(passed) << name << " under " << compositor << " (status " << run.status << "):\n"
                        << run.output << "\n--- " << compositor << "'s log:\n"
                        << compositorLog;
}

// ---------------------------------------------------------------------------
// In the child: the compositor's windows and screen.

bool waitFor(const std::function<bool()>& ok, int timeoutMs = 20000) {
    wxStopWatch clock;
    while (!ok()) {
        if (clock.Time() > timeoutMs)
            return false;
        wxMilliSleep(20);
    }
    return true;
}

RunResult swaymsg(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"swaymsg", "-s", std::getenv("SWAYSOCK")};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram(argv, {}, 5000);
}

struct View {
    pid_t pid = 0;
    std::string title;
    wxRect content; // on screen, inside the decorations
};

void collectViews(const Json& node, std::vector<View>& views) {
    if (node.field("pid") && node.field("window_rect")) {
        const Json& rect = *node.field("rect");
        const Json& window = *node.field("window_rect");
        views.push_back({node.integer("pid"), node.string("name"),
                         wxRect(rect.integer("x") + window.integer("x"),
                                rect.integer("y") + window.integer("y"), window.integer("width"),
                                window.integer("height"))});
    }
    for (const char* children : {"nodes", "floating_nodes"})
        if (const Json* list = node.field(children))
            for (const Json& child : list->items)
                collectViews(child, views);
}

std::vector<View> views() {
    std::vector<View> result;
    const RunResult tree = swaymsg({"-t", "get_tree", "-r"});
    Json root;
    if (tree.status == 0 && JsonReader(tree.output).read(root))
        collectViews(root, result);
    return result;
}

std::optional<View> findView(pid_t pid, const std::string& title) {
    for (const View& v : views())
        if (v.pid == pid && v.title == title)
            return v;
    return std::nullopt;
}

// Waits for a window and until it stays put: the compositor places a new
// window first and its title bar a moment later.
std::optional<View> waitForView(pid_t pid, const std::string& title, int timeoutMs = 30000) {
    std::optional<View> last;
    int steady = 0;
    wxStopWatch clock;
    while (steady < 3 && clock.Time() < timeoutMs) {
        const std::optional<View> now = findView(pid, title);
        steady = now && last && now->content == last->content ? steady + 1 : 0;
        last = now;
        wxMilliSleep(50);
    }
    return steady >= 3 ? last : std::nullopt;
}

bool waitUntilGone(pid_t pid, const std::string& title, int timeoutMs = 20000) {
    wxStopWatch clock;
    while (findView(pid, title)) {
        if (clock.Time() > timeoutMs)
            return false;
        wxMilliSleep(50);
    }
    return true;
}

// What the compositor shows in a rectangle of its output, read with grim.
wxImage screenshot(const wxRect& area) {
    const RunResult shot = runProgram({"grim", "-t", "ppm", "-g",
                                       number(area.x) + "," + number(area.y) + " " +
                                           number(area.width) + "x" + number(area.height),
                                       "-"},
                                      {}, 10000);
    // A binary PPM: "P6", width, height, 255, then the RGB bytes.
    std::istringstream header(shot.output);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    header >> magic >> width >> height >> maximum;
    const size_t start = static_cast<size_t>(header.tellg()) + 1;
    const size_t bytes = static_cast<size_t>(width) * height * 3;
    if (shot.status != 0 || magic != "P6" || maximum != 255 || shot.output.size() < start + bytes)
        return wxImage();
    wxImage image(width, height, false);
    std::memcpy(image.GetData(), shot.output.data() + start, bytes);
    return image;
}

// With OMBREL_WAYLAND_SHOTS set to a folder, the whole screen goes there as
// NAME.png at the steps a failing test wants looked at.
void keepScreen(const std::string& name) {
    const char* folder = std::getenv("OMBREL_WAYLAND_SHOTS");
    if (!folder)
        return;
    const wxImage shot = screenshot(wxRect(wxPoint(0, 0), screenSize));
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    if (shot.IsOk())
        shot.SaveFile(std::string(folder) + "/" +
                          testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                          name + ".png",
                      wxBITMAP_TYPE_PNG);
}

// ---------------------------------------------------------------------------
// Real input: our pointer device, and keys typed with wtype.

class Pointer {
public:
    Pointer() {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return;
        ProcessSetup pipes;
        pipes.input = in[0];
        pipes.output = out[1];
        process = ChildProcess({OMBREL_VIRTUAL_POINTER, number(screenSize.x), number(screenSize.y)},
                               pipes);
        close(in[0]);
        close(out[1]);
        toHelper = in[1];
        fromHelper = out[0];
        ready = answer() == "ready";
    }
    ~Pointer() {
        if (toHelper >= 0)
            close(toHelper);
        if (fromHelper >= 0)
            close(fromHelper);
        process.stop(1000);
    }
    Pointer(const Pointer&) = delete;
    Pointer& operator=(const Pointer&) = delete;

    bool ready = false;

    void moveTo(wxPoint p) { send("move " + number(p.x) + " " + number(p.y)); }
    void press() { send("press 1"); }
    void release() { send("release 1"); }
    void scroll() { send("scroll"); }
    // A click at p. The compositor hands the motion, the press and the release
    // to the program in this order, so the press lands where the pointer went.
    void click(wxPoint p) {
        moveTo(p);
        press();
        release();
    }

private:
    void send(const std::string& command) {
        const std::string line = command + "\n";
        const bool written = write(toHelper, line.data(), line.size()) == ssize_t(line.size());
        const std::string reply = written ? answer() : "not written";
        EXPECT_EQ(reply, "ok") << "pointer command " << command;
    }
    std::string answer() {
        std::string line;
        wxStopWatch clock;
        while (clock.Time() < 10000) {
            pollfd p{fromHelper, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0)
                continue;
            char c;
            if (read(fromHelper, &c, 1) != 1)
                break;
            if (c == '\n')
                return line;
            line += c;
        }
        return "no answer: " + line;
    }

    ChildProcess process;
    int toHelper = -1, fromHelper = -1;
};

// One wtype run per sequence: each run brings a keyboard with a keymap of its
// own, and keys sent before the program has taken the keymap would be lost,
// hence the pause before the first key.
void type(const std::vector<std::string>& wtypeArgs) {
    std::vector<std::string> argv = {"wtype", "-s", "150", "-d", "10"};
    argv.insert(argv.end(), wtypeArgs.begin(), wtypeArgs.end());
    const RunResult run = runProgram(argv, {}, 10000);
    EXPECT_EQ(run.status, 0) << "wtype failed: " << run.output;
}

// ---------------------------------------------------------------------------
// Where things lie in the windows, measured on windows of this process (the
// toolkit talks to the same compositor, with the same fonts and theme).

// A widget's rectangle in its top-level window as the compositor sees the
// window: from the header bar where the dialog draws one itself, otherwise
// from the content (server-side decorations lie outside).
wxRect inWindow(GtkWidget* widget) {
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    GtkWidget* titlebar = gtk_window_get_titlebar(GTK_WINDOW(top));
    GtkWidget* first =
        titlebar && gtk_widget_get_visible(titlebar) ? titlebar : gtk_bin_get_child(GTK_BIN(top));
    GtkAllocation origin, box;
    gtk_widget_get_allocation(first, &origin);
    gtk_widget_get_allocation(widget, &box);
    int x = 0, y = 0;
    if (!gtk_widget_translate_coordinates(widget, top, 0, 0, &x, &y))
        return wxRect();
    return wxRect(x - origin.x, y - origin.y, box.width, box.height);
}

GtkWidget* findMenuBar(GtkWidget* widget) {
    if (GTK_IS_MENU_BAR(widget) || !GTK_IS_CONTAINER(widget))
        return GTK_IS_MENU_BAR(widget) ? widget : nullptr;
    GtkWidget* found = nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* c = children; c && !found; c = c->next)
        found = findMenuBar(GTK_WIDGET(c->data));
    g_list_free(children);
    return found;
}

struct Layout {
    std::vector<wxRect> toolbarItems; // left to right, separators included
    std::vector<bool> isSeparator;
    std::map<int, wxRect> byId;          // tools and controls by their ids
    wxRect canvas;                       // in the main window's content
    wxRect fileMenu, editMenu, helpMenu; // titles in the menu bar
    wxRect aboutClose;                   // the About window's button, in its content
    wxRect fileSave;                     // the save dialog's confirming button, in the dialog
    wxRect colourSelect;                 // the colour dialog's confirming button, in its content
    wxSize aboutSize;

    wxPoint centre(int id) const {
        const wxRect r = byId.at(id);
        return r.GetPosition() + r.GetSize() / 2;
    }
};

Layout measureLayout() {
    Layout layout;
    {
        FrameDriver probe;
        // Settled: the canvas in the same place for a few rounds.
        GtkWidget* canvas = GTK_WIDGET(probe->paintspace->GetHandle());
        wxRect last;
        int steady = 0;
        waitUntil([&] {
            wxMilliSleep(20);
            const wxRect now = inWindow(canvas);
            steady = now == last && now.height > 300 ? steady + 1 : 0;
            last = now;
            return steady >= 5;
        });
        wxToolBar* bar = probe->WxToolBar1;
        GtkWidget* toolbar = gtk_bin_get_child(GTK_BIN(bar->GetHandle()));
        for (int i = 0; i < gtk_toolbar_get_n_items(GTK_TOOLBAR(toolbar)); ++i) {
            GtkToolItem* item = gtk_toolbar_get_nth_item(GTK_TOOLBAR(toolbar), i);
            const wxRect r = inWindow(GTK_WIDGET(item));
            layout.toolbarItems.push_back(r);
            layout.isSeparator.push_back(GTK_IS_SEPARATOR_TOOL_ITEM(item));
            const wxToolBarToolBase* tool = bar->GetToolByPos(i);
            if (tool && !tool->IsSeparator())
                layout.byId[tool->GetId()] = r;
        }
        layout.canvas = inWindow(canvas);
        GtkWidget* menuBar = findMenuBar(GTK_WIDGET(probe->WxMenuBar1->GetHandle()));
        GList* titles = gtk_container_get_children(GTK_CONTAINER(menuBar));
        if (g_list_length(titles) == 5) {
            layout.fileMenu = inWindow(GTK_WIDGET(g_list_nth_data(titles, 0)));
            layout.editMenu = inWindow(GTK_WIDGET(g_list_nth_data(titles, 1)));
            layout.helpMenu = inWindow(GTK_WIDGET(g_list_nth_data(titles, 4)));
        }
        g_list_free(titles);
    }
    FrameDriver::pump();
    auto* about = new AboutFrm(nullptr);
    about->Show(true);
    waitUntil([&] {
        FrameDriver::pump();
        return inWindow(GTK_WIDGET(about->WxButton1->GetHandle())).width > 0;
    });
    layout.aboutClose = inWindow(GTK_WIDGET(about->WxButton1->GetHandle()));
    layout.aboutSize = about->GetClientSize();
    about->Destroy();
    FrameDriver::pump();

    // The colour dialog's confirming button ("Select"), shown here without
    // waiting for an answer.
    wxColourDialog colours(nullptr);
    colours.Show(true);
    GtkWidget* select =
        gtk_dialog_get_widget_for_response(GTK_DIALOG(colours.GetHandle()), GTK_RESPONSE_OK);
    if (select) {
        waitUntil([&] { return inWindow(select).width > 0; });
        layout.colourSelect = inWindow(select);
    }
    colours.Show(false);
    FrameDriver::pump();

    // The save dialog's confirming button ("Save", in its header bar).
    wxFileDialog files(nullptr, "Choose a file", "", "untitled.bmp", "*.bmp", wxFD_SAVE);
    files.Show(true);
    GtkWidget* save =
        gtk_dialog_get_widget_for_response(GTK_DIALOG(files.GetHandle()), GTK_RESPONSE_ACCEPT);
    if (save) {
        waitUntil([&] { return inWindow(save).width > 0; });
        layout.fileSave = inWindow(save);
    }
    files.Show(false);
    FrameDriver::pump();
    return layout;
}

// ---------------------------------------------------------------------------
// The program under test, with its stderr kept.

class Program {
public:
    // `language`: changes to the environment that give the program its language.
    explicit Program(const wxString& directory, const std::vector<std::string>& language = {})
        : scratch(directory) {
        const std::string errors = (scratch + "/stderr.txt").utf8_string();
        ProcessSetup setup;
        std::vector<std::string> changes = {"DISPLAY", "GDK_BACKEND=wayland"};
        changes.insert(changes.end(), language.begin(), language.end());
        setup.environment = environmentWith(changes);
        setup.directory = directory.utf8_string();
        setup.output = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        process = ChildProcess({OMBREL_BINARY}, setup);
        close(setup.output);
    }
    ~Program() { process.stop(3000); }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    std::string errors() const {
        std::ifstream file((scratch + "/stderr.txt").utf8_string());
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    ChildProcess process;

private:
    wxString scratch;
};

// The lines of the program's stderr that the GLib-based libraries under it
// did not print: theirs read "(ombrel:PID): Domain-LEVEL **: ...", like GTK's
// "gdk_seat_get_keyboard" complaint on a seat without a keyboard, or dconf's
// when the file dialog finds no session bus to keep its settings.
std::string ownMessages(const std::string& errors) {
    std::istringstream lines(errors);
    std::string own;
    for (std::string line; std::getline(lines, line);) {
        const bool glibs =
            line.empty() || (line[0] == '(' && line.find(" **: ") != std::string::npos);
        if (!glibs)
            own += line + "\n";
    }
    return own;
}

// One session: the measured layout, the program's main window and our pointer.
class Session : public testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("OMBREL_UNDER_WAYLAND")) {
            ranInParent = true;
            Sway sway;
            // ./test sets OMBREL_REQUIRE_WAYLAND: there the compositor must start.
            if (!sway.started() && std::getenv("OMBREL_REQUIRE_WAYLAND"))
                FAIL() << sway.problem;
            if (!sway.started())
                GTEST_SKIP() << "no headless Wayland compositor: " << sway.problem;
            runUnderCompositor("sway", sway.environment(), sway.messages());
            return;
        }
        ASSERT_FALSE(working.path.empty());
        // What the program shows is measured in its language.
        if (!language().empty())
            useLocale(wxString(language().front()).AfterFirst('='), {OMBREL_CATALOG_DIR});
        layout = measureLayout();
        ASSERT_EQ(layout.toolbarItems.size(), 23u) << "toolbar items not found";
        ASSERT_GT(layout.canvas.height, 300);
        ASSERT_TRUE(pointer.ready) << "the virtual pointer did not start";
        // A keyboard on the seat for the whole session (wtype adds one of its
        // own while it types, and takes it away again).
        ProcessSetup quiet;
        quiet.output = ProcessSetup::noStream;
        keyboard = ChildProcess({"wtype", "-s", "600000"}, quiet);
        program = std::make_unique<Program>(working.path, language());
        ASSERT_GT(program->process.id(), 0);
        const std::optional<View> main = waitForView(program->process.id(), "Ombrel 1.0");
        ASSERT_TRUE(main) << "the main window did not appear";
        window = *main;
        // Up and white, and nothing else moving.
        ASSERT_TRUE(canvasShows({{{1, 1}, *wxWHITE}}))
            << "canvas at " << layout.canvas.x << "," << layout.canvas.y << " size "
            << layout.canvas.width << "x" << layout.canvas.height << " in the window at "
            << window.content.x << "," << window.content.y << " size " << window.content.width
            << "x" << window.content.height;
    }

    wxPoint onScreen(wxPoint contentPoint) const {
        return window.content.GetPosition() + contentPoint;
    }
    wxPoint canvasOnScreen(wxPoint canvasPoint) const {
        return onScreen(layout.canvas.GetPosition() + canvasPoint);
    }
    wxImage canvas() const {
        return screenshot(wxRect(canvasOnScreen({0, 0}), layout.canvas.GetSize()));
    }
    void refreshWindow() {
        const std::optional<View> now = findView(program->process.id(), "Ombrel 1.0");
        if (now)
            window = *now;
    }

    void clickTool(int id) { pointer.click(onScreen(layout.centre(id))); }

    // A drag with the button held through the points (canvas pixels). The
    // first motion with the button down only starts a shape or grabs an
    // anchor and may show nothing; a wheel notch (which the program ignores)
    // keeps the toolkit from merging it with the next motion. Every later
    // motion is awaited on screen.
    void drag(const std::vector<wxPoint>& points) {
        pointer.moveTo(canvasOnScreen(points[0] - wxPoint(0, 4)));
        pointer.press();
        pointer.moveTo(canvasOnScreen(points[0]));
        pointer.scroll();
        for (size_t i = 1; i < points.size(); ++i) {
            const wxImage before = canvas();
            pointer.moveTo(canvasOnScreen(points[i]));
            EXPECT_TRUE(waitFor([&] { return !samePixels(canvas(), before); }))
                << "nothing changed on screen for the motion to " << points[i].x << ","
                << points[i].y;
        }
        pointer.release();
        pointer.moveTo(canvasOnScreen(points.back() + wxPoint(0, 4)));
    }

    // Waits until the canvas on screen shows every expected colour.
    testing::AssertionResult canvasShows(const std::vector<Expect>& expected) {
        wxImage last;
        if (waitFor([&] {
                last = canvas();
                return last.IsOk() && showsAll(last, expected);
            }))
            return testing::AssertionSuccess();
        if (!last.IsOk())
            return testing::AssertionFailure() << "no screenshot";
        return mismatches(last, expected);
    }

    // Opens a menu of the menu bar and clicks its item number `item` (from
    // 1) of `count`. The menu is found on screen as what changed below the
    // title; its items are plain text, all of one height.
    void chooseFromMenu(const wxRect& title, int item, int count) {
        const wxRect below(onScreen(title.GetBottomLeft()), wxSize(300, 300));
        const wxImage closed = screenshot(below);
        wxRect menu;
        bool opened = false;
        // A click that shows nothing at all within a while is tried again.
        wxStopWatch sinceOpened;
        for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
            pointer.click(onScreen(title.GetPosition() + title.GetSize() / 2));
            sinceOpened.Start();
            opened = waitFor([&] { return changedArea(closed, screenshot(below)).height > 0; });
        }
        ASSERT_TRUE(opened) << "the menu did not open";
        // Wait until it has finished drawing.
        wxImage last;
        waitFor([&] {
            const wxImage now = screenshot(below);
            const bool same = samePixels(now, last);
            last = now;
            return same;
        });
        keepScreen("menu");
        menu = changedArea(closed, last);
        ASSERT_GT(menu.height, 20 * count) << "the menu is too small";
        const int rowHeight = menu.height / count;
        pointer.moveTo(below.GetPosition() + menu.GetPosition() +
                       wxPoint(menu.width / 2, rowHeight * (item - 1) + rowHeight / 2));
        // GTK ignores a click on a menu item within half a second of the
        // click that opened the menu (it takes it for the end of that click).
        while (sinceOpened.Time() < 700)
            wxMilliSleep(20);
        pointer.press();
        pointer.release();
    }

    // The bounding box of the pixels that differ between two pictures.
    static wxRect changedArea(const wxImage& a, const wxImage& b) {
        if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize())
            return wxRect();
        int left = a.GetWidth(), top = a.GetHeight(), right = -1, bottom = -1;
        for (int y = 0; y < a.GetHeight(); ++y)
            for (int x = 0; x < a.GetWidth(); ++x)
                if (pixelAt(a, x, y) != pixelAt(b, x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return right < 0 ? wxRect() : wxRect(left, top, right - left + 1, bottom - top + 1);
    }

    // File > Save, with the full path typed into the dialog's name field and
    // confirmed by its button; returns once the file is there and the dialog gone.
    void saveThroughDialog(const wxString& wanted) {
        chooseFromMenu(layout.fileMenu, 4, 5); // New, Open, Recover, Save, Exit
        ASSERT_FALSE(HasFatalFailure());
        const bool opened = waitForView(program->process.id(), "Choose a file").has_value();
        keepScreen("save-dialog");
        ASSERT_TRUE(opened) << "no save dialog";
        type({"-M", "ctrl", "a", "-m", "ctrl", wanted.utf8_string()});
        const std::optional<View> dialog = findView(program->process.id(), "Choose a file");
        ASSERT_TRUE(dialog && layout.fileSave.width > 0);
        pointer.click(dialog->content.GetPosition() + layout.fileSave.GetPosition() +
                      layout.fileSave.GetSize() / 2);
        const bool written = waitFor([&] { return wxFileExists(wanted); });
        keepScreen("save-dialog-typed");
        ASSERT_TRUE(written) << "no file was written";
        ASSERT_TRUE(waitUntilGone(program->process.id(), "Choose a file"));
    }

    // Whatever the test did, the program printed nothing of its own.
    void TearDown() override {
        if (program && !ranInParent) {
            EXPECT_EQ(ownMessages(program->errors()), "") << "the program printed:\n"
                                                          << program->errors();
        }
        program.reset();
        keyboard.stop(100);
    }

    // The environment of the program's language; none: the suite's (English).
    virtual std::vector<std::string> language() const { return {}; }

    bool ranInParent = false;
    ChildProcess keyboard;
    ScratchDir working;
    Layout layout;
    Pointer pointer;
    std::unique_ptr<Program> program;
    View window;
};

// The rectangle and circle of the X11 end-to-end test, and what they show.
const std::vector<wxPoint> rectangleDrag = {{60, 120}, {160, 170}, {260, 220}};
const std::vector<Expect> rectangleShown = {
    {{60, 170}, *wxBLACK}, {{160, 170}, *wxBLACK}, {{160, 226}, *wxWHITE}, {{266, 170}, *wxWHITE}};
const std::vector<wxPoint> circleDrag = {{420, 170}, {450, 170}, {480, 170}};
const std::vector<Expect> circleShown = {
    {{420, 170}, *wxBLACK}, {{420, 225}, *wxBLACK}, {{420, 236}, *wxWHITE}, {{486, 170}, *wxWHITE}};

std::vector<Expect> both(std::vector<Expect> a, const std::vector<Expect>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// How many colours a picture holds (up to a few).
int coloursIn(const wxImage& image) {
    std::vector<wxColour> seen;
    for (int y = 0; y < image.GetHeight() && seen.size() < 3; ++y)
        for (int x = 0; x < image.GetWidth() && seen.size() < 3; ++x) {
            const wxColour c = pixelAt(image, x, y);
            if (std::find(seen.begin(), seen.end(), c) == seen.end())
                seen.push_back(c);
        }
    return int(seen.size());
}

// Every toolbar item lies inside the window's content and something is drawn
// there (an item GTK drops for want of room leaves plain toolbar background);
// the last one, the Round spin control, has a + button like the Pen width one.
void expectEveryToolbarItemShown(const wxImage& bar, const Layout& layout) {
    int items = 0;
    for (size_t i = 0; i < layout.toolbarItems.size(); ++i) {
        if (layout.isSeparator[i])
            continue;
        ++items;
        const wxRect r = layout.toolbarItems[i];
        SCOPED_TRACE("toolbar item at position " + number(long(i)));
        ASSERT_TRUE(wxRect(wxPoint(0, 0), bar.GetSize()).Contains(r))
            << "at " << r.x << "," << r.y << " size " << r.width << "x" << r.height;
        EXPECT_GE(coloursIn(bar.GetSubImage(r)), 2) << "nothing drawn";
    }
    EXPECT_EQ(items, 17);

    const wxRect round = layout.byId.at(ID_ROUNDSPIN_1061), pen = layout.byId.at(ID_PENWIDTH_1050);
    ASSERT_EQ(round.GetSize(), pen.GetSize());
    const auto plusButton = [&](const wxRect& spin) {
        return bar.GetSubImage(wxRect(spin.GetRight() - 14, spin.y + 4, 12, spin.height - 8));
    };
    EXPECT_TRUE(samePixels(plusButton(round), plusButton(pen)));
    EXPECT_GE(coloursIn(plusButton(round)), 2);
}

} // namespace

// ---------------------------------------------------------------------------

TEST_F(Session, TheWindowIs800By600AndShowsEveryToolbarItem) {
    if (ranInParent)
        return;
    EXPECT_EQ(window.content.GetSize(), wxSize(800, 600));

    const wxImage content = screenshot(window.content);
    ASSERT_TRUE(content.IsOk());
    expectEveryToolbarItemShown(content, layout);
}

TEST_F(Session, DrawsARectangleAndACircleAndEditsThemByTheirAnchors) {
    if (ranInParent)
        return;
    clickTool(ID_TOOL_RECTANGLE_1043);
    drag(rectangleDrag);
    EXPECT_TRUE(canvasShows(rectangleShown));

    clickTool(ID_TOOL_CIRCLE_1044);
    drag(circleDrag);
    EXPECT_TRUE(canvasShows(both(rectangleShown, circleShown)));

    // Edit mode: each shape shows its three anchors.
    clickTool(ID_WXTOGGLEBUTTON1_1047);
    EXPECT_TRUE(canvasShows({{{60, 120}, anchorGreen},
                             {{160, 170}, anchorGreen},
                             {{260, 220}, anchorGreen},
                             {{420, 170}, anchorGreen},
                             {{450, 170}, anchorGreen},
                             {{480, 170}, anchorGreen}}));

    // Dragging the rectangle by its middle anchor moves the whole rectangle.
    drag({{160, 170}, {600, 400}});
    EXPECT_TRUE(canvasShows({{{500, 350}, anchorGreen},
                             {{600, 400}, anchorGreen},
                             {{700, 450}, anchorGreen},
                             {{560, 380}, *wxBLACK},
                             {{650, 420}, *wxBLACK},
                             {{100, 150}, *wxWHITE},
                             {{60, 170}, *wxWHITE},
                             {{450, 170}, anchorGreen}}));
}

TEST_F(Session, ThePictureSurvivesACoveringWindowAndAResize) {
    if (ranInParent)
        return;
    clickTool(ID_TOOL_RECTANGLE_1043);
    drag(rectangleDrag);
    ASSERT_TRUE(canvasShows(rectangleShown));

    // Another program's window over the canvas (the compositor puts a new
    // window of the same size right on top), then gone again.
    {
        ScratchDir elsewhere;
        Program cover(elsewhere.path);
        ASSERT_TRUE(waitForView(cover.process.id(), "Ombrel 1.0"));
        EXPECT_TRUE(canvasShows({{{160, 170}, *wxWHITE}})) << "the other window does not cover";
    }
    EXPECT_TRUE(canvasShows(rectangleShown));

    // Larger: the drawing stays where it was, the new room is white.
    const wxSize before = window.content.GetSize();
    swaymsg({"[pid=" + number(program->process.id()) + "]", "resize", "set", "1000", "px", "750",
             "px"});
    ASSERT_TRUE(waitFor([&] {
        refreshWindow();
        return window.content.width > before.x + 100 && window.content.height > before.y + 100;
    })) << "the window was not resized";
    layout.canvas.SetSize(layout.canvas.GetSize() + window.content.GetSize() - before);
    const wxPoint corner = layout.canvas.GetBottomRight() - layout.canvas.GetPosition();
    EXPECT_TRUE(canvasShows(both(rectangleShown, {{corner - wxPoint(2, 2), *wxWHITE},
                                                  {{700, corner.y - 2}, *wxWHITE},
                                                  {{corner.x - 2, 100}, *wxWHITE}})));
}

TEST_F(Session, AColourChosenInTheDialogFillsTheNextShape) {
    if (ranInParent)
        return;
    clickTool(ID_TOOL_BACKGROUND_1053);
    std::optional<View> dialog;
    ASSERT_TRUE(waitFor([&] {
        for (const View& v : views())
            if (v.pid == program->process.id() && v.title != "Ombrel 1.0")
                dialog = v;
        return dialog.has_value();
    })) << "no colour dialog";
    dialog = waitForView(program->process.id(), dialog->title);
    ASSERT_TRUE(dialog);
    // A palette swatch of a strong red, found on screen: a block of one colour.
    wxImage shown;
    std::optional<wxPoint> swatch;
    wxColour chosen;
    ASSERT_TRUE(waitFor([&] {
        shown = screenshot(dialog->content);
        for (int y = 8; y + 8 < shown.GetHeight() && !swatch; ++y)
            for (int x = 8; x + 8 < shown.GetWidth() && !swatch; ++x) {
                const wxColour c = pixelAt(shown, x, y);
                if (c.Red() < 180 || c.Green() > 100 || c.Blue() > 100)
                    continue;
                if (coloursIn(shown.GetSubImage(wxRect(x - 6, y, 13, 13))) == 1) {
                    swatch = wxPoint(x, y + 6);
                    chosen = c;
                }
            }
        return swatch.has_value();
    })) << "no red swatch in the dialog";
    // The swatch, then the dialog's confirming button.
    pointer.click(dialog->content.GetPosition() + *swatch);
    keepScreen("colour-dialog");
    ASSERT_GT(layout.colourSelect.width, 0) << "no confirming button in the colour dialog";
    pointer.click(dialog->content.GetPosition() + layout.colourSelect.GetPosition() +
                  layout.colourSelect.GetSize() / 2);
    const bool closed = waitUntilGone(program->process.id(), dialog->title);
    keepScreen("colour-dialog-after");
    ASSERT_TRUE(closed) << "the dialog stayed open";

    // The swatch beside the tool shows the colour, and the next shape is filled with it.
    const wxRect bgcol = layout.byId.at(ID_BGCOL_1051);
    EXPECT_TRUE(waitFor([&] {
        const wxImage on = screenshot(wxRect(onScreen(bgcol.GetPosition()), bgcol.GetSize()));
        return on.IsOk() && pixelAt(on, bgcol.width / 2, bgcol.height / 2) == chosen;
    })) << "the swatch did not take the colour";
    clickTool(ID_TOOL_RECTANGLE_1043);
    drag(rectangleDrag);
    EXPECT_TRUE(canvasShows({{{160, 170}, chosen},
                             {{100, 150}, chosen},
                             {{60, 170}, *wxBLACK},
                             {{266, 170}, *wxWHITE}}));
}

TEST_F(Session, FileSaveWritesWhatTheCanvasShows) {
    if (ranInParent)
        return;
    clickTool(ID_TOOL_RECTANGLE_1043);
    drag(rectangleDrag);
    clickTool(ID_TOOL_CIRCLE_1044);
    drag(circleDrag);
    ASSERT_TRUE(canvasShows(both(rectangleShown, circleShown)));

    const wxString wanted = working.path + "/drawing.bmp";
    saveThroughDialog(wanted);
    ASSERT_FALSE(HasFatalFailure());

    BmpFile bmp;
    ASSERT_TRUE(waitFor([&] {
        bmp = readBmpFile(wanted);
        return bmp.ok;
    })) << bmp.error;
    EXPECT_EQ(wxSize(bmp.width, bmp.height), layout.canvas.GetSize());
    EXPECT_EQ(pixelAt(bmp.pixels, 160, 170), *wxBLACK);
    EXPECT_EQ(pixelAt(bmp.pixels, 420, 236), *wxWHITE);
    EXPECT_TRUE(waitFor([&] { return samePixels(canvas(), bmp.pixels); }))
        << "the file differs from the canvas on screen";
}

// What wl-paste (wl-clipboard) read from the clipboard through the
// compositor, and what it said.
struct Pasted {
    RunResult run;
    std::vector<unsigned char> bytes;

    bool ok() const { return run.status == 0; }
    std::string text() const { return std::string(bytes.begin(), bytes.end()); }
};

Pasted wlPaste(const std::vector<std::string>& options, const wxString& file) {
    std::vector<std::string> argv = {"sh", "-c", "exec wl-paste \"$@\" >\"$0\"",
                                     file.utf8_string()};
    argv.insert(argv.end(), options.begin(), options.end());
    Pasted pasted;
    pasted.run = runProgram(argv, {}, 20000);
    pasted.bytes = readFileBytes(file);
    return pasted;
}

// Edit > Copy picture, then another program pastes: the same PNG and SVG as
// the files Save writes, the PNG showing what the canvas shows.
TEST_F(Session, CopyPictureGivesOtherProgramsTheSavedPngAndSvg) {
    if (ranInParent)
        return;
    clickTool(ID_TOOL_RECTANGLE_1043);
    drag(rectangleDrag);
    clickTool(ID_TOOL_CIRCLE_1044);
    drag(circleDrag);
    ASSERT_TRUE(canvasShows(both(rectangleShown, circleShown)));

    chooseFromMenu(layout.editMenu, 3, 3); // Back, Undo, Copy picture
    ASSERT_FALSE(HasFatalFailure());
    // Out of the way of the screenshots of the canvas, whose cursor they show.
    pointer.moveTo(wxPoint(screenSize.x - 5, screenSize.y - 5));
    Pasted types;
    const bool offered = waitFor([&] {
        types = wlPaste({"--list-types"}, working.path + "/types");
        const std::string listed = "\n" + types.text();
        return types.ok() && listed.find("\nimage/png\n") != std::string::npos &&
               listed.find("\nimage/svg+xml\n") != std::string::npos;
    });
    ASSERT_TRUE(offered) << "the clipboard offers:\n"
                         << types.text() << "\nwl-paste said: " << types.run.output;
    const Pasted png =
        wlPaste({"--no-newline", "--type", "image/png"}, working.path + "/pasted.png");
    ASSERT_TRUE(png.ok()) << png.run.output;
    const Pasted svg =
        wlPaste({"--no-newline", "--type", "image/svg+xml"}, working.path + "/pasted.svg");
    ASSERT_TRUE(svg.ok()) << svg.run.output;

    const RunResult decoded = runProgram(
        {"convert", "png:" + (working.path + "/pasted.png").utf8_string(), "-depth", "8", "rgb:-"},
        {}, 20000);
    ASSERT_EQ(decoded.status, 0) << decoded.output;
    const wxSize size = layout.canvas.GetSize();
    ASSERT_EQ(decoded.output.size(), size_t(size.x) * size.y * 3);
    wxImage picture(size.x, size.y, false);
    std::memcpy(picture.GetData(), decoded.output.data(), decoded.output.size());
    EXPECT_TRUE(waitFor([&] { return samePixels(canvas(), picture); }))
        << "the pasted picture differs from the canvas on screen";

    for (const Pasted* pasted : {&png, &svg}) {
        const wxString saved = working.path + (pasted == &png ? "/drawing.png" : "/drawing.svg");
        saveThroughDialog(saved);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(waitFor([&] { return readFileBytes(saved) == pasted->bytes; }))
            << saved << " (" << readFileBytes(saved).size() << " bytes) differs from the "
            << pasted->bytes.size() << " bytes pasted";
    }
}

TEST_F(Session, AboutOpensAndItsButtonClosesIt) {
    if (ranInParent)
        return;
    chooseFromMenu(layout.helpMenu, 1, 1);
    ASSERT_FALSE(HasFatalFailure());
    const std::optional<View> about = waitForView(program->process.id(), "About Ombrel");
    ASSERT_TRUE(about) << "no About window";
    EXPECT_EQ(about->content.GetSize(), wxSize(320, 207));
    EXPECT_EQ(layout.aboutSize, wxSize(320, 207));
    ASSERT_TRUE(wxRect(wxPoint(0, 0), about->content.GetSize()).Contains(layout.aboutClose))
        << "the Close button is out of reach";
    EXPECT_TRUE(waitFor([&] { return coloursIn(screenshot(about->content)) >= 2; }));

    keepScreen("about");
    pointer.click(about->content.GetPosition() + layout.aboutClose.GetPosition() +
                  layout.aboutClose.GetSize() / 2);
    EXPECT_TRUE(waitUntilGone(program->process.id(), "About Ombrel"));
    EXPECT_TRUE(findView(program->process.id(), "Ombrel 1.0"));
}

// The program as a German desktop starts it.
class GermanSession : public Session {
protected:
    std::vector<std::string> language() const override {
        return {"LANG=de_DE.UTF-8", "LANGUAGE", "LC_ALL", "LC_MESSAGES"};
    }
};

// The German labels leave every toolbar item in the window, and the program
// speaks German: its About window is "Über Ombrel".
TEST_F(GermanSession, TheWindowIs800By600AndShowsEveryToolbarItemAndTheAboutWindowIsGerman) {
    if (ranInParent)
        return;
    EXPECT_EQ(window.content.GetSize(), wxSize(800, 600));
    const wxImage content = screenshot(window.content);
    ASSERT_TRUE(content.IsOk());
    expectEveryToolbarItemShown(content, layout);

    chooseFromMenu(layout.helpMenu, 1, 1);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(waitForView(program->process.id(), "Über Ombrel")) << "no About window in German";
}

TEST_F(Session, ClosingTheWindowEndsTheProgram) {
    if (ranInParent)
        return;
    clickTool(ID_TOOL_RECTANGLE_1043);
    drag(rectangleDrag);
    // As the title bar's close button does: the compositor asks the window to close.
    swaymsg({"[pid=" + number(program->process.id()) + "]", "kill"});
    EXPECT_EQ(program->process.waitForExit(20000), 0);
}

// ---------------------------------------------------------------------------
// Client-side decorations: under weston GTK draws the title bar and the
// shadow itself. Weston offers no way to move a pointer, so this test only
// looks: at the main window (its screenshot) and at an About window of its own.

namespace {

// A headless weston with its desktop shell; `shots` is the folder for screenshots.
class Weston {
public:
    Weston() {
        if (runtime.path.empty() || shots.path.empty()) {
            problem = "no scratch directory";
            return;
        }
        const std::string dir = runtime.path.utf8_string();
        ProcessSetup setup;
        setup.output = open((dir + "/weston.log").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        setup.environment = {"XDG_RUNTIME_DIR=" + dir, "HOME=" + dir,
                             "PATH=/usr/local/bin:/usr/bin:/bin"};
        setup.directory = shots.path.utf8_string();
        process = ChildProcess({"weston", "--backend=headless-backend.so", "--use-pixman",
                                "--socket=ombrel-weston", "--width=1280", "--height=1024",
                                "--shell=desktop-shell.so", "--debug", "--idle-time=0"},
                               setup);
        close(setup.output);
        const std::string socket = dir + "/ombrel-weston";
        wxStopWatch clock;
        while (clock.Time() < 15000 && !wxFileExists(socket) && !wxDirExists(socket)) {
            if (!process.running())
                break;
            struct stat info {};
            if (stat(socket.c_str(), &info) == 0)
                break;
            wxMilliSleep(20);
        }
        struct stat info {};
        if (process.started() && stat(socket.c_str(), &info) == 0)
            display = socket;
        else
            problem = "weston did not start:\n" + messages();
    }
    ~Weston() { process.stop(3000); }
    Weston(const Weston&) = delete;
    Weston& operator=(const Weston&) = delete;

    bool started() const { return problem.empty(); }
    std::string messages() const {
        std::ifstream file((runtime.path + "/weston.log").utf8_string());
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    std::vector<std::string> environment() const {
        return {"WAYLAND_DISPLAY=" + display, "OMBREL_WESTON_SHOTS=" + shots.path.utf8_string()};
    }

    std::string problem;

private:
    ScratchDir runtime, shots;
    ChildProcess process;
    std::string display;
};

// The whole output, through weston's own screenshooter.
wxImage westonScreenshot() {
    const wxString folder = std::getenv("OMBREL_WESTON_SHOTS");
    // It writes its picture into its working folder.
    ProcessSetup inFolder;
    inFolder.directory = folder.utf8_string();
    const RunResult run = runProgram({"weston-screenshooter"}, inFolder, 10000);
    if (run.status != 0) {
        ADD_FAILURE() << "weston-screenshooter: " << run.output;
        return wxImage();
    }
    wxArrayString files;
    wxStopWatch clock;
    while (files.empty() && clock.Time() < 5000) {
        wxDir::GetAllFiles(folder, &files, "wayland-screenshot*.png", wxDIR_FILES);
        wxMilliSleep(20);
    }
    if (files.empty())
        return wxImage();
    wxMilliSleep(100); // written in full
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage shot(files[0], wxBITMAP_TYPE_PNG);
    for (const wxString& file : files)
        wxRemoveFile(file);
    return shot;
}

// The tallest rectangle of pure white on the screen: rows whose longest white
// run starts and ends at the same columns.
wxRect whiteArea(const wxImage& shot) {
    wxRect best, current;
    for (int y = 0; y < shot.GetHeight(); ++y) {
        int start = 0, length = 0;
        for (int x = 0, run = 0; x < shot.GetWidth(); ++x) {
            run = pixelAt(shot, x, y) == *wxWHITE ? run + 1 : 0;
            if (run > length) {
                length = run;
                start = x - run + 1;
            }
        }
        if (length >= 300 && current.height > 0 && current.x == start && current.width == length)
            ++current.height;
        else
            current = length >= 300 ? wxRect(start, y, length, 1) : wxRect();
        if (current.height > best.height)
            best = current;
    }
    return best;
}

} // namespace

TEST(Weston, WithDecorationsDrawnByTheProgramTheWindowsKeepTheirSize) {
    if (!std::getenv("OMBREL_UNDER_WAYLAND")) {
        Weston weston;
        if (!weston.started() && std::getenv("OMBREL_REQUIRE_WAYLAND"))
            FAIL() << weston.problem;
        if (!weston.started())
            GTEST_SKIP() << "no headless Wayland compositor: " << weston.problem;
        runUnderCompositor("weston", weston.environment(), weston.messages());
        return;
    }
    // GTK counted the decorations' invisible shadow in the window's size: the
    // About window's content shrank to 218x29, its button out of reach.
    const Layout layout = measureLayout();
    ASSERT_EQ(layout.toolbarItems.size(), 23u);
    EXPECT_EQ(layout.aboutSize, wxSize(320, 207));
    EXPECT_TRUE(wxRect(wxPoint(0, 0), layout.aboutSize).Contains(layout.aboutClose));

    // The main window's content (the canvas is the white area on screen) is
    // 800x600, with every toolbar item in it.
    ScratchDir working;
    Program program(working.path);
    ASSERT_GT(program.process.id(), 0);
    wxImage shot;
    wxRect canvas;
    ASSERT_TRUE(waitFor([&] {
        shot = westonScreenshot();
        canvas = shot.IsOk() ? whiteArea(shot) : wxRect();
        if (std::getenv("OMBREL_WAYLAND_SHOTS") && shot.IsOk())
            shot.SaveFile(std::string(std::getenv("OMBREL_WAYLAND_SHOTS")) + "/weston.png",
                          wxBITMAP_TYPE_PNG);
        return canvas.height > 300 && canvas.width == layout.canvas.width;
    })) << "no canvas of "
        << layout.canvas.width << " pixels; the widest white area is " << canvas.width << "x"
        << canvas.height;
    EXPECT_EQ(canvas.GetSize(), layout.canvas.GetSize());
    EXPECT_EQ(layout.canvas.width, 800);
    const wxRect content(canvas.GetPosition() - layout.canvas.GetPosition(), wxSize(800, 600));
    ASSERT_TRUE(wxRect(wxPoint(0, 0), shot.GetSize()).Contains(content));
    expectEveryToolbarItemShown(shot.GetSubImage(content), layout);
}
