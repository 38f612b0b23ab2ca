// Real input, end to end: the real pointer moved over the canvas of a window in
// this process, and the built program driven with xdotool and checked by what
// the screen shows.
#include <fstream>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <iterator>
#include <map>
#include <sstream>
#include <wx/tglbtn.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "frame/DrawingArea.h"
#include "tests/support/ExpectedPixels.h"
#include "tests/support/FrameDriver.h"
#include "tests/support/Processes.h"
#include "tests/support/Screen.h"

namespace {

const wxColour anchorGreen(0, 128, 0);

struct Seen {
    wxPoint at;
    bool left, middle, right;
};

} // namespace

// ---------------------------------------------------------------------------
// The real pointer over a window of this process.

TEST(RealPointer, EveryButtonDrawsWhereThePointerIsDragged) {
    if (rerunOnOwnDisplay())
        return;
    FrameDriver ui;
    std::vector<Seen> seen;
    ui->Bind(wxEVT_MOTION, [&](wxMouseEvent& event) {
        seen.push_back(
            {event.GetPosition(), event.LeftIsDown(), event.MiddleIsDown(), event.RightIsDown()});
        event.Skip();
    });
    const wxPoint origin = ui->paintspace->GetScreenPosition();
    wxUIActionSimulator pointer;

    const struct {
        const char* name;
        int button;
    } buttons[] = {
        {"left", wxMOUSE_BTN_LEFT}, {"middle", wxMOUSE_BTN_MIDDLE}, {"right", wxMOUSE_BTN_RIGHT}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(buttons[i].name);
        const int y = 80 + 100 * i;
        const wxPoint path[] = {{60, y}, {150, y + 20}, {240, y}};
        auto sawAt = [&](wxPoint p) { return !seen.empty() && seen.back().at == p; };

        pointer.MouseMove(origin + wxPoint(40, y));
        ASSERT_TRUE(waitUntil([&] { return sawAt({40, y}); }));
        pointer.MouseDown(buttons[i].button);
        seen.clear();
        pointer.MouseMove(origin + path[0]);
        ASSERT_TRUE(waitUntil([&] { return OmbrelFrm::itemsCount == i; }))
            << "no shape was started";
        for (const wxPoint& p : {path[1], path[2]}) {
            pointer.MouseMove(origin + p);
            ASSERT_TRUE(waitUntil([&] {
                const Point next = ui->arrObj[i]->nextPoint;
                return next.x == p.x && next.y == p.y;
            })) << "the shape did not follow to "
                << p.x << "," << p.y;
        }
        pointer.MouseUp(buttons[i].button);
        pointer.MouseMove(origin + wxPoint(240, y + 4));
        ASSERT_TRUE(waitUntil([&] { return !ui->nowDraw; })) << "the shape never ended";

        // The window got every motion in canvas pixels, with exactly this
        // button held while it was down.
        ASSERT_GE(seen.size(), 4u);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(seen[k].at, path[k]);
            EXPECT_EQ(seen[k].left, buttons[i].button == wxMOUSE_BTN_LEFT);
            EXPECT_EQ(seen[k].middle, buttons[i].button == wxMOUSE_BTN_MIDDLE);
            EXPECT_EQ(seen[k].right, buttons[i].button == wxMOUSE_BTN_RIGHT);
        }
        EXPECT_FALSE(seen.back().left || seen.back().middle || seen.back().right);

        Object* shape = ui->arrObj[i];
        EXPECT_NE(dynamic_cast<Line*>(shape), nullptr);
        EXPECT_EQ(shape->startPoint.x, 60);
        EXPECT_EQ(shape->startPoint.y, y);
        EXPECT_EQ(shape->nextPoint.x, 240);
        EXPECT_EQ(shape->nextPoint.y, y);
        EXPECT_TRUE(waitUntil([&] { return samePixels(canvasOnScreen(ui), ui.shown()); }));
        EXPECT_EQ(pixelAt(canvasOnScreen(ui), 150, y), *wxBLACK);
    }
    EXPECT_EQ(OmbrelFrm::itemsCount, 2);
}

// ---------------------------------------------------------------------------
// The built program, driven from outside.

