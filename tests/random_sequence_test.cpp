// Long seeded sequences of random user actions on the real main window: mouse
// motion with every button combination, every menu and toolbar command, the
// colour and save dialogs, the edit toggle, the spin controls, About windows and
// window resizes. After every event the window's state is compared with a small
// model of how the program is meant to behave; every hundred events or so the
// picture on the canvas is compared with a fresh render of the store.
//
// OMBREL_SEED picks the first sequence's seed (sequence k uses seed + k) and
// OMBREL_EVENTS the total number of events. A failure prints its seed and the
// event index, and the command that replays exactly that sequence up to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <typeinfo>
#include <unistd.h>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/colordlg.h>
#include <wx/dir.h>
#include <wx/eventfilter.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/spinctrl.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "about/About1Frm.h"
#include "frame/DrawingArea.h"
#include "tests/support/Commands.h"
#include "tests/support/ExpectedPixels.h"
#include "tests/support/FrameDriver.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/Scratch.h"
#include "tests/support/StderrWatch.h"

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

using Tool = OmbrelFrm::toolList;

// ---------------------------------------------------------------------------
// Where the run is, for messages printed when the process dies.

unsigned long long g_seed = 0;
// Zero-based index of the event now running, set at the top of each loop pass in Sequence::run. A
// death at event 41 therefore needs 42 events to replay, which is why messages print the index
// plus one.
long g_event = -1;

void printWhere() {
    char line[160];
    const int n = std::snprintf(line, sizeof line,
                                "\nrandom sequence died at seed %llu event %ld; replay with "
                                "OMBREL_SEED=%llu OMBREL_EVENTS=%ld\n",
                                g_seed, g_event, g_seed, g_event + 1);
    if (n > 0)
        fwrite(line, 1, static_cast<size_t>(n), stderr);
}

