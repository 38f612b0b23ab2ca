// File > Open, and files dropped on the window, through the real main window:
// a drawing saved as PNG or SVG comes back exactly (the same shapes in the
// same order, the canvas equal to the saved PNG as ImageMagick decodes it),
// replaces the drawing the way New does and leaves the tool, the edit mode and
// the settings for new shapes alone; the window grows for a larger canvas;
// a file that gives no drawing logs one message naming it and changes
// nothing at all.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <typeinfo>
#include <unistd.h>
#include <vector>
#include <wx/colordlg.h>
#include <wx/display.h>
#include <wx/dnd.h>
#include <wx/file.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/spinctrl.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/toolbar.h>

#include "frame/DrawingArea.h"
#include "frame/Open.h"
#include "shapes/ShapeFactory.h"
#include "tests/support/BmpReader.h"
#include "tests/support/ExpectedPixels.h"
#include "tests/support/FrameDriver.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/Processes.h"
#include "tests/support/RandomDrawings.h"
#include "tests/support/Scratch.h"
#include "tests/support/Screen.h"
#include "tests/support/ShapeRecipes.h"

namespace {

using Kind = ShapeKind;

const wxSize canvasSize(640, 480);
// How long a window may take to settle at a new size, also when the machine
// is busy and the program runs under the sanitizers.
constexpr int kSettle = 30000;

// ---------------------------------------------------------------------------
// Drawings made as the user would have drawn them.

// Every kind with every pen style, the fill styles in turn and widths 1 to 20.
std::vector<ShapeRecipe> everyStyle() {
    std::vector<ShapeRecipe> shapes;
    int n = 0;
    for (Kind kind : kinds)
        for (StyleChoice pen : penStyles) {
            const wxPoint at(10 + (n % 10) * 62, 10 + (n / 10) * 75);
            ShapeRecipe s{kind, at, at + wxPoint(50, 40)};
            if (kind == Kind::Polyline)
                s.more = {at + wxPoint(20, 10), at + wxPoint(5, 30), at + wxPoint(45, 35)};
            s.pen = pen;
            s.fill = fillStyles[n % 6];
            s.width = 1 + n % 20;
            s.radius = n % 30;
            s.outline = wxColour((n * 40) % 256, 30, 200 - (n * 3) % 200);
            s.inside = wxColour(255 - n, (n * 17) % 256, n * 2);
            shapes.push_back(s);
            ++n;
        }
    return shapes;
}

std::vector<ShapeRecipe> oneOfEachKind() {
    std::vector<ShapeRecipe> shapes;
    int n = 0;
    for (Kind kind : kinds) {
        const wxPoint at(20 + n * 100, 60 + n * 30);
        ShapeRecipe s{kind, at, at + wxPoint(80, 70)};
        s.width = 1 + n;
        s.radius = 12;
        if (kind == Kind::Polyline)
            s.more = {at + wxPoint(10, 90), at + wxPoint(-30, 20)};
        shapes.push_back(s);
        ++n;
    }
    return shapes;
}

// A freehand stroke of a thousand points, zigzagging over the canvas.
std::vector<ShapeRecipe> longStroke() {
    ShapeRecipe s{Kind::Polyline, {5, 5}, {10, 400}, 2};
    s.outline = wxColour(0, 90, 200);
    for (int i = 0; i < 1000; ++i)
        s.more.push_back({5 + (i * 7) % 630, 5 + (i % 2) * 460 + (i / 300)});
    return {s};
}

// Shapes that reach past every edge of the canvas, and one entirely outside.
std::vector<ShapeRecipe> pastTheEdges() {
    return {{Kind::Rectangle, {-50, -40}, {700, 30}, 5},
            {Kind::Ellipse, {600, 400}, {900, 700}, 3, StyleDash, StyleCrossHatch},
            {Kind::Circle, {-20, 460}, {40, 500}, 9},
            {Kind::Line, {-1000, -1000}, {-900, -950}, 4},
            {Kind::RoundRectangle,
             {300, -60},
             {420, 520},
             2,
             StyleSolid,
             StyleTransparent,
             *wxRED,
             *wxBLUE,
             40}};
}

// ---------------------------------------------------------------------------
// What the store holds, shape by shape.

struct ShapeRecord {
    std::string kind;
    int width, r, style, bgstyle;
    wxColour fgcol, bgcol;
    int startX, startY, nextX, nextY;
    std::vector<std::pair<int, int>> points; // a polyline's list