namespace {

// How long the built program may take to show what an action does. Under the
// sanitizers, with other tests running beside it, a program can be held up for
// seconds; only a program that never shows it fails.
constexpr int kProgramWaitMs = 30000;

// Where things are in a main window, relative to its top left corner on screen.
struct WindowLayout {
    std::map<int, wxPoint> toolCentre; // by tool or control id
    wxPoint canvas;
    wxSize canvasSize;
};

// Measures a main window of this process; the program lays its window out the
// same way.
WindowLayout measureLayout() {
    WindowLayout layout;
    FrameDriver probe;
    const wxPoint corner = probe->GetScreenPosition();
    layout.canvas = probe->paintspace->GetScreenPosition() - corner;
    layout.canvasSize = probe->paintspace->GetClientSize();

    GtkWidget* window = GTK_WIDGET(probe->GetHandle());
    GtkWidget* bar = gtk_bin_get_child(GTK_BIN(probe->WxToolBar1->GetHandle()));
    if (!GTK_IS_TOOLBAR(bar))
        return layout;
    for (int id : {ID_TOOL_LINE_1040, ID_TOOL_RECTANGLE_1043, ID_TOOL_ROUNDRECTANGLE_1042,
                   ID_TOOL_CIRCLE_1044, ID_TOOL_PEN_1045}) {
        const int pos = probe->WxToolBar1->GetToolPos(id);
        GtkWidget* item = GTK_WIDGET(gtk_toolbar_get_nth_item(GTK_TOOLBAR(bar), pos));
        GtkAllocation box;
        gtk_widget_get_allocation(item, &box);
        int x = 0, y = 0;
        if (gtk_widget_translate_coordinates(item, window, box.width / 2, box.height / 2, &x, &y))
            layout.toolCentre[id] = wxPoint(x, y);
    }
    wxWindow* toggle = probe->WxToggleButton1;
    layout.toolCentre[ID_WXTOGGLEBUTTON1_1047] =
        toggle->GetScreenPosition() - corner +
        wxPoint(toggle->GetSize().x / 2, toggle->GetSize().y / 2);
    return layout;
}

std::string xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    const RunResult run = runProgram(args, {}, 20000);
    EXPECT_EQ(run.status, 0) << "xdotool failed: " << run.output;
    return run.output;
}

std::string number(int n) {
    return std::to_string(n);
}

// The program's window on screen, its canvas and its pointer.
class Program {
public:
    Program(const WindowLayout& layout, const wxPoint& corner) : layout(layout), corner(corner) {}

    wxPoint onScreen(wxPoint canvasPoint) const { return corner + layout.canvas + canvasPoint; }
    wxImage canvas() const {
        return screenPixels(wxRect(corner + layout.canvas, layout.canvasSize));
    }

    void moveTo(wxPoint canvasPoint) const {
        const wxPoint p = onScreen(canvasPoint);
        xdotool({"mousemove", number(p.x), number(p.y)});
    }
    void click(int id) const {
        const wxPoint p = corner + layout.toolCentre.at(id);
        xdotool({"mousemove", number(p.x), number(p.y), "click", "1"});
    }

    // A drag with the left button whose first motion with the button down is
    // at points[0]. The program shows nothing for that motion: it only begins
    // the shape there. The toolkit merges motions only while nothing else
    // lies between them in its queue, so a wheel click (which the program
    // ignores) after it keeps it apart from the next one, however late the
    // program gets to either: no waiting is needed for it. Every later motion
    // is awaited on screen.
    void drag(const std::vector<wxPoint>& points) const {
        moveTo(points[0] - wxPoint(0, 4));
        xdotool({"mousedown", "1"});
        moveTo(points[0]);
        xdotool({"click", "5"});
        for (size_t i = 1; i < points.size(); ++i) {
            const wxImage before = canvas();
            moveTo(points[i]);
            EXPECT_TRUE(waitUntil([&] { return !samePixels(canvas(), before); }, kProgramWaitMs))
                << "nothing changed on screen for the motion to " << points[i].x << ","
                << points[i].y;
        }
        xdotool({"mouseup", "1"});
        moveTo(points.back() + wxPoint(0, 4));
    }

private:
    WindowLayout layout;
    wxPoint corner;
};

// Waits until the canvas on screen shows every expected colour.
testing::AssertionResult screenShows(const Program& app, const std::vector<Expect>& expected) {
    wxImage last;
    if (waitUntil(
            [&] {
                last = app.canvas();
                return showsAll(last, expected);
            },
            kProgramWaitMs))
        return testing::AssertionSuccess();
    return mismatches(last, expected);
}

} // namespace