// Installed for SIGSEGV and SIGABRT. After printing the place it restores the default action and
// raises the same signal again, so the process still ends by that signal and whoever started the
// test sees the real cause of death.
void onFatalSignal(int sig) {
    printWhere();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// One event that takes minutes is a hang (a modal window nobody answers, a loop).
constexpr unsigned eventTimeLimitSeconds = 120;

// Runs when the alarm set in Sequence::run expires. SIGABRT goes back to its default action first,
// because abort would otherwise enter onFatalSignal and print the place a second time.
void onHang(int) {
    const char line[] = "\nrandom sequence: one event has run for minutes";
    fwrite(line, 1, sizeof line - 1, stderr);
    printWhere();
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}

// An unset or empty variable gives the fallback. Other text goes through strtol, so "12abc" counts
// as 12 and text without a leading number as 0.
long envLong(const char* name, long fallback) {
    const char* value = std::getenv(name);
    if (!value || !*value)
        return fallback;
    return std::strtol(value, nullptr, 10);
}

// ---------------------------------------------------------------------------
// The model: what the documented rules say the window holds.

enum class Kind { Line, Rect, RRect, Ellip, Circle, Poly };

// The names are indexed by the enum's value, so their order must follow the declaration of Kind.
const char* kindName(Kind k) {
    static const char* names[] = {"Line", "Rect", "RRect", "Ellip", "Circle", "Poly"};
    return names[static_cast<int>(k)];
}

// Compares the exact dynamic type: an object of a class derived from Rect would not count as a
// Rect. The pointer must not be null, since typeid on a dereferenced null pointer throws.
bool isKind(const Object* shape, Kind k) {
    switch (k) {
    case Kind::Line:
        return typeid(*shape) == typeid(Line);
    case Kind::Rect:
        return typeid(*shape) == typeid(Rect);
    case Kind::RRect:
        return typeid(*shape) == typeid(RRect);
    case Kind::Ellip:
        return typeid(*shape) == typeid(Ellip);
    case Kind::Circle:
        return typeid(*shape) == typeid(Circle);
    case Kind::Poly:
        return typeid(*shape) == typeid(Poly);
    }
    return false;
}

// Tools without a case of their own give a line. The selector would land there too, but
// Model::motion deals with it and returns before a shape is made.
Kind kindOfTool(Tool tool) {
    switch (tool) {
    case OmbrelFrm::rrect:
        return Kind::RRect;
    case OmbrelFrm::rectangle:
        return Kind::Rect;
    case OmbrelFrm::circle:
        return Kind::Circle;
    case OmbrelFrm::polygon:
        return Kind::Poly;
    case OmbrelFrm::ellipse:
        return Kind::Ellip;
    default:
        return Kind::Line;
    }
}

// The codes accepted as the starting style of a new shape. The model does not predict which one a
// shape starts with; adoptNewShape checks it against this list and then takes it over.
bool isStyleCode(int code) {
    static const int codes[] = {100, 101, 102, 103, 104, 106, 110, 114, 115, 116};
    return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

// A pointer position hits an anchor less than 3 pixels away on both axes.
bool near(int anchor, int pointer) {
    // Both bounds are exclusive: for an anchor at 100 the pointer positions 98 to 102 hit, while
    // 97 and 103 miss.
    return anchor - 3 < pointer && pointer < anchor + 3;
}
bool hits(Point anchor, Point p) {
    return near(anchor.x, p.x) && near(anchor.y, p.y);
}

// What one shape in the window should hold. The pointer is kept for identity: compareShape demands
// the same object at the same place after every event, so a shape moved to the step-back stack and
// back must not be replaced by a copy.
struct ShapeModel {
    Object* ptr = nullptr; // learnt right after the motion that created the shape
    Kind kind = Kind::Line;
    Point start, next;
    bool selBegin = false, selNext = false, middle = false;
    int width = 1;
    int r = 0;
    int style = 100, bgstyle = 100;
    wxColour fill, pen; // bgcol, fgcol
    std::vector<Point> vertices;
    int capacity = 10;

    // Each half is truncated toward zero and the halves are added.
    Point mid() const { return Point(start.x / 2 + next.x / 2, start.y / 2 + next.y / 2); }

    // Sets all three flags on every call, also when the result is false, and they stay until the
    // next call. Several can be true at once, for instance when a shape is so small that its
    // anchors lie within 3 pixels of each other; moveAnchor then decides which one counts.
    bool hitTest(Point p) {
        middle = hits(mid(), p);
        selBegin = hits(start, p);
        selNext = hits(next, p);
        return middle || selBegin || selNext;
    }

    // When several anchors were hit, the start point wins over the middle and the middle over the
    // second point. A shape whose points coincide is therefore pulled open by its start point.
    void moveAnchor(Point p) {
        if (selBegin) {
            start = p;
        } else if (middle) {
            // The middle is taken once, before either end moves, and both ends shift by the same
            // distance. With x ends 10 and 30 the middle is 20; a pointer at 25 gives dx = -5 and
            // ends 15 and 35. Rounding can leave the middle beside the pointer: ends 5 and 7 have
            // their middle at 2 + 3 = 5, a pointer at 10 makes them 10 and 12, and their middle is
            // then 11. A further motion at the same spot moves the shape again, so every motion
            // must be modelled.
            const Point m = mid();
            const int dx = m.x - p.x, dy = m.y - p.y;
            start.x -= dx;
            next.x -= dx;
            start.y -= dy;
            next.y -= dy;
        } else if (selNext) {
            next = p;
        }
    }

    // A polyline collects one vertex for each motion after the one that created it and leaves its
    // second point alone. Other shapes just let the second point follow the pointer.
    void stretch(Point p) {
        if (kind != Kind::Poly) {
            next = p;
            return;
        }
        // Capacity doubles one place before it is full. With room for 10, the tenth vertex arrives
        // when 9 are stored, 9 + 1 equals 10, and the capacity becomes 20 before the vertex is
        // added. compareShape checks this number as well as the vertices.
        if (capacity == static_cast<int>(vertices.size()) + 1)
            capacity *= 2;
        vertices.push_back(p);
    }
};

// A second implementation of the window's behaviour, kept free of toolkit calls that would touch
// the window. Each user action has one method here, which Sequence calls before or alongside the
// real action; Sequence::compare then checks the two against each other field by field.
struct Model {
    std::vector<ShapeModel> items; // the drawing; index = store index
    std::vector<ShapeModel> back;  // step-back stack, bottom first
    // The expected capacity of the drawing's array, not the number of shapes in it; append holds
    // the growth rule.
    int arrSize = 0;
    // selObj is the shape held by the running drag in edit mode, lastSelObj the one that styles,
    // colours and spin controls apply to. Both are store indices with -1 for none. select flips
    // between -1 and 1 together with the edit toggle.
    int selObj = -1, lastSelObj = -1, select = -1;
    Tool tool = OmbrelFrm::line;
    bool nowDraw = false;
    bool backEnabled = false, undoEnabled = false;
    bool toggle = false;
    wxColour fgDialog = wxColour(0, 0, 0), bgDialog = wxColour(0, 0, 0);
    int penWidth = 1, round = 8;
    wxString status;

    wxSize client;              // the window's client size, read from the window
    // Permission rather than duty: Sequence::step fails when the canvas changes without this mark,
    // but accepts a marked event that shows nothing new.
    bool rendered = false;      // the current event is expected to render the canvas
    bool canvasCurrent = false; // the canvas shows the store as it is now
    int adoptIndex = -1;        // a shape created by this event, pointer not yet known
    // Set by newDrawing alone. It holds the capacity from before the command, so that step can
    // accept either that number or zero.
    std::optional<int> arrSizeAfterNew;

    // The index of the last shape, so -1 for an empty drawing and 0 for a single shape. Loops over
    // the shapes therefore run up to and including it.
    int itemsCount() const { return static_cast<int>(items.size()) - 1; }
    int backCount() const { return static_cast<int>(back.size()); }
    bool clientEmpty() const { return client.x <= 0 || client.y <= 0; }

    // Null when no shape was picked or when Back has shortened the drawing below the remembered
    // index, as with index 4 while only shapes 0 to 2 remain. The index itself is kept, so it
    // counts again once enough shapes are back. The pointer leads into a vector and must not be
    // held across a change to it.
    ShapeModel* selected() {
        if (lastSelObj < 0 || lastSelObj > itemsCount())
            return nullptr;
        return &items[lastSelObj];
    }

    // Without repaint, rendering happens only while a shape is being drawn. Nothing is rendered
    // into an empty client area, and canvasCurrent then keeps its old value.
    void render(bool repaint) {
        if (!nowDraw && !repaint)
            return;
        if (clientEmpty())
            return;
        rendered = true;
        canvasCurrent = true;
    }

    // The enabled states change only where this is called, not whenever the counts do. After the
    // first shape of a drag has been added, Back stays as it was until the release. Back is
    // offered while the stack holds at most 9 shapes, so the stack grows to 10 and no further.
    void refreshTools() {
        backEnabled = itemsCount() >= 0 && backCount() <= 9;
        undoEnabled = backCount() > 0;
    }

    // The array grows as soon as the new shape would fill it. From capacity 0, the first shape
    // gives 2 * 1 = 2, the second finds 2 >= 2 and gives 4, the third fits, and the fourth finds 4
    // >= 4 and gives 8.
    void append(const ShapeModel& shape) {
        const int n = static_cast<int>(items.size());
        if (n + 1 >= arrSize)
            arrSize = 2 * (n + 1);
        items.push_back(shape);
    }

    // One motion event over the canvas.
    void motion(Point p, bool dragging) {
        if (tool == OmbrelFrm::selector) {
            // Back and New can come in the middle of a drag and Back leaves selObj alone, so the
            // held index may point past the end. It has to be dropped before items[selObj] is used
            // below.
            if (selObj > itemsCount())
                selObj = -1;
            if (dragging && selObj == -1) {
                // The loop does not stop at the first hit. Where shapes overlap the one with the
                // highest index is grabbed, and every shape gets fresh hit flags, which
                // compareShape checks too. The grab itself moves nothing; the next drag motion
                // does.
                for (int i = 0; i <= itemsCount(); ++i)
                    if (items[i].hitTest(p))
                        selObj = i;
            } else if (dragging) {
                items[selObj].moveAnchor(p);
            } else if (selObj >= 0) {
                // Letting go makes the held shape the selected one. Until that motion arrives,
                // style and colour commands still go to the shape selected before.
                lastSelObj = selObj;
                selObj = -1;
            }
            render(true);
            return;
        }
        if (dragging && !nowDraw) {
            // Starting a shape ends the chance to step forward, but the Undo tool keeps its
            // enabled state until refreshTools runs at the release.
            back.clear(); // the stack's shapes are destroyed
            ShapeModel shape;
            shape.kind = kindOfTool(tool);
            shape.start = p;
            shape.width = penWidth;
            // A new shape takes its fill from fgDialog and its pen from bgDialog, while the dialog
            // methods below give a selected shape the opposite pairing. Both pairings are compared
            // with the window, so changing one here breaks the comparison.
            shape.fill = fgDialog;
            shape.pen = bgDialog;
            if (shape.kind == Kind::RRect)
                shape.r = round;
            append(shape);
            adoptIndex = itemsCount();
            nowDraw = true;
            lastSelObj = itemsCount();
            canvasCurrent = false; // drawn from the next event on
        } else if (dragging) {
            if (itemsCount() < 0)
                return;
            // The shape being drawn is the last one in the drawing, because Back, Undo and New all
            // clear nowDraw when they change the list.
            items.back().stretch(p);
            render(false);
        } else {
            // The end of a drag updates the tools once and shows the finished shape. nowDraw has
            // to be cleared last, since render(false) does nothing without it.
            if (nowDraw)
                refreshTools();
            render(false);
            nowDraw = false;
        }
    }

    // Empties both lists but keeps the tool, the edit toggle, the colours, the spin values and the
    // status text. arrSize is left for step to settle from the window's own value.
    void newDrawing() {
        items.clear();
        back.clear();
        selObj = lastSelObj = -1;
        nowDraw = false;
        arrSizeAfterNew = arrSize;
        render(true);
        refreshTools();
    }

    // Moves the newest shape to the top of the step-back stack. With an empty drawing or 10 shapes
    // already stacked it does nothing, and then a shape being drawn is not ended either.
    void stepBack() {
        if (itemsCount() < 0 || backCount() > 9)
            return;
        nowDraw = false; // a shape still being drawn ends here
        back.push_back(items.back());
        items.pop_back();
        render(true);
        refreshTools();
    }

    // Takes the top of the stack back into the drawing through append, so the capacity may grow
    // just as it does for a new shape.
    void stepForward() {
        if (backCount() <= 0)
            return;
        nowDraw = false;
        const ShapeModel shape = back.back();
        back.pop_back();
        append(shape);
        render(true);
        refreshTools();
    }

    // Leaves edit mode and ends a shape being drawn, without a rendering and without refreshing
    // Back and Undo. These two keep the state they had before the drag until a later event calls
    // refreshTools.
    void chooseTool(Tool t, const wxString& name) {
        toggle = false;
        if (select != -1)
            canvasCurrent = false; // anchors stay on screen until the next render
        select = -1;
        tool = t;
        nowDraw = false;
        status = "Selected tool: " + name;
    }

    // Both switching on and switching off choose the selector, so the earlier tool does not return
    // with the toggle. nowDraw is left as it is, and selector motions do not clear it.
    void toggleEdit() {
        toggle = !toggle;
        tool = OmbrelFrm::selector;
        select = -select;
        render(true);
    }

    // Without a selected shape this changes nothing and allows no rendering; the style is not kept
    // for the next shape. fillStyle works the same way.
    void penStyle(int code) {
        if (ShapeModel* s = selected()) {
            s->style = code;
            render(true);
        }
    }

    void fillStyle(int code) {
        if (ShapeModel* s = selected()) {
            s->bgstyle = code;
            render(true);
        }
    }

    // "Set Foreground" and the tool "Background": dialog dgFgcol, the pen colour.
    void foregroundDialog(std::optional<wxColour> chosen) {
        // Cancel leaves everything as it was. OK stores the colour even when no shape is selected,
        // because the next new shape takes its colours from the dialogs. backgroundDialog follows
        // the same rule.
        if (!chosen)
            return;
        fgDialog = *chosen;
        if (ShapeModel* s = selected()) {
            s->pen = *chosen;
            render(true);
        }
    }

    // "Set Background" and the tool "Foreground": dialog dgBgcol, the fill colour.
    void backgroundDialog(std::optional<wxColour> chosen) {
        if (!chosen)
            return;
        bgDialog = *chosen;
        if (ShapeModel* s = selected()) {
            s->fill = *chosen;
            render(true);
        }
    }

    // The stored value is clamped as the control clamps it: -20 becomes width 1 or radius 0, and
    // 140 becomes 100 for both. It is kept for later shapes even when nothing is selected, and a
    // selected shape gets the radius whatever its kind.
    void spin(int id, int value) {
        if (id == ID_PENWIDTH_1050)
            penWidth = std::clamp(value, 1, 100);
        else
            round = std::clamp(value, 0, 100);
        if (ShapeModel* s = selected()) {
            if (id == ID_PENWIDTH_1050)
                s->width = penWidth;
            else
                s->r = round;
            render(true);
        }
    }
};

// ---------------------------------------------------------------------------
// Events.

enum class EventType {
    Motion,
    Command,
    ColourDialog,
    Save,
    About,
    CloseAbout,
    Toggle,
    Spin,
    Resize,
    Idle,
};

// One flat record for all event types; the type decides which fields mean anything. Fields that do
// not apply keep their defaults, so describe prints only those of the event's own type.
struct Event {
    EventType type = EventType::Idle;
    int x = 0, y = 0;
    int buttons = 0;       // bit 0 left, 1 middle, 2 right
    bool viaCanvas = true; // motion delivered to the drawing area, or to the window itself
    bool shift = false, control = false;
    int id = 0;              // command, colour command or spin control
    int value = 0;           // spin value; resize width
    int value2 = 0;          // resize height
    bool clientArea = false; // resize sets the client area's size, not the window's
    bool ok = true;          // dialog answered OK
    wxColour colour;         // colour chosen in the dialog
    int target = 0;          // save target, index into the save targets
    bool viaButton = false;  // About closed with its "Close" button

    // Gives the one-line form used in failure reports, both for the failing event and for the list
    // of events before it.
    std::string describe() const {
        std::ostringstream out;
        switch (type) {
        case EventType::Motion:
            out << "motion (" << x << ", " << y << ") buttons " << buttons
                << (viaCanvas ? " via canvas" : " to window");
            break;
        case EventType::Command:
            out << "command " << id;
            break;
        case EventType::ColourDialog:
            out << "colour command " << id << (ok ? " OK " : " Cancel ")
                << colour.GetAsString(wxC2S_HTML_SYNTAX).ToStdString();
            break;
        case EventType::Save:
            out << "save target " << target << (ok ? " OK" : " Cancel");
            break;
        case EventType::About:
            out << "About";
            break;
        case EventType::CloseAbout:
            out << "close About" << (viaButton ? " with its button" : "");
            break;
        case EventType::Toggle:
            out << "edit toggle";
            break;
        case EventType::Spin:
            out << "spin " << id << " = " << value;
            break;
        case EventType::Resize:
            out << "resize " << (clientArea ? "client area" : "window") << " to " << value << "x"
                << value2;
            break;
        case EventType::Idle:
            out << "idle";
            break;
        }
        return out.str();
    }
};

// Every command id the generator sends, apart from the dialogs, About and close.
const int plainCommands[] = {
    ID_MNU_NEW_1006,
    ID_TOOL_NEW_1029, // New
    ID_MNU_BACK_1084,
    ID_TOOL_BACK_1036, // Back
    ID_MNU_UNDO_1085,
    ID_TOOL_UNDO_1038,       // Undo
    ID_MNU_COPYPICTURE_1087, // Copy picture
    ID_MNU_LINE_1016,
    ID_TOOL_LINE_1040,
    ID_MNU_RECTANGLE_1017,
    ID_TOOL_RECTANGLE_1043,
    ID_MNU_CIRCLE_1018,
    ID_TOOL_CIRCLE_1044,
    ID_MNU_POLYLINE_1019,
    ID_TOOL_PEN_1045,
    ID_MNU_ROUNDRECTANGLE_1071,
    ID_TOOL_ROUNDRECTANGLE_1042,
    ID_MNU_ELLIPSA_1072, // tools
    ID_MNU_SOLID_1013,
    ID_MNU_DOT_1062,
    ID_MNU_SHORTDASH_1063,
    ID_MNU_DASH_1064,
    ID_MNU_LONGDASH_1065,
    ID_MNU_DOTDASH_1066,
    ID_MNU_STIPPLE_1067,
    ID_MNU_CROSSHATCH_1068,
    ID_MNU_HORIZONTALHATCH_1069,
    ID_MNU_VERTICALHATCH_1070, // pen styles
    ID_MNU_FILLSOLID_1077,
    ID_MNU_FILLTRANSPARENT_1078,
    ID_MNU_FILLSTIPPLE_1079,
    ID_MNU_FILLCROSSHATCH_1080,
    ID_MNU_FILLHORIZONTALHATCH_1081,
    ID_MNU_FILLVERTICALHATCH_1082, // fill styles
};

// Maps a menu item or toolbar tool to the tool it chooses. The name has to match the status bar
// text, since chooseTool builds the expected status from it.
struct ToolCommand {
    int id;
    Tool tool;
    const char* name;
};
const ToolCommand toolCommands[] = {
    {ID_MNU_LINE_1016, OmbrelFrm::line, "Line"},
    {ID_TOOL_LINE_1040, OmbrelFrm::line, "Line"},
    {ID_MNU_RECTANGLE_1017, OmbrelFrm::rectangle, "Rectangle"},
    {ID_TOOL_RECTANGLE_1043, OmbrelFrm::rectangle, "Rectangle"},
    {ID_MNU_CIRCLE_1018, OmbrelFrm::circle, "Circle"},
    {ID_TOOL_CIRCLE_1044, OmbrelFrm::circle, "Circle"},
    {ID_MNU_POLYLINE_1019, OmbrelFrm::polygon, "Polygon"},
    {ID_TOOL_PEN_1045, OmbrelFrm::polygon, "Polygon"},
    {ID_MNU_ROUNDRECTANGLE_1071, OmbrelFrm::rrect, "Round Rectangle"},
    {ID_TOOL_ROUNDRECTANGLE_1042, OmbrelFrm::rrect, "Round Rectangle"},
    {ID_MNU_ELLIPSA_1072, OmbrelFrm::ellipse, "Ellipse"},
};

// Save targets: two good names (saved over again and again), a folder nobody
// may write to, and a name that a folder takes between the choice and the
// write. (A chosen folder that disappears is left out: the hidden file chooser
// of the save dialog then opens an error message of its own, which no test can
// answer.)
enum class SaveFault { None, Unwritable, NameTaken };
// An empty dir stands for the temporary directory itself. Sequence::save recognises an absolute
// one by its leading slash.
struct SaveTarget {
    const char* dir; // absolute, or below the run's temporary directory
    const char* name;
    SaveFault fault;
};
const SaveTarget saveTargets[] = {
    {"", "picture.bmp", SaveFault::None},
    {"", "other name.bmp", SaveFault::None},
    {"/proc", "picture.bmp", SaveFault::Unwritable},
    {"", "taken.bmp", SaveFault::NameTaken},
};

class Generator {
public:
    // All choices come from this one engine, so the number and order of draws are part of what a
    // seed means. An extra draw anywhere in the class changes the events that follow it for
    // existing seeds.
    explicit Generator(unsigned long long seed) : rng(seed) {}

    // Unfinished business comes first: a run of Back and Undo, then a running drag, then the
    // release that ends it. Only after that does a fresh pick choose the kind of event. The choice
    // also depends on the model's shapes and client size and on the open About windows, so a
    // replay needs the window to behave as it did before.
    Event next(const Model& model, int aboutOpen) {
        Event e;
        if (historyLeft > 0) {
            // Back and Undo in a row walk the step-back stack up and down.
            --historyLeft;
            static const int history[] = {ID_MNU_BACK_1084, ID_TOOL_BACK_1036, ID_MNU_UNDO_1085,
                                          ID_TOOL_UNDO_1038};
            e.type = EventType::Command;
            e.id = history[between(0, 3)];
            return e;
        }
        // Each call continues a drag with probability 0.98 or 0.88. Otherwise the drag is given up
        // half of the time, and in the other half some other event may slip in while the drag
        // stays open, so commands also reach the window in the middle of a drag.
        if (dragLeft > 0 && chance(longDrag ? 0.98 : 0.88)) {
            --dragLeft;
            if (chance(0.03))
                buttons = randomButtons(); // another button pressed or one let go mid-drag
            return motion(model, buttons);
        }
        if (dragLeft > 0 && chance(0.5))
            dragLeft = 0;
        // The release is considered once. In 15 of 100 cases it is left out and a freshly picked
        // event follows, so the window also meets drags whose end it was not told about.
        if (dragLeft == 0 && pendingRelease) {
            pendingRelease = false;
            if (chance(0.85))
                return motion(model, 0);
        }
        // The limits are cumulative, so each share is the difference to the one before: 0.42 for a
        // new drag, 0.10 for a motion without buttons, 0.26 for a command and so on. What is left
        // at the end becomes an idle event. Moving one limit changes the share of its neighbour as
        // well.
        const double pick = uniform();
        if (pick < 0.42) {
            // A new drag: long ones now and then, so polylines and grabs get long.
            buttons = randomButtons();
            longDrag = chance(0.1);
            // Counts the motions still to come after the one returned here, so a short drag that
            // is not interrupted has 2 to 13 motions before its release.
            dragLeft = longDrag ? between(30, 250) : between(1, 12);
            pendingRelease = true;
            return motion(model, buttons);
        }
        if (pick < 0.52)
            return motion(model, 0);
        if (pick < 0.78) {
            e.type = EventType::Command;
            // Back and Undo come often enough to walk the step-back stack up and down.
            if (chance(0.3))
                historyLeft = between(1, 12);
            // This command is sent first; a run set up just above starts with the next call.
            e.id = plainCommands[between(0, static_cast<int>(std::size(plainCommands)) - 1)];
            return e;
        }
        if (pick < 0.84) {
            e.type = EventType::Toggle;
            return e;
        }
        if (pick < 0.88) {
            e.type = EventType::Spin;
            e.id = chance(0.5) ? ID_PENWIDTH_1050 : ID_ROUNDSPIN_1061;
            // One spin in ten draws from a range that reaches beyond both ends of the controls, so
            // clamping is tried as well.
            e.value = chance(0.1) ? between(-20, 140) : between(0, 100);
            return e;
        }
        if (pick < 0.915) {
            e.type = EventType::ColourDialog;
            // The first two commands open dgFgcol and the last two dgBgcol; Sequence::step makes
            // the same split by id.
            static const int ids[] = {ID_MNU_SETFOREGROUND_1010, ID_TOOL_BACKGROUND_1053,
                                      ID_MNU_SETBACKGROUND_1011, ID_TOOL_FOREGROUND_1058};
            e.id = ids[between(0, 3)];
            e.ok = chance(0.75);
            e.colour = wxColour(between(0, 255), between(0, 255), between(0, 255));
            return e;
        }
        if (pick < 0.935) {
            e.type = EventType::Resize;
            const double size = uniform();
            if (size < 0.2) {
                // As small as the toolkit lets a window get: its client area has no height.
                e.clientArea = chance(0.3);
                e.value = between(0, 2);
                e.value2 = between(0, 2);
            } else if (size < 0.35) {
                e.value = between(0, 60);
                e.value2 = between(0, 80);
            } else if (size < 0.5) {
                e.value = between(60, 320);
                e.value2 = between(60, 260);
            } else {
                e.value = between(320, 1000);
                e.value2 = between(200, 760);
            }
            return e;
        }
        if (pick < 0.96) {
            e.type = EventType::Save;
            e.ok = chance(0.8);
            e.target = between(0, static_cast<int>(std::size(saveTargets)) - 1);
            return e;
        }
        if (pick < 0.97) {
            // With About windows open, this slot is shared evenly between opening another and
            // closing one, and the next slot only closes. With none open, the next slot falls
            // through to idle.
            e.type = aboutOpen > 0 && chance(0.5) ? EventType::CloseAbout : EventType::About;
            e.viaButton = chance(0.5);
            return e;
        }
        if (pick < 0.98 && aboutOpen > 0) {
            e.type = EventType::CloseAbout;
            e.viaButton = chance(0.5);
            return e;
        }
        e.type = EventType::Idle;
        return e;
    }

    // Both ends are included, and lo must not exceed hi. The standard fixes what the engine
    // produces but not how the distributions use it, so a seed stands for the same events only
    // with the same standard library.
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool chance(double p) { return uniform() < p; }
    double uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng); }

private:
    // The result is a bit mask and not zero, so it counts as dragging. The range 3 to 7 holds the
    // combinations of two and three buttons, and also 4, the right button alone.
    int randomButtons() {
        static const int single[] = {1, 2, 4};
        return chance(0.85) ? single[between(0, 2)] : between(3, 7);
    }

    // Builds one motion event; held is the button mask, and 0 makes it a motion without a drag.
    Event motion(const Model& model, int held) {
        Event e;
        e.type = EventType::Motion;
        e.buttons = held;
        e.viaCanvas = chance(0.9);
        e.shift = chance(0.05);
        e.control = chance(0.05);
        // An empty client area counts as one pixel here. Otherwise between(0, w - 1) would be
        // asked for a range from 0 to -1.
        const int w = std::max(model.client.x, 1), h = std::max(model.client.y, 1);
        // Shares of the positions: 25% at an anchor, 20% near the last position, 35% inside the
        // client area, 15% up to 300 pixels around it and 5% far away. With an empty drawing or no
        // earlier motion, the first two shares pass on to the branches after them.
        const double where = uniform();
        if (where < 0.25 && !model.items.empty()) {
            // On or next to an anchor, so edit mode grabs shapes.
            const ShapeModel& s = model.items[between(0, model.itemsCount())];
            const int which = between(0, 2);
            const Point a = which == 0 ? s.start : which == 1 ? s.next : s.mid();
            // Offsets of up to 2 pixels hit the anchor and an offset of 3 just misses it, so both
            // sides of the limit in near are tried.
            e.x = a.x + between(-3, 3);
            e.y = a.y + between(-3, 3);
        } else if (where < 0.45 && lastX != kNone) {
            e.x = lastX + between(-12, 12);
            e.y = lastY + between(-12, 12);
        } else if (where < 0.8) {
            e.x = between(0, w - 1);
            e.y = between(0, h - 1);
        } else if (where < 0.95) {
            e.x = between(-300, w + 300);
            e.y = between(-300, h + 300);
        } else {
            // Far outside, as a drag that left the window reports it.
            e.x = between(-5000, 7000);
            e.y = between(-5000, 7000);
        }
        lastX = e.x;
        lastY = e.y;
        return e;
    }

    // Marks that no motion has been made yet, far away from the positions drawn above.
    static constexpr int kNone = -1000000;
    std::mt19937_64 rng;
    int historyLeft = 0;
    int dragLeft = 0;
    bool longDrag = false;
    int buttons = 0;
    bool pendingRelease = false;
    int lastX = kNone, lastY = kNone;
};