    bool operator==(const ShapeRecord& o) const {
        return kind == o.kind && width == o.width && r == o.r && style == o.style &&
               bgstyle == o.bgstyle && fgcol == o.fgcol && bgcol == o.bgcol && startX == o.startX &&
               startY == o.startY && nextX == o.nextX && nextY == o.nextY && points == o.points;
    }
};

void PrintTo(const ShapeRecord& s, std::ostream* os) {
    *os << s.kind << " (" << s.startX << "," << s.startY << ")-(" << s.nextX << "," << s.nextY
        << ") width " << s.width << " r " << s.r << " style " << s.style << "/" << s.bgstyle
        << " pen " << s.fgcol.GetAsString(wxC2S_HTML_SYNTAX) << " fill "
        << s.bgcol.GetAsString(wxC2S_HTML_SYNTAX) << " points " << s.points.size();
}

ShapeRecord recordOf(const Object& shape) {
    ShapeRecord s{typeid(shape).name(), shape.width,       shape.r,           shape.style,
                  shape.bgstyle,        shape.fgcol,       shape.bgcol,       shape.startPoint.x,
                  shape.startPoint.y,   shape.nextPoint.x, shape.nextPoint.y, {}};
    if (const auto* line = dynamic_cast<const Poly*>(&shape))
        for (int i = 0; i < line->count(); ++i)
            s.points.emplace_back(line->at(i).x, line->at(i).y);
    return s;
}

std::vector<ShapeRecord> storeOf(FrameDriver& ui) {
    std::vector<ShapeRecord> shapes;
    for (int i = 0; i <= ui->itemsCount; ++i)
        shapes.push_back(recordOf(*ui->arrObj[i]));
    return shapes;
}

// ---------------------------------------------------------------------------
// Files.

// A picture decoded by ImageMagick into 8-bit red, green and blue, at the
// size ImageMagick finds in it.
wxImage decodePicture(const wxString& file) {
    const RunResult size =
        runProgram({"identify", "-format", "%w %h", file.utf8_string()}, {}, 120000);
    int width = 0, height = 0;
    if (size.status != 0 || std::sscanf(size.output.c_str(), "%d %d", &width, &height) != 2) {
        ADD_FAILURE() << "ImageMagick cannot read " << file << ": " << size.output;
        return wxImage();
    }
    const wxString raw = file + ".rgb";
    const RunResult result = runProgram(
        {"convert", file.utf8_string(), "-depth", "8", "rgb:" + raw.utf8_string()}, {}, 120000);
    EXPECT_EQ(result.status, 0) << result.output;
    const std::vector<unsigned char> rgb = readFileBytes(raw);
    wxRemoveFile(raw);
    if (rgb.size() != static_cast<size_t>(width) * height * 3) {
        ADD_FAILURE() << "ImageMagick gave " << rgb.size() << " bytes for " << file;
        return wxImage();
    }
    wxImage image(width, height, false);
    std::copy(rgb.begin(), rgb.end(), image.GetData());
    return image;
}

void writeFile(const wxString& path, const std::string& bytes) {
    wxFile file(path, wxFile::write);
    ASSERT_TRUE(file.IsOpened());
    if (!bytes.empty()) {
        ASSERT_TRUE(file.Write(bytes.data(), bytes.size()));
    }
}

std::string readFile(const wxString& path) {
    const std::vector<unsigned char> bytes = readFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The drawing the window holds, saved as name.png and name.svg in the folder,
// at the canvas's size.
void saveBoth(FrameDriver& ui, const ScratchDir& dir, const wxString& name) {
    LogCapture log;
    ASSERT_TRUE(ui->savePicture(ui->GetClientSize(), dir.file(name + ".png"))) << log.text();
    ASSERT_TRUE(ui->savePicture(ui->GetClientSize(), dir.file(name + ".svg"))) << log.text();
}

// Opens the file as the menu does once the dialog has given the path, and
// checks that nothing was reported.
void openWithoutComplaint(FrameDriver& ui, const wxString& path) {
    LogCapture log;
    EXPECT_TRUE(ui->openDrawing(path)) << log.text();
    EXPECT_EQ(log.reports.size(), 0u) << log.text();
    FrameDriver::pump();
}

// Everything an open replaces, for the drawing it opened from `path`.
testing::AssertionResult showsTheOpenedDrawing(FrameDriver& ui, const wxString& path,
                                               const std::vector<ShapeRecord>& shapes,
                                               const wxImage& picture) {
    if (storeOf(ui) != shapes)
        return testing::AssertionFailure()
               << "the store holds " << testing::PrintToString(storeOf(ui)) << "\ninstead of "
               << testing::PrintToString(shapes);
    if (!samePixels(ui.shown(), picture))
        return testing::AssertionFailure() << "the canvas differs from the saved picture";
    if (ui->SB->GetStatusText(0) != "Opened: " + path)
        return testing::AssertionFailure() << "the status bar reads " << ui->SB->GetStatusText(0);
    if (ui->backCount != 0 || ui->WxToolBar1->GetToolEnabled(ID_TOOL_UNDO_1038))
        return testing::AssertionFailure() << "the step-back stack is not empty";
    if (ui->WxToolBar1->GetToolEnabled(ID_TOOL_BACK_1036) != !shapes.empty())
        return testing::AssertionFailure() << "Back is not enabled for the opened shapes";
    if (ui->nowDraw || OmbrelFrm::selObj != -1 || OmbrelFrm::lastSelObj != -1)
        return testing::AssertionFailure() << "a shape is still being drawn or selected";
    return testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------
// Round trips.

struct Drawn {
    const char* name;
    std::vector<ShapeRecipe> (*shapes)();
};

void PrintTo(const Drawn& d, std::ostream* os) {
    *os << d.name;
}

const Drawn drawings[] = {
    {"empty", [] { return std::vector<ShapeRecipe>{}; }},
    {"one_of_each_kind", oneOfEachKind},
    {"every_style", everyStyle},
    {"long_stroke", longStroke},
    {"past_the_edges", pastTheEdges},
};

// Saves the drawing in both formats, puts another one on the canvas, and
// opens each file in turn: each gives the drawing back.
void roundTrip(const std::vector<ShapeRecipe>& shapes) {
    FrameDriver ui(canvasSize);
    ASSERT_EQ(ui->GetClientSize(), canvasSize);
    ScratchDir dir;
    ASSERT_FALSE(dir.path.empty());
    draw(ui, shapes);
    const std::vector<ShapeRecord> saved = storeOf(ui);
    ASSERT_NO_FATAL_FAILURE(saveBoth(ui, dir, "drawing"));
    const wxImage picture = decodePicture(dir.file("drawing.png"));
    ASSERT_TRUE(picture.IsOk());
    ASSERT_EQ(picture.GetSize(), canvasSize);
    // The canvas showed what was saved.
    ASSERT_TRUE(samePixels(ui.shown(), picture));

    for (const char* extension : {".png", ".svg"}) {
        SCOPED_TRACE(extension);
        ui.command(ID_MNU_NEW_1006);
        draw(ui, {{Kind::Rectangle, {100, 100}, {300, 200}, 4}});
        const wxString path = dir.file(wxString("drawing") + extension);
        openWithoutComplaint(ui, path);
        EXPECT_TRUE(showsTheOpenedDrawing(ui, path, saved, picture));
        EXPECT_EQ(ui->GetClientSize(), canvasSize);
    }
}

class SavedThenOpened : public testing::TestWithParam<Drawn> {};

TEST_P(SavedThenOpened, GivesTheSameShapesAndPixels) {
    roundTrip(GetParam().shapes());
}

INSTANTIATE_TEST_SUITE_P(Table, SavedThenOpened, testing::ValuesIn(drawings),
                         [](const testing::TestParamInfo<Drawn>& info) {
                             return std::string(info.param.name);
                         });

TEST(SavedThenOpened, RandomDrawingsGiveTheSameShapesAndPixels) {
    forEachRandomDrawing(canvasSize, roundTrip);
}

// ---------------------------------------------------------------------------
// What an open replaces, and what it leaves alone.

// The settings for new shapes, the tool and the edit mode.
struct Settings {
    int tool, select, width, radius;
    bool toggled;
    wxColour fill, outline, fillSwatch, outlineSwatch;

    bool operator==(const Settings& o) const {
        return tool == o.tool && select == o.select && width == o.width && radius == o.radius &&
               toggled == o.toggled && fill == o.fill && outline == o.outline &&
               fillSwatch == o.fillSwatch && outlineSwatch == o.outlineSwatch;
    }
};

Settings settingsOf(FrameDriver& ui) {
    return {ui->tool,
            OmbrelFrm::select,
            ui->penWidth->GetValue(),
            ui->RoundSpin->GetValue(),
            ui->WxToggleButton1->GetValue(),
            ui->dgFgcol->GetColourData().GetColour(),
            ui->dgBgcol->GetColourData().GetColour(),
            ui->BGCOL->GetBackgroundColour(),
            ui->FGCOL->GetBackgroundColour()};
}

// Settings of its own: a width, a radius, both colours and the rectangle tool.
void setUp(FrameDriver& ui, ModalAnswers& answers) {
    ui.setSpin(ID_PENWIDTH_1050, 7);
    ui.setSpin(ID_ROUNDSPIN_1061, 21);
    answers.pickColour(wxColour(10, 120, 230));
    ui.command(ID_TOOL_BACKGROUND_1053);
    answers.pickColour(wxColour(200, 40, 90));
    ui.command(ID_TOOL_FOREGROUND_1058);
    ui.command(ID_TOOL_RECTANGLE_1043);
}

// A drawing saved at the canvas's size: its shapes and its picture.
struct SavedDrawing {
    wxString png, svg;
    std::vector<ShapeRecord> shapes;
    wxImage picture;
};

SavedDrawing saveADrawing(FrameDriver& ui, const ScratchDir& dir,
                          const std::vector<ShapeRecipe>& shapes) {
    SavedDrawing saved;
    ui.command(ID_MNU_NEW_1006);
    draw(ui, shapes);
    saved.shapes = storeOf(ui);
    saveBoth(ui, dir, "saved");
    saved.png = dir.file("saved.png");
    saved.svg = dir.file("saved.svg");
    saved.picture = decodePicture(saved.png);
    ui.command(ID_MNU_NEW_1006);
    return saved;
}

TEST(Open, EndsAShapeInProgressEmptiesTheStackAndKeepsToolAndSettings) {
    FrameDriver ui(canvasSize);
    ModalAnswers answers;
    ScratchDir dir;
    const SavedDrawing saved = saveADrawing(ui, dir, oneOfEachKind());
    ASSERT_TRUE(saved.picture.IsOk());

    setUp(ui, answers);
    for (int i = 0; i < 3; ++i)
        ui.drag({{30 + i * 50, 30}, {30 + i * 50, 30}, {60 + i * 50, 90}});
    ui.command(ID_TOOL_BACK_1036);
    ASSERT_EQ(ui->backCount, 1);
    // A rectangle still being stretched: the button is held.
    ui.move(400, 300, Button::Left);
    ui.move(450, 350, Button::Left);
    ASSERT_TRUE(ui->nowDraw);
    const Settings before = settingsOf(ui);

    openWithoutComplaint(ui, saved.png);
    EXPECT_TRUE(showsTheOpenedDrawing(ui, saved.png, saved.shapes, saved.picture));
    EXPECT_TRUE(settingsOf(ui) == before);

    // The pointer still held down stretches nothing opened: it starts a new
    // rectangle, with the settings for new shapes.
    ui.move(460, 360, Button::Left);
    ui.move(500, 400, Button::Left);
    ui.move(500, 400);
    ASSERT_EQ(ui->itemsCount, static_cast<int>(saved.shapes.size()));
    std::vector<ShapeRecord> now = storeOf(ui);
    const ShapeRecord added = now.back();
    now.pop_back();
    EXPECT_EQ(now, saved.shapes);
    EXPECT_EQ(added.kind, typeid(Rect).name());
    EXPECT_EQ(added.width, 7);
    EXPECT_TRUE(samePixels(ui.shown(), ui.freshRender()));
}

TEST(Open, EndsAnAnchorDragInEditModeAndStaysInEditMode) {
    FrameDriver ui(canvasSize);
    ModalAnswers answers;
    ScratchDir dir;
    const SavedDrawing saved = saveADrawing(ui, dir, oneOfEachKind());
    ASSERT_TRUE(saved.picture.IsOk());

    draw(ui, {{Kind::Rectangle, {100, 100}, {200, 180}, 1}});
    ui.toggleEditMode();
    // Grabbed by its start anchor and dragged a little way.
    ui.move(100, 100, Button::Left);
    ui.move(110, 105, Button::Left);
    ASSERT_EQ(OmbrelFrm::selObj, 0);
    const Settings before = settingsOf(ui);

    openWithoutComplaint(ui, saved.png);
    EXPECT_EQ(OmbrelFrm::selObj, -1);
    EXPECT_EQ(storeOf(ui), saved.shapes);
    EXPECT_TRUE(settingsOf(ui) == before);
    EXPECT_EQ(OmbrelFrm::select, 1);
    // In edit mode the canvas shows the anchors over the saved picture.
    EXPECT_TRUE(samePixels(ui.shown(), ui.freshRender()));
    EXPECT_FALSE(samePixels(ui.shown(), saved.picture));
    ui.toggleEditMode();
    EXPECT_TRUE(samePixels(ui.shown(), saved.picture));
}

// ---------------------------------------------------------------------------
// The dialog.

// The GTK chooser takes on a path only while events are processed, which on
// a busy machine takes longer than the dialog answers allow: the dialog gets
// the path it will be answered with beforehand.
void choosePathEarly(wxFileDialog* dialog, const wxString& path) {
    dialog->SetPath(path);
    waitUntil([&] { return dialog->GetPath() == path; }, 10000);
}

TEST(OpenDialog, IsMadeOnceWithItsTitleAndFiltersAndOpensWhereTheLastOpenHappened) {
    FrameDriver ui(canvasSize);
    ModalAnswers answers;
    ScratchDir dir;
    const SavedDrawing saved = saveADrawing(ui, dir, oneOfEachKind());
    ASSERT_TRUE(saved.picture.IsOk());
    std::vector<wxFileDialog*> shown;
    answers.onFileDialog = [&](wxFileDialog* dialog) { shown.push_back(dialog); };

    // Cancelled: nothing changes, not even the status bar.
    draw(ui, {{Kind::Circle, {100, 100}, {150, 150}, 3}});
    ui->SB->SetStatusText("before", 0);
    const std::vector<ShapeRecord> drawn = storeOf(ui);
    EXPECT_TRUE(ui->ProcessCommand(ID_MNU_OPEN_1086));
    EXPECT_EQ(storeOf(ui), drawn);
    EXPECT_EQ(ui->SB->GetStatusText(0), "before");

    answers.chooseFile(dir.path, "saved.svg");
    choosePathEarly(ui->opDialog, saved.svg);
    EXPECT_TRUE(ui->ProcessCommand(ID_MNU_OPEN_1086));
    FrameDriver::pump();
    EXPECT_TRUE(showsTheOpenedDrawing(ui, saved.svg, saved.shapes, saved.picture));

    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], ui->opDialog);
    EXPECT_EQ(shown[1], ui->opDialog);
    wxFileDialog* dialog = ui->opDialog;
    EXPECT_EQ(dialog->GetMessage(), "Open a drawing");
    EXPECT_EQ(dialog->GetWildcard(), "Ombrel drawings (*.png, *.svg)|*.png;*.svg|"
                                     "PNG picture (*.png)|*.png|SVG drawing (*.svg)|*.svg|"
                                     "All files (*)|*");
    EXPECT_TRUE(dialog->HasFlag(wxFD_OPEN));
    EXPECT_TRUE(dialog->HasFlag(wxFD_FILE_MUST_EXIST));
    EXPECT_FALSE(dialog->HasFlag(wxFD_SAVE));
    EXPECT_EQ(dialog->GetFilterIndex(), 0);
    // Kept: the next open starts in the folder of this one.
    EXPECT_EQ(dialog->GetDirectory(), dir.path);
}

// ---------------------------------------------------------------------------
// Growing the window.

struct Growth {
    wxSize client, canvas, room, grown;
};

TEST(GrownClientSize, ShowsTheCanvasWithinTheRoomAndNeverShrinks) {
    const Growth table[] = {
        {{800, 500}, {1000, 700}, {1280, 900}, {1000, 700}},     // grows to the canvas
        {{800, 500}, {300, 200}, {1280, 900}, {800, 500}},       // never shrinks
        {{800, 500}, {1000, 300}, {1280, 900}, {1000, 500}},     // only as wide
        {{800, 500}, {500, 800}, {1280, 900}, {800, 800}},       // only as high
        {{800, 500}, {5000, 4000}, {1280, 900}, {1280, 900}},    // as far as the room goes
        {{800, 500}, {800, 500}, {1280, 900}, {800, 500}},       // the same size
        {{1500, 1200}, {2000, 2000}, {1280, 900}, {1500, 1200}}, // already past the room
        {{800, 500}, {0, 0}, {1280, 900}, {800, 500}},
    };
    for (const Growth& g : table)
        EXPECT_EQ(grownClientSize(g.client, g.canvas, g.room), g.grown)
            << g.client.x << "x" << g.client.y << " for " << g.canvas.x << "x" << g.canvas.y;
}

// Saves the drawing at a canvas of `size` (whatever the window's size).
wxString saveAtSize(FrameDriver& ui, const ScratchDir& dir, wxSize size, const wxString& name) {
    const wxString path = dir.file(name);
    LogCapture log;
    EXPECT_TRUE(ui->savePicture(size, path)) << log.text();
    return path;
}

TEST(Open, TheWindowGrowsForALargerCanvasWithinTheWorkAreaAndNeverShrinks) {
    FrameDriver ui(wxSize(500, 400));
    ScratchDir dir;
    draw(ui, {{Kind::Rectangle, {20, 20}, {680, 520}, 3, StyleSolid, StyleTransparent},
              {Kind::Line, {0, 0}, {2400, 1800}, 2}});
    const std::vector<ShapeRecord> shapes = storeOf(ui);
    const wxString larger = saveAtSize(ui, dir, {700, 550}, "larger.png");
    const wxString wider = saveAtSize(ui, dir, {760, 300}, "wider.png");
    const wxString smaller = saveAtSize(ui, dir, {300, 200}, "smaller.png");
    const wxString huge = saveAtSize(ui, dir, {2400, 1800}, "huge.png");
    ui.command(ID_MNU_NEW_1006);

    openWithoutComplaint(ui, larger);
    ASSERT_TRUE(waitForClientSize(
        ui, [](wxSize s) { return s == wxSize(700, 550); }, kSettle))
        << ui->GetClientSize().x << "x" << ui->GetClientSize().y;
    FrameDriver::pump();
    EXPECT_EQ(storeOf(ui), shapes);
    EXPECT_TRUE(samePixels(ui.shown(), decodePicture(larger)));

    openWithoutComplaint(ui, smaller);
    EXPECT_TRUE(waitForClientSize(
        ui, [](wxSize s) { return s == wxSize(700, 550); }, kSettle));
    openWithoutComplaint(ui, wider);
    EXPECT_TRUE(waitForClientSize(
        ui, [](wxSize s) { return s == wxSize(760, 550); }, kSettle));

    // Larger than the screen: as large as its work area, and inside it.
    const wxRect work = wxDisplay(&ui.frame()).GetClientArea();
    openWithoutComplaint(ui, huge);
    EXPECT_TRUE(waitForClientSize(
        ui,
        [&](wxSize) {
            return ui->GetSize() == work.GetSize() && work.Contains(ui->GetScreenRect());
        },
        kSettle))
        << ui->GetScreenRect().x << "," << ui->GetScreenRect().y << " " << ui->GetSize().x << "x"
        << ui->GetSize().y;
    FrameDriver::pump();
    EXPECT_TRUE(samePixels(ui.shown(), ui.freshRender()));
    EXPECT_EQ(storeOf(ui), shapes);
}

// ---------------------------------------------------------------------------
// Files that give no drawing.

// Everything a refused open must leave as it was.
struct Everything {
    std::vector<Object*> drawing, stack;
    std::vector<ShapeRecord> shapes;
    int selObj, lastSelObj;
    bool nowDraw, backEnabled, undoEnabled;
    Settings settings;
    wxString status;
    wxImage canvas;
    wxSize client;
};

Everything everythingOf(FrameDriver& ui) {
    Everything e;
    for (int i = 0; i <= ui->itemsCount; ++i)
        e.drawing.push_back(ui->arrObj[i]);
    for (int i = 0; i < ui->backCount; ++i)
        e.stack.push_back(ui->arrBack[i]);
    e.shapes = storeOf(ui);
    e.selObj = OmbrelFrm::selObj;
    e.lastSelObj = OmbrelFrm::lastSelObj;
    e.nowDraw = ui->nowDraw;
    e.backEnabled = ui->WxToolBar1->GetToolEnabled(ID_TOOL_BACK_1036);
    e.undoEnabled = ui->WxToolBar1->GetToolEnabled(ID_TOOL_UNDO_1038);
    e.settings = settingsOf(ui);
    e.status = ui->SB->GetStatusText(0);
    e.canvas = ui.shown();
    e.client = ui->GetClientSize();
    return e;
}

void expectUnchanged(const Everything& before, const Everything& after) {
    EXPECT_EQ(after.drawing, before.drawing);
    EXPECT_EQ(after.stack, before.stack);
    EXPECT_EQ(after.shapes, before.shapes);
    EXPECT_EQ(after.selObj, before.selObj);
    EXPECT_EQ(after.lastSelObj, before.lastSelObj);
    EXPECT_EQ(after.nowDraw, before.nowDraw);
    EXPECT_EQ(after.backEnabled, before.backEnabled);
    EXPECT_EQ(after.undoEnabled, before.undoEnabled);
    EXPECT_TRUE(after.settings == before.settings);
    EXPECT_EQ(after.status, before.status);
    EXPECT_TRUE(samePixels(after.canvas, before.canvas)) << "the canvas changed";
    EXPECT_EQ(after.client, before.client);
}

// A window with a drawing, a shape selected, a shape on the step-back stack,
// edit mode on, settings of its own and a status text.
void busyWindow(FrameDriver& ui, ModalAnswers& answers) {
    setUp(ui, answers);
    for (int i = 0; i < 4; ++i)
        ui.drag({{30 + i * 60, 40}, {30 + i * 60, 40}, {80 + i * 60, 120}});
    ui.command(ID_TOOL_BACK_1036);
    ui.toggleEditMode();
    ui->SB->SetStatusText("before", 0);
    ASSERT_EQ(ui->itemsCount, 2);
    ASSERT_EQ(ui->backCount, 1);
    ASSERT_EQ(OmbrelFrm::lastSelObj, 3);
}

// Opening path is refused with one message naming it, and nothing changes.
void expectRefused(FrameDriver& ui, const wxString& path,
                   const std::function<bool(const wxString&)>& open) {
    const Everything before = everythingOf(ui);
    LogCapture log;
    EXPECT_FALSE(open(path));
    FrameDriver::pump();
    ASSERT_EQ(log.reports.size(), 1u) << log.text();
    EXPECT_EQ(log.errorCount(), 1);
    const wxString message = log.reports[0].message;
    const wxString named = "Could not open \"" + path + "\": ";
    EXPECT_TRUE(message.StartsWith(named)) << message;
    EXPECT_GT(message.length(), named.length() + 3) << "no reason given: " << message;
    expectUnchanged(before, everythingOf(ui));
}

struct RefusedCase {
    const char* name;
    // Makes the file (or not) in the folder and returns its path.
    std::function<wxString(FrameDriver&, const ScratchDir&)> make;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

const RefusedCase refusedCases[] = {
    {"missing", [](FrameDriver&, const ScratchDir& dir) { return dir.file("missing.png"); }},
    {"folder",
     [](FrameDriver&, const ScratchDir& dir) {
         const wxString folder = dir.file("folder.png");
         wxMkdir(folder);
         return folder;
     }},
    {"empty",
     [](FrameDriver&, const ScratchDir& dir) {
         writeFile(dir.file("empty.png"), "");
         return dir.file("empty.png");
     }},
    {"text_named_png",
     [](FrameDriver&, const ScratchDir& dir) {
         writeFile(dir.file("notes.png"), "These are my notes, not a picture.\n");
         return dir.file("notes.png");
     }},
    {"bmp",
     [](FrameDriver& ui, const ScratchDir& dir) {
         LogCapture log;
         ui->savePicture(ui->GetClientSize(), dir.file("pixels.bmp"));
         return dir.file("pixels.bmp");
     }},
    {"bmp_named_png",
     [](FrameDriver& ui, const ScratchDir& dir) {
         LogCapture log;
         ui->savePicture(ui->GetClientSize(), dir.file("pixels.bmp"));
         wxRenameFile(dir.file("pixels.bmp"), dir.file("pixels.png"));
         return dir.file("pixels.png");
     }},
    {"pdf",
     [](FrameDriver& ui, const ScratchDir& dir) {
         LogCapture log;
         ui->savePicture(ui->GetClientSize(), dir.file("picture.pdf"));
         return dir.file("picture.pdf");
     }},
    {"png_of_pixels_only",
     [](FrameDriver& ui, const ScratchDir& dir) {
         // A PNG written by another program's code: the toolkit's own writer.
         if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
             wxImage::AddHandler(new wxPNGHandler);
         wxImage image(ui.shown());
         image.SaveFile(dir.file("photo.png"), wxBITMAP_TYPE_PNG);
         return dir.file("photo.png");
     }},
    {"damaged_png",
     [](FrameDriver& ui, const ScratchDir& dir) {
         LogCapture log;
         const wxString path = dir.file("damaged.png");
         ui->savePicture(ui->GetClientSize(), path);
         std::string bytes = readFile(path);
         // Every byte past the signature and the header chunk flipped.
         for (size_t i = 33; i < bytes.size(); ++i)
             bytes[i] = static_cast<char>(~bytes[i]);
         writeFile(path, bytes);
         return path;
     }},
    {"truncated_png",
     [](FrameDriver& ui, const ScratchDir& dir) {
         LogCapture log;
         const wxString path = dir.file("cut.png");
         ui->savePicture(ui->GetClientSize(), path);
         const std::string bytes = readFile(path);
         writeFile(path, bytes.substr(0, bytes.size() / 2));
         return path;
     }},
    {"svg_from_elsewhere",
     [](FrameDriver&, const ScratchDir& dir) {
         writeFile(dir.file("other.svg"),
                   "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
                   "width=\"200\" height=\"100\"><rect x=\"10\" y=\"10\" width=\"50\" "
                   "height=\"40\" fill=\"red\"/></svg>\n");
         return dir.file("other.svg");
     }},
    {"svg_with_an_entity",
     [](FrameDriver&, const ScratchDir& dir) {
         writeFile(dir.file("entity.svg"),
                   "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [<!ENTITY x SYSTEM "
                   "\"file:///etc/passwd\">]>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
                   "width=\"20\" height=\"10\"><desc>&x;</desc></svg>\n");
         return dir.file("entity.svg");
     }},
};

class RefusedFile : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedFile, LogsOneMessageNamingItAndChangesNothing) {
    FrameDriver ui(canvasSize);
    ModalAnswers answers;
    ScratchDir dir;
    ASSERT_FALSE(dir.path.empty());
    ASSERT_NO_FATAL_FAILURE(busyWindow(ui, answers));
    const wxString path = GetParam().make(ui, dir);
    FrameDriver::pump();