TEST(RealProgram, DrawsShapesAndEditsThemUnderTheRealPointer) {
    if (rerunOnOwnDisplay())
        return;
    const WindowLayout layout = measureLayout();
    ASSERT_EQ(layout.toolCentre.size(), 6u) << "toolbar items not found";
    FrameDriver::pump();

    ChildProcess program({OMBREL_BINARY});
    ASSERT_TRUE(program.started());
    const std::string found = xdotool({"search", "--sync", "--onlyvisible", "--all", "--pid",
                                       number(program.id()), "--name", "^Ombrel 1\\.0$"});
    std::istringstream ids(found);
    std::string window;
    ASSERT_TRUE(std::getline(ids, window) && !window.empty()) << "no window found";
    std::map<std::string, int> geometry;
    std::istringstream shell(xdotool({"getwindowgeometry", "--shell", window}));
    for (std::string line; std::getline(shell, line);)
        if (line.find('=') != std::string::npos)
            geometry[line.substr(0, line.find('='))] =
                std::atoi(line.substr(line.find('=') + 1).c_str());
    EXPECT_EQ(geometry["WIDTH"], 800);
    EXPECT_EQ(geometry["HEIGHT"], 600);
    const Program app(layout, wxPoint(geometry["X"], geometry["Y"]));

    // The canvas is up, white, where the layout says.
    const wxSize size = layout.canvasSize;
    ASSERT_TRUE(screenShows(app, {{{0, 0}, *wxWHITE},
                                  {{size.x - 1, 0}, *wxWHITE},
                                  {{0, size.y - 1}, *wxWHITE},
                                  {{size.x - 1, size.y - 1}, *wxWHITE}}));

    // The line tool is current at start; pen and fill are black.
    app.drag({{60, 60}, {160, 60}, {260, 60}});
    EXPECT_TRUE(
        screenShows(app, {{{110, 60}, *wxBLACK}, {{210, 60}, *wxBLACK}, {{160, 64}, *wxWHITE}}));

    app.click(ID_TOOL_RECTANGLE_1043);
    app.drag({{60, 120}, {160, 170}, {260, 220}});
    EXPECT_TRUE(screenShows(app, {{{60, 170}, *wxBLACK},
                                  {{160, 170}, *wxBLACK},
                                  {{160, 226}, *wxWHITE},
                                  {{266, 170}, *wxWHITE}}));

    app.click(ID_TOOL_CIRCLE_1044);
    app.drag({{420, 170}, {450, 170}, {480, 170}});
    EXPECT_TRUE(screenShows(app, {{{420, 170}, *wxBLACK},
                                  {{420, 225}, *wxBLACK},
                                  {{420, 236}, *wxWHITE},
                                  {{486, 170}, *wxWHITE}}));

    app.click(ID_TOOL_PEN_1045);
    app.drag({{60, 300}, {160, 350}, {260, 300}});
    EXPECT_TRUE(
        screenShows(app, {{{110, 325}, *wxBLACK}, {{210, 325}, *wxBLACK}, {{160, 310}, *wxWHITE}}));

    // Edit mode: every shape shows its three anchors. A polyline's end anchor
    // stays at the top left corner, its middle one halfway to its start.
    app.click(ID_WXTOGGLEBUTTON1_1047);
    EXPECT_TRUE(screenShows(app, {{{60, 60}, anchorGreen},
                                  {{160, 60}, anchorGreen},
                                  {{260, 60}, anchorGreen},
                                  {{60, 120}, anchorGreen},
                                  {{160, 170}, anchorGreen},
                                  {{260, 220}, anchorGreen},
                                  {{420, 170}, anchorGreen},
                                  {{450, 170}, anchorGreen},
                                  {{480, 170}, anchorGreen},
                                  {{60, 300}, anchorGreen},
                                  {{30, 150}, anchorGreen},
                                  {{0, 0}, anchorGreen}}));

    // Dragging the rectangle by its middle anchor moves the whole rectangle.
    app.drag({{160, 170}, {600, 400}});
    EXPECT_TRUE(screenShows(app, {{{500, 350}, anchorGreen},
                                  {{600, 400}, anchorGreen},
                                  {{700, 450}, anchorGreen},
                                  {{560, 380}, *wxBLACK},
                                  {{650, 420}, *wxBLACK},
                                  {{100, 150}, *wxWHITE},
                                  {{60, 170}, *wxWHITE},
                                  {{160, 60}, anchorGreen}}));

    program.stop();
    EXPECT_FALSE(program.running());
}