// ---------------------------------------------------------------------------
// The harness around the real window.

// Motion the test did not send (the real pointer) would change the window
// behind the model's back: count it and keep it away.
class StrayMotionGuard : public wxEventFilter {
public:
    // True only while sendMotion delivers its own event, which is how the filter tells the test's
    // motion from any other.
    bool sending = false;
    int stray = 0;

    // The filter sees events before their handlers do, and it is active exactly as long as this
    // object lives.
    StrayMotionGuard() { wxEvtHandler::AddFilter(this); }
    ~StrayMotionGuard() override { wxEvtHandler::RemoveFilter(this); }

    // Event_Processed ends the handling of a stray motion, so no window receives it; Event_Skip
    // lets everything else take its normal way. The count makes Sequence::step fail the current
    // event.
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_MOTION && !sending) {
            ++stray;
            return Event_Processed;
        }
        return Event_Skip;
    }
};

// Totals over all sequences of one run. They feed the closing summary and the checks that a long
// run reached the behaviour it is meant to exercise.
struct Stats {
    long events = 0, sequences = 0, closes = 0;
    long shapesBegun = 0, grabs = 0, anchorMoves = 0, backs = 0, forwards = 0, news = 0;
    long copies = 0;
    long savesWritten = 0, savesFailed = 0, leftovers = 0, coloursChosen = 0, aboutOpened = 0;
    long renders = 0, pictureChecks = 0, emptyClientEvents = 0;
    int largestDrawing = 0;
    size_t longestPoly = 0;
};