    SCOPED_TRACE("opened directly");
    expectRefused(ui, path, [&](const wxString& p) { return ui->openDrawing(p); });
    SCOPED_TRACE("through File > Open");
    expectRefused(ui, path, [&](const wxString& p) {
        const wxFileName chosen(p);
        answers.chooseFile(chosen.GetPath(), chosen.GetFullName());
        // The dialog offers only files that exist: a missing one was there
        // when the user chose it and is gone when the program reads it.
        const bool missing = !wxFileName::Exists(p);
        if (missing)
            writeFile(p, "");
        answers.afterFileChosen = [&] {
            if (missing)
                wxRemoveFile(p);
        };
        choosePathEarly(ui->opDialog, p);
        EXPECT_TRUE(ui->ProcessCommand(ID_MNU_OPEN_1086));
        answers.afterFileChosen = nullptr;
        return false;
    });
    SCOPED_TRACE("dropped");
    expectRefused(ui, path, [&](const wxString& p) {
        auto* drop = dynamic_cast<wxFileDropTarget*>(ui->GetDropTarget());
        EXPECT_NE(drop, nullptr);
        wxArrayString files;
        files.Add(p);
        return drop && drop->OnDropFiles(20, 20, files);
    });
}

INSTANTIATE_TEST_SUITE_P(Table, RefusedFile, testing::ValuesIn(refusedCases),
                         [](const testing::TestParamInfo<RefusedCase>& info) {
                             return std::string(info.param.name);
                         });

// Root may read any file: ./test runs this case again as an ordinary user
// (OMBREL_ORDINARY_USER_RUN=1), where it must not skip.
TEST(OrdinaryUser, AFileTheUserMayNotReadIsRefused) {
    if (::geteuid() == 0) {
        const char* run = std::getenv("OMBREL_ORDINARY_USER_RUN");
        if (run && *run == '1')
            FAIL() << "the ordinary user's run runs as root";
        GTEST_SKIP() << "root may read any file; ./test runs this case as an ordinary user";
    }
    FrameDriver ui(canvasSize);
    ModalAnswers answers;
    ScratchDir dir;
    ASSERT_FALSE(dir.path.empty());
    draw(ui, oneOfEachKind());
    const wxString path = dir.file("secret.png");
    {
        LogCapture log;
        ASSERT_TRUE(ui->savePicture(ui->GetClientSize(), path)) << log.text();
    }
    ASSERT_EQ(::chmod(path.utf8_str(), 0), 0);
    ASSERT_NE(::access(path.utf8_str(), R_OK), 0);
    ui.command(ID_MNU_NEW_1006);
    ASSERT_NO_FATAL_FAILURE(busyWindow(ui, answers));
    expectRefused(ui, path, [&](const wxString& p) { return ui->openDrawing(p); });
}

// ---------------------------------------------------------------------------
// Dropping files.

TEST(Drop, TheFirstFileDroppedOnTheWindowOrTheCanvasOpens) {
    FrameDriver ui(canvasSize);
    ScratchDir dir;
    const SavedDrawing saved = saveADrawing(ui, dir, oneOfEachKind());
    ASSERT_TRUE(saved.picture.IsOk());

    for (wxWindow* target :
         {static_cast<wxWindow*>(&ui.frame()), static_cast<wxWindow*>(ui->paintspace)}) {
        SCOPED_TRACE(target == ui->paintspace ? "canvas" : "window");
        ui.command(ID_MNU_NEW_1006);
        draw(ui, {{Kind::Line, {0, 0}, {600, 400}, 9}});
        auto* drop = dynamic_cast<wxFileDropTarget*>(target->GetDropTarget());
        ASSERT_NE(drop, nullptr);
        wxArrayString files;
        files.Add(saved.png);
        files.Add(dir.file("missing.png")); // never looked at
        LogCapture log;
        EXPECT_TRUE(drop->OnDropFiles(300, 200, files));
        FrameDriver::pump();
        EXPECT_EQ(log.reports.size(), 0u) << log.text();
        EXPECT_TRUE(showsTheOpenedDrawing(ui, saved.png, saved.shapes, saved.picture));

        // Nothing dropped: nothing happens.
        const Everything before = everythingOf(ui);
        EXPECT_FALSE(drop->OnDropFiles(300, 200, wxArrayString()));
        expectUnchanged(before, everythingOf(ui));
        EXPECT_EQ(log.reports.size(), 0u);
    }
}

} // namespace