// One seed's window, model and event source. run sends events, closeWindow optionally ends with a
// real close, and stderrFailure comes last because it stops the watch. The dialogs, guard, log and
// stats belong to the fixture and must outlive the sequence.
class Sequence {
public:
    Sequence(unsigned long long seed, const wxString& dir, ModalAnswers& dialogs,
             StrayMotionGuard& guard, LogCapture& log, Stats& stats)
        : seed(seed), gen(seed), dir(dir), dialogs(dialogs), guard(guard), log(log), stats(stats),
          ui(new FrameDriver), frame(&ui->frame()) {
        // Keep the real pointer off every window the test opens.
        wxUIActionSimulator().MouseMove(0, 0);
        // Lets the pointer's move and the window's first layout be handled before the model reads
        // the starting client size.
        FrameDriver::pump();
        model.client = frame->GetClientSize();
    }

    // Closed About windows have already turned their weak references null, so only the open ones
    // are destroyed. The main window follows, and the last pump lets the toolkit carry out
    // deletions it puts off.
    ~Sequence() {
        for (wxWeakRef<wxWindow>& about : abouts)
            if (about)
                about->Destroy();
        ui.reset();
        FrameDriver::pump();
    }

    // Runs up to `count` events; returns an empty string or the first failure.
    std::string run(long count, long& done) {
        for (long i = 0; i < count; ++i) {
            g_event = i;
            const Event e = gen.next(model, openAbouts());
            // The alarm is set anew for every event and cancelled right after it, so the limit
            // applies to a single step and not to the sequence.
            alarm(eventTimeLimitSeconds);
            std::string failure = step(e);
            alarm(0);
            ++done;
            ++stats.events;
            // Comes before the checks, so that a failing event is the last one in the list its own
            // report prints.
            remember(e);
            // Assertions raised during the step, such as ADD_FAILURE in command, do not come back
            // as text. They are turned into a failure here so that they too get a seed and a
            // replay line.
            if (failure.empty() && testing::Test::HasFailure())
                failure = "a check or a toolkit assertion failed (see above)";
            if (failure.empty() && !watchStderr.writtenSoFar().empty())
                failure = "the process wrote to standard error (by this event): " +
                          watchStderr.writtenSoFar();
            if (!failure.empty())
                return report(i, e, failure);
            if (i % 100 == 99)
                checkPending = true;
            // A due check waits until the canvas is expected to show the store and has pixels at
            // all. It stays pending across events, so a picture check can come later than every
            // hundredth event but is not dropped while the sequence goes on.
            if (checkPending && model.canvasCurrent && !model.clientEmpty()) {
                checkPending = false;
                ++stats.pictureChecks;
                if (!samePixels(ui->shown(), ui->freshRender()))
                    return report(i, e, "the canvas does not show a fresh render of the store");
            }
        }
        return std::string();
    }

    // Whatever reached standard error during the sequence, closing included:
    // a healthy program prints nothing of its own.
    std::string stderrFailure() {
        const std::string written = watchStderr.stop();
        return written.empty() ? std::string()
                               : "seed " + std::to_string(seed) +
                                     ": the process wrote to standard error:\n" + written;
    }

    // Ends the sequence with the "Exit" item or the "Close program" tool.
    std::string closeWindow(bool menu) {
        // The weak reference turns null when the window is really deleted, which is the second
        // check below. The first one must come before ui.reset, because it asks about the window
        // while the pointer is still good.
        wxWeakRef<OmbrelFrm> alive(frame);
        ui->command(menu ? ID_MNU_EXIT_1008 : ID_TOOL_CLOSE_1032);
        if (!wxTheApp->IsScheduledForDestruction(frame))
            return "closing did not destroy the main window";
        ui.reset(); // the window is already on its way out; this lets the toolkit delete it
        if (alive)
            return "the main window is still there after closing";
        ++stats.closes;
        return std::string();
    }

private:
    // Forgets About windows that are gone before counting, so every remaining entry can be used.
    // As this shortens the list, it has to run before an index into it is chosen.
    int openAbouts() {
        abouts.erase(std::remove_if(abouts.begin(), abouts.end(),
                                    [](const wxWeakRef<wxWindow>& w) { return !w; }),
                     abouts.end());
        return static_cast<int>(abouts.size());
    }

    void remember(const Event& e) {
        recent.push_back(e.describe());
        if (recent.size() > 25)
            recent.pop_front();
    }

    // Index plus one events are enough to replay up to and including the failing one, because a
    // sequence's events do not depend on how many follow.
    std::string report(long index, const Event& e, const std::string& what) {
        std::ostringstream out;
        out << "seed " << seed << " event " << index << " (" << e.describe() << "): " << what
            << "\nreplay: OMBREL_SEED=" << seed << " OMBREL_EVENTS=" << index + 1
            << "\nlast events:";
        for (const std::string& line : recent)
            out << "\n  " << line;
        return out.str();
    }

    // Hands the event straight to the target's handler, so it has been dealt with when this
    // returns and the real pointer takes no part. The flag around the call lets it through the
    // guard.
    void sendMotion(const Event& e) {
        wxMouseEvent event(wxEVT_MOTION);
        event.m_x = e.x;
        event.m_y = e.y;
        event.m_leftDown = e.buttons & 1;
        event.m_middleDown = e.buttons & 2;
        event.m_rightDown = e.buttons & 4;
        event.m_shiftDown = e.shift;
        event.m_controlDown = e.control;
        wxWindow* target = e.viaCanvas ? static_cast<wxWindow*>(frame->paintspace) : frame;
        event.SetEventObject(target);
        guard.sending = true;
        target->GetEventHandler()->ProcessEvent(event);
        guard.sending = false;
    }

    // Runs one event against both sides: clear the model's marks for the event, apply it to the
    // model, do it in the window, read back what the model cannot know, then compare. An empty
    // string means that both agree.
    std::string step(const Event& e) {
        model.rendered = false;
        model.adoptIndex = -1;
        model.arrSizeAfterNew.reset();
        // The window system may settle a resize late; the canvas size is whatever it is now.
        noteClientSize();
        const wxSize clientBefore = model.client;
        // Taken before the event, so that a difference afterwards shows whether the canvas was
        // updated during it.
        const long updatesBefore = frame->paintspace->updates();
        if (model.clientEmpty())
            ++stats.emptyClientEvents;
        std::string failure;

        switch (e.type) {
        case EventType::Motion: {
            const bool dragging = e.buttons != 0;
            // motion changes selObj, so the value from before is needed to tell a fresh grab from
            // moving a shape already held.
            const int selBefore = model.selObj;
            model.motion(Point(e.x, e.y), dragging);
            if (model.tool == OmbrelFrm::selector && dragging) {
                if (selBefore == -1 && model.selObj >= 0)
                    ++stats.grabs;
                else if (selBefore >= 0)
                    ++stats.anchorMoves;
            }
            if (model.adoptIndex >= 0)
                ++stats.shapesBegun;
            sendMotion(e);
            break;
        }
        case EventType::Command:
            command(e.id);
            ui->command(e.id);
            break;
        case EventType::ColourDialog: {
            // The answer must be ready before the command is sent: the dialog is modal, and the
            // command does not return until it has been answered.
            if (e.ok)
                dialogs.pickColour(e.colour);
            else
                dialogs.cancelColour();
            const int shownBefore = dialogs.colourDialogsShown;
            // Cleared so that a dialog shown by an earlier event cannot pass the check below.
            dialogs.lastColourDialog = nullptr;
            const bool foreground =
                e.id == ID_MNU_SETFOREGROUND_1010 || e.id == ID_TOOL_BACKGROUND_1053;
            wxColourDialog* expected = foreground ? frame->dgFgcol : frame->dgBgcol;
            const std::optional<wxColour> chosen =
                e.ok ? std::optional<wxColour>(e.colour) : std::nullopt;
            if (foreground)
                model.foregroundDialog(chosen);
            else
                model.backgroundDialog(chosen);
            if (e.ok)
                ++stats.coloursChosen;
            ui->command(e.id);
            if (dialogs.colourDialogsShown != shownBefore + 1 ||
                dialogs.lastColourDialog != expected)
                failure = "the colour command did not show its own colour dialog once";
            break;
        }
        case EventType::Save:
            failure = save(e);
            break;
        case EventType::About:
            failure = openAbout();
            break;
        case EventType::CloseAbout:
            failure = closeAbout(e);
            break;
        case EventType::Toggle:
            model.toggleEdit();
            ui->toggleEditMode();
            break;
        case EventType::Spin:
            model.spin(e.id, e.value);
            ui->setSpin(e.id, e.value);
            break;
        case EventType::Resize:
            // The model is not told the requested size, since the toolkit may settle on another
            // one. noteClientSize reads what came out after the pump.
            if (e.clientArea)
                frame->SetClientSize(e.value, e.value2);
            else
                frame->SetSize(e.value, e.value2);
            FrameDriver::pump();
            break;
        case EventType::Idle:
            FrameDriver::pump();
            break;
        }
        if (!failure.empty())
            return failure;
        noteClientSize();

        // Must come before compare, which expects the model to know the new shape's address and
        // starting styles.
        if (model.adoptIndex >= 0) {
            failure = adoptNewShape();
            if (!failure.empty())
                return failure;
        }
        if (model.arrSizeAfterNew) {
            // New may keep the drawing's capacity or start again from none.
            if (OmbrelFrm::arrSize != *model.arrSizeAfterNew && OmbrelFrm::arrSize != 0)
                return "New left the capacity at " + std::to_string(OmbrelFrm::arrSize);
            model.arrSize = OmbrelFrm::arrSize;
        }
        // A rendering shows only what changed, which may be nothing at all; an
        // event that must not render shows nothing. Whether what is shown is
        // right is checked against full renderings.
        const bool shown = frame->paintspace->updates() != updatesBefore;
        // A canvas that grew shows its new strips at once; the window system
        // may settle a new size in steps, growing one way on the way.
        const bool resized = e.type == EventType::Resize || model.client != clientBefore;
        if (shown && !model.rendered && !resized)
            return "the canvas was rendered";
        if (shown)
            ++stats.renders;
        if (guard.stray)
            return std::to_string(guard.stray) + " motion events came from the real pointer";
        // Any message from the toolkit is a failure. A save that is meant to fail has already
        // removed its own reports by now.
        if (!log.reports.empty())
            return "the toolkit logged: " + log.reports.front().message.ToStdString();
        stats.largestDrawing = std::max(stats.largestDrawing, model.itemsCount() + 1);
        return compare();
    }

    // After a change of size the canvas no longer counts as current, which holds back the picture
    // check until the model expects another rendering.
    void noteClientSize() {
        const wxSize now = frame->GetClientSize();
        if (now != model.client)
            model.canvasCurrent = false;
        model.client = now;
    }

    // Applies a command to the model; the caller then sends the same id to the window.
    void command(int id) {
        switch (id) {
        case ID_MNU_NEW_1006:
        case ID_TOOL_NEW_1029:
            ++stats.news;
            model.newDrawing();
            return;
        case ID_MNU_BACK_1084:
        case ID_TOOL_BACK_1036:
            // Counted before the model acts, with the same condition stepBack uses, so that a Back
            // which does nothing is left out. Undo is counted in the same way below.
            if (model.itemsCount() >= 0 && model.backCount() <= 9)
                ++stats.backs;
            model.stepBack();
            return;
        case ID_MNU_UNDO_1085:
        case ID_TOOL_UNDO_1038:
            if (model.backCount() > 0)
                ++stats.forwards;
            model.stepForward();
            return;
        case ID_MNU_COPYPICTURE_1087:
            ++stats.copies;
            // The drawing stays as it is; a canvas without pixels has nothing to copy.
            model.status = model.client.x > 0 && model.client.y > 0
                               ? "Copied the picture to the clipboard"
                               : "Could not copy the picture to the clipboard";
            return;
        default:
            break;
        }
        // Tool and style commands come from tables. An id found in neither is a mismatch between
        // generator and model, and run turns the recorded failure into a report.
        for (const ToolCommand& t : toolCommands)
            if (t.id == id)
                return model.chooseTool(t.tool, t.name);
        for (const StyleCommand& s : styleCommands)
            if (s.id == id)
                return s.pen ? model.penStyle(s.code) : model.fillStyle(s.code);
        ADD_FAILURE() << "the generator sent command " << id << " the model does not know";
    }

    // Ties the model's new shape to the object the window just created. It must be in the expected
    // place, of the right kind and distinct from the other shapes in the drawing; after that its
    // address and starting styles become what later comparisons expect.
    std::string adoptNewShape() {
        const int n = model.adoptIndex;
        if (OmbrelFrm::itemsCount != n)
            return "no new shape at index " + std::to_string(n);
        Object* shape = frame->arrObj[n];
        if (!shape)
            return "the new shape's entry is empty";
        for (int i = 0; i < n; ++i)
            if (model.items[i].ptr == shape)
                return "the new shape is the same object as shape " + std::to_string(i);
        ShapeModel& m = model.items[n];
        if (!isKind(shape, m.kind))
            return std::string("the new shape is not a ") + kindName(m.kind);
        if (!isStyleCode(shape->style) || !isStyleCode(shape->bgstyle))
            return "a new shape starts with an invalid pen or fill style";
        m.ptr = shape;
        m.style = shape->style;
        m.bgstyle = shape->bgstyle;
        if (m.kind != Kind::RRect)
            m.r = shape->r; // only rounded rectangles get a radius when drawn
        return std::string();
    }

    std::string save(const Event& e) {
        const SaveTarget& target = saveTargets[e.target];
        const wxString targetDir = target.dir[0] == '/' ? wxString(target.dir)
                                   : *target.dir        ? dir + "/" + target.dir
                                                        : dir;
        const wxString path = targetDir + "/" + target.name;
        // An existing file is first filled with junk, so a replacement shows.
        const bool existed = wxFileName::FileExists(path);
        // The file object closes at the end of this block, so the junk is on disk before the save
        // begins.
        if (existed) {
            wxFFile junk(path, "wb");
            junk.Write(wxString("junk"));
        }
        if (e.ok)
            dialogs.chooseFile(targetDir, target.name);
        else
            dialogs.cancelFile();
        // Puts a folder in the way after the name has been chosen, so the failure strikes at the
        // write and not in the dialog. The callback refers to local variables and is therefore
        // removed as soon as the command returns.
        dialogs.afterFileChosen = [&] {
            if (target.fault == SaveFault::NameTaken)
                wxFileName::Mkdir(path);
        };
        const int shownBefore = dialogs.fileDialogsShown;

        ui->command(useMenu(e) ? ID_MNU_SAVE_1007 : ID_TOOL_SAVE_1030);
        dialogs.afterFileChosen = nullptr;
        if (dialogs.fileDialogsShown != shownBefore + 1)
            return "the save command did not show the save dialog once";

        // Answering the dialog lets the window system work, and the window's
        // size may settle meanwhile: the program saves at the size it then has.
        noteClientSize();
        // Three outcomes follow: written when the dialog is accepted, the canvas has pixels and
        // the target is good; failed when only the target is bad; otherwise nothing is attempted.
        // Only the first moves the status on from "Saving...".
        const bool writes = e.ok && !model.clientEmpty();
        const bool fails = target.fault != SaveFault::None;
        model.status = writes && !fails ? "Saved to: " + path : wxString("Saving...");

        if (writes && fails) {
            ++stats.savesFailed;
            // A failed save has to tell the user something. The reports are then cleared, because
            // step treats any that remain as an unexpected message.
            if (log.reports.empty())
                return "a failed save reported nothing";
            log.reports.clear();
        }
        if (writes && !fails) {
            ++stats.savesWritten;
            wxImage saved;
            {
                // Keeps the toolkit's own complaint about a bad file out of the log, so the
                // failure is reported once, by the return below.
                wxLogNull quiet;
                saved.LoadFile(path, wxBITMAP_TYPE_BMP);
            }
            if (!saved.IsOk())
                return "the saved file is not a readable BMP";
            // The comparison picture is drawn at the size the window has now, the size the save is
            // expected to have used.
            wxBitmap expected(model.client);
            frame->renderDrawing(expected, 0);
            if (!samePixels(saved, expected.ConvertToImage()))
                return "the saved picture differs from the drawing without anchors";
        } else if (!fails) {
            // Nothing may have been written.
            if (existed) {
                // The junk written at the start must still be the whole content: neither a
                // cancelled save nor one from an empty canvas may touch the file.
                wxString content;
                wxFFile(path, "rb").ReadAll(&content);
                if (content != "junk")
                    return "a save that wrote nothing changed the existing file";
            } else if (wxFileName::FileExists(path)) {
                return "a save that wrote nothing created the file";
            }
        }
        // FileExists is true for plain files and not for folders, so a hit means that the folder
        // was replaced. Removing the folder frees the name for the next save to this target.
        if (target.fault == SaveFault::NameTaken) {
            if (wxFileName::FileExists(path))
                return "a failed save replaced a folder with a file";
            wxFileName::Rmdir(path, wxPATH_RMDIR_RECURSIVE);
        }
        // Anything else in the folder is left over from a failed save.
        wxArrayString files;
        wxDir::GetAllFiles(dir, &files);
        for (const wxString& f : files) {
            const wxString name = wxFileName(f).GetFullName();
            // The two good files stay, so later saves meet an existing file. Other files are
            // counted and removed but are not a failure.
            if (name != "picture.bmp" && name != "other name.bmp") {
                ++stats.leftovers;
                wxRemoveFile(f);
            }
        }
        // SetUp made an empty folder the working directory, so any entry at all was put there by
        // the program.
        if (wxDir(wxGetCwd()).HasFiles() || wxDir(wxGetCwd()).HasSubDirs())
            return "saving wrote into the program's working directory";
        return std::string();
    }

    // Menu item or toolbar tool, varied but fixed by the event.
    static bool useMenu(const Event& e) { return (e.target + (e.ok ? 1 : 0)) % 2 == 0; }

    std::string openAbout() {
        // A copy, because the command adds to the toolkit's own list. Windows missing from the
        // copy are the ones the command opened.
        std::vector<wxWindow*> before(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
        ui->command(ID_MNU_ABOUTOMBREL_1005);
        ++stats.aboutOpened;
        AboutFrm* opened = nullptr;
        int added = 0;
        for (wxWindow* w : wxTopLevelWindows) {
            if (std::find(before.begin(), before.end(), w) == before.end()) {
                ++added;
                // Null for a new window of another class, which the check after the loop then
                // rejects.
                opened = dynamic_cast<AboutFrm*>(w);
            }
        }
        if (added != 1 || !opened)
            return "About did not open exactly one About window";
        if (!opened->IsShown() || opened->GetTitle() != "About Ombrel")
            return "the About window is not shown with its title";
        abouts.emplace_back(opened);
        return std::string();
    }

    std::string closeAbout(const Event& e) {
        if (openAbouts() == 0)
            return std::string();
        // Drawn from the generator's engine, so a replay closes the same window. The choice also
        // uses up one draw, which the events after it depend on.
        wxWeakRef<wxWindow> about = abouts[gen.between(0, openAbouts() - 1)];
        if (e.viaButton) {
            // Sends the window the event its "Close" button would send, without moving the
            // pointer.
            wxCommandEvent click(wxEVT_BUTTON, ID_WXBUTTON1_1001);
            click.SetEventObject(static_cast<AboutFrm*>(about.get())->WxButton1);
            about->GetEventHandler()->ProcessEvent(click);
        } else {
            // Without force the window's close handler is still asked and may refuse, which shows
            // below as a window that has not gone.
            about->Close(false);
        }
        // A top-level window is deleted only once the event loop gets to it, so the weak reference
        // can turn null no earlier than this.
        FrameDriver::pump();
        if (about)
            return "the About window is still there after closing it";
        return std::string();
    }

    static std::string colourText(const wxColour& c) {
        return c.IsOk() ? c.GetAsString(wxC2S_HTML_SYNTAX).ToStdString() : "no colour";
    }

    static std::string pointText(Point p) {
        return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
    }

    // Returns the first difference, or an empty string when there is none. It serves the drawing
    // and the step-back stack alike; the last argument says where the shape was found.
    static std::string compareShape(const ShapeModel& m, const Object* s, const std::string& at) {
        if (s != m.ptr)
            return at + " holds another object";
        if (!isKind(s, m.kind))
            return at + " is not a " + kindName(m.kind);
        if (s->startPoint.x != m.start.x || s->startPoint.y != m.start.y)
            return at + " start point " + pointText(s->startPoint) + ", expected " +
                   pointText(m.start);
        if (s->nextPoint.x != m.next.x || s->nextPoint.y != m.next.y)
            return at + " second point " + pointText(s->nextPoint) + ", expected " +
                   pointText(m.next);
        if (s->selBegin != m.selBegin || s->selNext != m.selNext || s->middle != m.middle)
            return at + " anchor hit flags differ";
        if (s->width != m.width)
            return at + " width " + std::to_string(s->width) + ", expected " +
                   std::to_string(m.width);
        if (s->r != m.r)
            return at + " radius " + std::to_string(s->r) + ", expected " + std::to_string(m.r);
        if (s->style != m.style || s->bgstyle != m.bgstyle)
            return at + " pen or fill style differs";
        if (s->bgcol != m.fill || s->fgcol != m.pen)
            return at + " fill or pen colour differs";
        if (m.kind == Kind::Poly) {
            // The cast relies on the isKind check above having found exactly this type.
            const auto* poly = static_cast<const Poly*>(s);
            if (poly->count() != static_cast<int>(m.vertices.size()) ||
                poly->capacity() != m.capacity)
                return at + " polyline has " + std::to_string(poly->count()) + " of " +
                       std::to_string(poly->capacity()) + " points, expected " +
                       std::to_string(m.vertices.size()) + " of " + std::to_string(m.capacity);
            for (int i = 0; i < poly->count(); ++i)
                if (poly->at(i).x != m.vertices[i].x || poly->at(i).y != m.vertices[i].y)
                    return at + " polyline vertex " + std::to_string(i) + " differs";
        }
        return std::string();
    }

    // The counts come first on purpose: the loops at the end use the model's counts to index the
    // window's arrays, which is only right once both sides agree on them.
    std::string compare() {
        auto number = [](const char* what, int actual, int expected) {
            return std::string(what) + " is " + std::to_string(actual) + ", expected " +
                   std::to_string(expected);
        };
        if (OmbrelFrm::itemsCount != model.itemsCount())
            return number("itemsCount", OmbrelFrm::itemsCount, model.itemsCount());
        if (OmbrelFrm::backCount != model.backCount())
            return number("backCount", OmbrelFrm::backCount, model.backCount());
        if (OmbrelFrm::arrSize != model.arrSize)
            return number("arrSize", OmbrelFrm::arrSize, model.arrSize);
        if (OmbrelFrm::selObj != model.selObj)
            return number("selObj", OmbrelFrm::selObj, model.selObj);
        if (OmbrelFrm::lastSelObj != model.lastSelObj)
            return number("lastSelObj", OmbrelFrm::lastSelObj, model.lastSelObj);
        if (OmbrelFrm::select != model.select)
            return number("select", OmbrelFrm::select, model.select);
        if (frame->tool != model.tool)
            return number("tool", frame->tool, model.tool);
        if (frame->nowDraw != model.nowDraw)
            return number("nowDraw", frame->nowDraw, model.nowDraw);
        if (frame->WxToolBar1->GetToolEnabled(ID_TOOL_BACK_1036) != model.backEnabled)
            return number("Back tool enabled", frame->WxToolBar1->GetToolEnabled(ID_TOOL_BACK_1036),
                          model.backEnabled);
        if (frame->WxToolBar1->GetToolEnabled(ID_TOOL_UNDO_1038) != model.undoEnabled)
            return number("Undo tool enabled", frame->WxToolBar1->GetToolEnabled(ID_TOOL_UNDO_1038),
                          model.undoEnabled);
        if (frame->WxToggleButton1->GetValue() != model.toggle)
            return number("edit toggle", frame->WxToggleButton1->GetValue(), model.toggle);
        if (frame->penWidth->GetValue() != model.penWidth)
            return number("pen width control", frame->penWidth->GetValue(), model.penWidth);
        if (frame->RoundSpin->GetValue() != model.round)
            return number("radius control", frame->RoundSpin->GetValue(), model.round);
        if (frame->SB->GetStatusText(0) != model.status)
            return "status text is \"" + frame->SB->GetStatusText(0).ToStdString() +
                   "\", expected \"" + model.status.ToStdString() + "\"";
        if (frame->dgFgcol->GetColourData().GetColour() != model.fgDialog ||
            frame->dgBgcol->GetColourData().GetColour() != model.bgDialog)
            return "the colour dialogs hold " +
                   colourText(frame->dgFgcol->GetColourData().GetColour()) + " and " +
                   colourText(frame->dgBgcol->GetColourData().GetColour()) + ", expected " +
                   colourText(model.fgDialog) + " and " + colourText(model.bgDialog);
        // Each swatch shows what the next new shape will use: BGCOL the fill, which motion takes
        // from fgDialog, and FGCOL the pen, from bgDialog.
        if (frame->BGCOL->GetBackgroundColour() != model.fgDialog ||
            frame->FGCOL->GetBackgroundColour() != model.bgDialog)
            return "the swatches show " + colourText(frame->BGCOL->GetBackgroundColour()) +
                   " and " + colourText(frame->FGCOL->GetBackgroundColour()) + ", expected " +
                   colourText(model.fgDialog) + " and " + colourText(model.bgDialog);
        for (int i = 0; i <= model.itemsCount(); ++i) {
            std::string diff =
                compareShape(model.items[i], frame->arrObj[i], "shape " + std::to_string(i));
            if (!diff.empty())
                return diff;
        }
        for (int g = 0; g < model.backCount(); ++g) {
            std::string diff = compareShape(model.back[g], frame->arrBack[g],
                                            "step-back entry " + std::to_string(g));
            if (!diff.empty())
                return diff;
            if (model.back[g].kind == Kind::Poly)
                stats.longestPoly = std::max(stats.longestPoly, model.back[g].vertices.size());
        }
        for (const ShapeModel& s : model.items)
            stats.longestPoly = std::max(stats.longestPoly, s.vertices.size());
        return std::string();
    }

    const unsigned long long seed;
    Generator gen;
    const wxString dir;
    ModalAnswers& dialogs;
    StrayMotionGuard& guard;
    LogCapture& log;
    Stats& stats;
    // Members are created in the order of their declaration and destroyed in reverse, so this one
    // has to stay above ui.
    StderrWatch watchStderr; // on before the window is made, off after it is gone
    std::unique_ptr<FrameDriver> ui;
    OmbrelFrm* frame;
    Model model;
    // Weak references, since the toolkit deletes an About window by itself once it is closed.
    std::vector<wxWeakRef<wxWindow>> abouts;
    std::deque<std::string> recent;
    // Starts true, so the first picture check comes as soon as the canvas is expected to be
    // current instead of after a hundred events.
    bool checkPending = true;
};

class RandomSequence : public testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running. The signal handlers apply to the
    // whole process and stay in place after the test.
    void SetUp() override {
        ASSERT_FALSE(dir.path.empty());
        // The program runs in an empty folder of its own: a file it writes
        // anywhere but where the user chose shows there.
        ASSERT_FALSE(workDir.path.empty());
        previousWorkDir = wxGetCwd();
        ASSERT_TRUE(wxSetWorkingDirectory(workDir.path));
        std::signal(SIGSEGV, onFatalSignal);
        std::signal(SIGABRT, onFatalSignal);
        std::signal(SIGALRM, onHang);
#ifdef __SANITIZE_ADDRESS__
        // The address sanitizer ends the process in its own way when it finds an error, so the
        // place is printed through its callback too.
        __sanitizer_set_death_callback(printWhere);
#endif
    }

    void TearDown() override {
        // Leaves the scratch folder before the fixture's members, which include that folder, are
        // destroyed.
        wxSetWorkingDirectory(previousWorkDir);
    }

    // Runs sequences from `firstSeed` on until `total` events have been sent.
    void runSequences(unsigned long long firstSeed, long total) {
        Stats stats;
        long done = 0;
        for (unsigned long long seed = firstSeed; done < total; ++seed) {
            g_seed = seed;
            // Length and ending come from a generator of their own, so they use up none of the
            // events' draws. The drawn length is merely cut to what is left: if 700 was drawn and
            // event 41 failed, a replay with 42 events runs min(700, 42) = 42, and these are the
            // same first 42 events.
            Generator lengths(seed ^ 0x9e3779b97f4a7c15ULL);
            const long length = std::min<long>(lengths.between(150, 1200), total - done);
            // Every other sequence ends by closing the window.
            const bool endWithClose = seed % 2 == 1;
            std::string failure;
            {
                Sequence sequence(seed, dir.path, dialogs, guard, log, stats);
                ++stats.sequences;
                failure = sequence.run(length, done);
                // A sequence that used up the last events is not closed through the program, so a
                // replay of a failing event stops right there.
                if (failure.empty() && endWithClose && done < total)
                    failure = sequence.closeWindow(lengths.chance(0.5));
                if (failure.empty())
                    failure = sequence.stderrFailure();
                if (!failure.empty())
                    FAIL() << failure;
            }
            // The sequence is gone by now, so this also catches assertions raised while its
            // windows were taken down.
            ASSERT_FALSE(HasFailure()) << "seed " << seed << " after the sequence ended";
            // A sign of life in long runs.
            if (done / 50000 != (done - length) / 50000) {
                std::printf("%ld events (seed %llu)\n", done, seed);
                std::fflush(stdout);
            }
        }
        std::printf(
            "events %ld in %ld sequences (%ld ended by closing); shapes begun %ld, "
            "grabs %ld, anchor moves %ld, Back %ld, Undo %ld, New %ld, copies %ld, colours %ld, "
            "saves written %ld, failed %ld (files left behind %ld), About %ld, renderings "
            "%ld, picture checks "
            "%ld, events with an empty canvas %ld, largest drawing %d, longest "
            "polyline %zu\n",
            stats.events, stats.sequences, stats.closes, stats.shapesBegun, stats.grabs,
            stats.anchorMoves, stats.backs, stats.forwards, stats.news, stats.copies,
            stats.coloursChosen, stats.savesWritten, stats.savesFailed, stats.leftovers,
            stats.aboutOpened, stats.renders, stats.pictureChecks, stats.emptyClientEvents,
            stats.largestDrawing, stats.longestPoly);
        // A run long enough to matter must have reached every kind of behaviour;
        // the rarer ones only count in long runs.
        if (total >= 3000) {
            EXPECT_GT(stats.closes, 0);
            EXPECT_GT(stats.grabs, 0);
            EXPECT_GT(stats.anchorMoves, 0);
            EXPECT_GT(stats.backs, 0);
            EXPECT_GT(stats.forwards, 0);
            EXPECT_GT(stats.pictureChecks, 0);
        }
        if (total >= 20000) {
            EXPECT_GT(stats.savesWritten, 0);
            EXPECT_GT(stats.savesFailed, 0);
            EXPECT_GT(stats.copies, 0);
            EXPECT_GT(stats.emptyClientEvents, 0);
        }
    }

    // dir receives the saved pictures, and workDir is the program's working directory, which must
    // stay empty.
    ScratchDir dir, workDir;
    wxString previousWorkDir;
    ModalAnswers dialogs;
    StrayMotionGuard guard;
    LogCapture log;
};

TEST_F(RandomSequence, WindowFollowsTheModelThroughRandomUserActions) {
    const unsigned long long seed = static_cast<unsigned long long>(envLong("OMBREL_SEED", 1));
    // The default is just long enough for the first group of coverage checks in runSequences to
    // apply.
    const long total = envLong("OMBREL_EVENTS", 3000);
    runSequences(seed, total);
}

} // namespace
