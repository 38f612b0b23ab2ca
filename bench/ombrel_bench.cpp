// How rendering and the mouse's interactive steps scale with the size of the
// drawing, on a real main window whose canvas is 1920 x 1080 logical pixels
// (3840 x 2160 device pixels when run with GDK_SCALE=2). Every step is timed
// as the user pays it: until the display server has drawn what it was sent.
//
// Scenes come from a fixed seed: the six kinds of shape, pen widths 1 to 5,
// filled, spread over the canvas; N = 0, 100, 1000, 10000 shapes.
//   full_render  paint(true) as Back, Undo and New pay it: everything kept is
//                dropped and the drawing rendered into a bitmap and shown
//   full_render_one_thread  full_render with the rendering on the window's
//                thread alone, as before the render threads
//   full_render_threads  full_render with the rendering shared out over a
//                pool of 1, 2 or 4 threads (N/threads)
//   raw_cairo    the same scene drawn with cairo alone into an image surface
//                of the canvas's device pixels, antialiasing off: the lower
//                bound
//   draw_step    one motion with a button held that stretches a new
//                rectangle of about 100 x 100 on top of the N shapes
//   edit_grab    grabbing the shape in the middle of the order by its middle
//                anchor: nothing is built for the drag, nothing painted
//   edit_step    one motion dragging that shape, 100 x 100 (anchors shown)
//   edit_hover   one edit-mode motion without a button
//   edit_step_hatched  edit_step with every shape filled with a cross hatch
//   width_step   a pen-width step on the selected 100 x 100 rectangle
//   back, undo   Back and Undo of a 100 x 100 rectangle, the last shape
//   edit_toggle  the edit toggle: every shape's anchors shown or hidden
//   grow_window  the window grown by 200 pixels each way to 1920 x 1080
//   pen_step     one more point of a freehand stroke of N points (N = 2,
//                100, 1000, 10000) on an empty drawing
//   show_picture a ready canvas-sized picture handed to the canvas and shown:
//                the yardstick for the steps, which show only what changed
//   save_png, save_svg, save_pdf  the drawing encoded as the file Save
//                writes (PNG: rendered, then encoded with the drawing inside;
//                PDF: painted as vectors onto cairo's PDF surface), not
//                written to disk; the counter "bytes" is the file's size
//   read_png, read_svg  the drawing read back from those bytes (readDrawing)
//   open_png, open_svg  what opening costs besides the dialog and the disk:
//                read, the old drawing dropped and the read one put into the
//                store, rendered and shown
//   keep_copy    what the window's thread pays when a change ends, to keep
//                the recovery copy: the shapes' plain fields copied and
//                handed to the writing thread (N = 1000, 10000)
//   keep_copy_whole  the whole cost of one copy: those fields copied, turned
//                into the drawing's text and written the safe way (temporary
//                file, fsync, rename, folder fsync), on one thread
//   keep_copy_disk  from a change's end to its copy on disk, the writing
//                thread idle before
//   keep_copy_points, keep_copy_points_disk  keep_copy and keep_copy_disk
//                at a drawing at the reader's limits: four polylines of
//                N = 1,000,000 points in all
// Each benchmark runs 5 repetitions; the table at the end takes the fastest
// repetition of each (the machine may be shared) and gives the ratios from
// this one run, and how many canvas-sized pictures were kept at most.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <gdk/gdk.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/tglbtn.h>

#include "files/DrawingFile.h"
#include "frame/DrawingArea.h"
#include "frame/OmbrelFrm.h"
#include "frame/RecoveryCopy.h"
#include "platform/WorkerPool.h"
#include "shapes/ShapeFactory.h"
#include "tests/support/FrameDriver.h"

namespace {

constexpr int canvasWidth = 1920;
constexpr int canvasHeight = 1080;
constexpr unsigned sceneSeed = 20240611;

FrameDriver* ui = nullptr;
OmbrelFrm* frame = nullptr; // ui's window

struct SceneShape {
    ShapeKind kind;
    Point from;
    Point to;
    std::vector<Point> vertices; // polylines only
    int width;
    int radius; // rounded rectangles only
    wxColour fill;
    wxColour pen;
    bool hatched = false;
};

// The middle anchor of the shape that edit_step drags; no other shape has an
// anchor near it, so the grab takes that shape.
const Point target(960, 540);

bool nearTarget(Point p) {
    return std::abs(p.x - target.x) < 8 && std::abs(p.y - target.y) < 8;
}

std::unique_ptr<Object> makeObject(const SceneShape& s);

// Where the shape's middle anchor lies, as the shape itself places it.
Point middleAnchorOf(const SceneShape& s) {
    return makeObject(s)->middleAnchor();
}

std::vector<SceneShape> makeScene(int count, bool hatched = false) {
    std::mt19937 rng(sceneSeed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<SceneShape> scene;
    while (static_cast<int>(scene.size()) < count) {
        SceneShape s;
        s.kind = static_cast<ShapeKind>(scene.size() % 6);
        s.from = Point(pick(0, canvasWidth - 1), pick(0, canvasHeight - 1));
        s.to = Point(s.from.x + pick(-120, 120), s.from.y + pick(-120, 120));
        s.width = pick(1, 5);
        s.radius = pick(4, 20);
        s.fill = wxColour(pick(0, 255), pick(0, 255), pick(0, 255));
        s.pen = wxColour(pick(0, 255), pick(0, 255), pick(0, 255));
        if (s.kind == ShapeKind::Polyline) {
            const int n = pick(3, 6);
            for (int i = 0; i < n; ++i)
                s.vertices.emplace_back(s.from.x + pick(-80, 80), s.from.y + pick(-80, 80));
            // A polyline's second point stays where its constructor put it.
            s.to = Point();
        }
        s.hatched = hatched;
        if (nearTarget(s.from) || nearTarget(s.to) || nearTarget(middleAnchorOf(s)))
            continue;
        scene.push_back(std::move(s));
    }
    return scene;
}

std::unique_ptr<Object> makeObject(const SceneShape& s) {
    std::unique_ptr<Object> o = makeShape(s.kind, s.from, s.radius);
    for (Point p : s.vertices)
        o->setPoint(p);
    if (s.kind != ShapeKind::Polyline)
        o->setPoint(s.to);
    o->setParams(s.width, s.fill, s.pen);
    if (s.hatched)
        o->setBgFill(StyleCrossHatch);
    return o;
}

// --- The frame -------------------------------------------------------------

// After the canvas showed something, waits until the display server has
// drawn it: what reaches the screen is part of every step's cost. A step that
// showed nothing sent nothing and waits for nothing.
void settle() {
    static long shown = -1;
    if (frame->paintspace->updates() == shown)
        return;
    shown = frame->paintspace->updates();
    gdk_display_sync(gdk_display_get_default());
}

// The steps the benchmarks take, each paid until the display server drew it.
void command(int id) {
    ui->command(id);
    settle();
}

void motion(int x, int y, bool held) {
    ui->move(x, y, held ? Button::Left : Button::None);
    settle();
}

// The edit toggle's command alone: the driver's toggleEditMode also flips the
// button on screen, which is not the cost measured here.
void toggleEditMode() {
    wxCommandEvent toggle(wxEVT_TOGGLEBUTTON, ID_WXTOGGLEBUTTON1_1047);
    toggle.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(toggle);
}

// An empty drawing with the line tool and the anchors hidden, then the
// scene's shapes put straight into the store, in order.
void loadScene(const std::vector<SceneShape>& scene, const SceneShape* middle = nullptr) {
    command(ID_MNU_NEW_1006);   // New
    command(ID_TOOL_LINE_1040); // line tool: leaves edit mode, hides the anchors
    const int half = static_cast<int>(scene.size()) / 2;
    for (int i = 0; i < static_cast<int>(scene.size()); ++i) {
        if (middle && i == half) {
            frame->appendShape(makeObject(*middle).release());
        }
        frame->appendShape(makeObject(scene[i]).release());
    }
    if (middle && scene.empty()) {
        frame->appendShape(makeObject(*middle).release());
    }
    frame->drawingChanged();
    frame->paint(true);
    FrameDriver::pump();
}

// The rectangle dragged in edit mode, its middle anchor on the target.
SceneShape draggedShape() {
    SceneShape s{ShapeKind::Rectangle,
                 Point(target.x - 50, target.y - 50),
                 Point(target.x + 50, target.y + 50),
                 {},
                 3,
                 0,
                 wxColour(30, 140, 220),
                 wxColour(20, 20, 20)};
    return s;
}

const std::vector<SceneShape>& sceneOf(int n, bool hatched = false) {
    static std::map<std::pair<int, bool>, std::vector<SceneShape>> scenes;
    auto found = scenes.find({n, hatched});
    if (found == scenes.end())
        found = scenes.emplace(std::make_pair(n, hatched), makeScene(n, hatched)).first;
    return found->second;
}

// Positions a drag goes through, round and round.
const int stepsX[] = {40, 80, 120, 80, 40, 0, -40, -80, -120, -80, -40, 0};
const int stepsY[] = {10, 30, 50, 70, 50, 30, 10, -10, -30, -50, -30, -10};
constexpr int stepCount = sizeof stepsX / sizeof stepsX[0];

// --- Benchmarks through the frame ------------------------------------------

void full_render(benchmark::State& state) {
    loadScene(sceneOf(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        frame->drawingChanged();
        frame->paint(true);
        settle();
    }
    state.counters["shapes"] = static_cast<double>(OmbrelFrm::itemsCount + 1);
}

// full_render with the window's render threads set to `threads` (0: the
// window's thread alone), then back to one per core.
void fullRenderOn(benchmark::State& state, unsigned threads) {
    frame->renderOnThreads(threads);
    full_render(state);
    state.counters["threads"] = threads;
    frame->renderOnThreads(WorkerPool::cores() > 1 ? WorkerPool::cores() : 0);
}

void full_render_one_thread(benchmark::State& state) {
    fullRenderOn(state, 0);
}

void full_render_threads(benchmark::State& state) {
    fullRenderOn(state, static_cast<unsigned>(state.range(1)));
}

// The most canvas-sized pictures kept while drawing and dragging, and after.
struct PicturesKept {
    int drawing = 0, dragging = 0, atRest = 0;
} kept;

void draw_step(benchmark::State& state) {
    loadScene(sceneOf(static_cast<int>(state.range(0))));
    command(ID_TOOL_RECTANGLE_1043); // rectangle tool
    motion(900, 500, true);          // begins the rectangle
    motion(1000, 600, true);         // first stretch
    int i = 0;
    for (auto _ : state) {
        motion(1000 + stepsX[i] / 8, 600 + stepsY[i] / 4, true);
        i = (i + 1) % stepCount;
    }
    kept.drawing = std::max(kept.drawing, frame->pictureCache().mostPicturesKept());
    motion(1000, 600, false);
    kept.atRest = std::max(kept.atRest, frame->pictureCache().picturesKept());
}

// The scene with the dragged rectangle in the middle of the order, edit mode
// with anchors shown.
void editScene(int n, bool hatched = false) {
    const SceneShape middle = draggedShape();
    loadScene(sceneOf(n, hatched), &middle);
    toggleEditMode();
}

int middleIndex(int n) {
    return n / 2;
}

void edit_grab(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    editScene(n);
    for (auto _ : state) {
        state.PauseTiming();
        motion(target.x, target.y, false); // let go, if held
        state.ResumeTiming();
        motion(target.x, target.y, true);
    }
    if (OmbrelFrm::selObj != middleIndex(n))
        state.SkipWithError("the grab took another shape");
    motion(target.x, target.y, false);
}

void dragInEditMode(benchmark::State& state, bool hatched) {
    const int n = static_cast<int>(state.range(0));
    editScene(n, hatched);
    motion(target.x, target.y, true); // grab
    if (OmbrelFrm::selObj != middleIndex(n)) {
        state.SkipWithError("the grab took another shape");
        return;
    }
    motion(target.x + 5, target.y + 5, true); // first move
    int i = 0;
    for (auto _ : state) {
        motion(target.x + stepsX[i], target.y + stepsY[i], true);
        i = (i + 1) % stepCount;
    }
    kept.dragging = std::max(kept.dragging, frame->pictureCache().mostPicturesKept());
    motion(target.x, target.y, false);
    kept.atRest = std::max(kept.atRest, frame->pictureCache().picturesKept());
}

void edit_step(benchmark::State& state) {
    dragInEditMode(state, false);
}

void edit_step_hatched(benchmark::State& state) {
    dragInEditMode(state, true);
}

// A drag over fresh ground: the rectangle goes right 4 pixels a step, 200
// steps a sweep; between sweeps (untimed) it goes back, is let go and grabbed
// anew, so no step meets ground the same grab has been over.
void edit_sweep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    editScene(n);
    motion(target.x, target.y, true); // grab
    if (OmbrelFrm::selObj != middleIndex(n)) {
        state.SkipWithError("the grab took another shape");
        return;
    }
    int k = 0;
    for (auto _ : state) {
        if (k == 200) {
            state.PauseTiming();
            motion(target.x, target.y, true);
            motion(target.x, target.y, false);
            motion(target.x, target.y, true);
            k = 0;
            state.ResumeTiming();
        }
        ++k;
        motion(target.x + 4 * k, target.y, true);
    }
    motion(target.x + 4 * k, target.y, false);
}

void show_picture(benchmark::State& state) {
    command(ID_MNU_NEW_1006);
    wxBitmap picture;
    picture.CreateWithDIPSize(frame->GetClientSize(), frame->paintspace->GetContentScaleFactor());
    frame->renderDrawing(picture, -1);
    for (auto _ : state) {
        // The picture takes the canvas's place and is shown whole.
        frame->paintspace->picture() = picture;
        frame->paintspace->showArea(wxRect(frame->paintspace->GetClientSize()));
        settle();
    }
}

void edit_hover(benchmark::State& state) {
    editScene(static_cast<int>(state.range(0)));
    int i = 0;
    for (auto _ : state) {
        // Beside the target, where no anchor is.
        motion(target.x + 200 + stepsX[i] / 8, target.y + stepsY[i] / 8, false);
        i = (i + 1) % stepCount;
    }
}

// The scene with the 100 x 100 rectangle as its last shape, selected.
void sceneEndingInRectangle(int n) {
    loadScene(sceneOf(n));
    frame->appendShape(makeObject(draggedShape()).release());
    frame->drawingChanged();
    frame->paint(true);
    OmbrelFrm::lastSelObj = OmbrelFrm::itemsCount;
    FrameDriver::pump();
}

void spin(int id, int value) {
    ui->setSpin(id, value);
    settle();
}

void width_step(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    editScene(n);
    OmbrelFrm::lastSelObj = middleIndex(n);
    int width = 3;
    for (auto _ : state) {
        width = width == 3 ? 4 : 3;
        spin(ID_PENWIDTH_1050, width);
    }
}

void back(benchmark::State& state) {
    sceneEndingInRectangle(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        command(ID_TOOL_BACK_1036);
        state.PauseTiming();
        command(ID_TOOL_UNDO_1038);
        state.ResumeTiming();
    }
}

void undo(benchmark::State& state) {
    sceneEndingInRectangle(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        command(ID_TOOL_BACK_1036);
        state.ResumeTiming();
        command(ID_TOOL_UNDO_1038);
    }
}

void edit_toggle(benchmark::State& state) {
    editScene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        toggleEditMode();
        settle();
    }
}

// The window takes `size`, as soon as the window system has given it.
void resizeTo(wxSize size) {
    frame->SetClientSize(size);
    for (int i = 0; i < 1000 && frame->GetClientSize() != size; ++i)
        FrameDriver::pump();
}

// The window grows by 200 pixels each way to the benchmark's canvas size.
void grow_window(benchmark::State& state) {
    loadScene(sceneOf(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        state.PauseTiming();
        resizeTo(wxSize(canvasWidth - 200, canvasHeight - 200));
        state.ResumeTiming();
        resizeTo(wxSize(canvasWidth, canvasHeight));
        settle();
    }
    if (frame->GetClientSize() != wxSize(canvasWidth, canvasHeight))
        state.SkipWithError("the window did not take its size");
}

// Point k of a long freehand stroke: a zigzag going to and fro across the
// canvas, row under row, crossing itself only where the rows wrap round.
Point strokePoint(int k) {
    const int perRow = 150, rows = 100;
    const int row = (k / perRow) % rows, column = k % perRow;
    const int x = 40 + 12 * (row % 2 ? perRow - 1 - column : column);
    return Point(x, 40 + 10 * row + (column % 2) * 6);
}

// A freehand stroke of `points` points being drawn, on an empty drawing.
void strokeBeingDrawn(int points) {
    command(ID_MNU_NEW_1006);
    command(ID_TOOL_PEN_1045); // freehand tool
    motion(strokePoint(0).x, strokePoint(0).y, true);
    Object* stroke = frame->arrObj[OmbrelFrm::itemsCount];
    for (int k = 1; k < points; ++k)
        stroke->setPoint(strokePoint(k));
    frame->drawingChanged();
    frame->paint(true);
    FrameDriver::pump();
}

void pen_step(benchmark::State& state) {
    const int points = std::max(static_cast<int>(state.range(0)), 2);
    strokeBeingDrawn(points);
    int k = points;
    for (auto _ : state) {
        // Now and then the stroke starts again at its length.
        if (k - points >= 250) {
            state.PauseTiming();
            strokeBeingDrawn(points);
            k = points;
            state.ResumeTiming();
        }
        const Point p = strokePoint(k++);
        motion(p.x, p.y, true);
    }
    motion(strokePoint(k).x, strokePoint(k).y, false);
}

// --- Saving and opening -----------------------------------------------------

// The scene's file in a format, as Save encodes it.
std::vector<unsigned char> savedScene(int n, PictureFormat format) {
    loadScene(sceneOf(n));
    std::vector<unsigned char> bytes;
    if (!frame->pictureBytes(format, frame->GetClientSize(), bytes))
        std::fprintf(stderr, "could not encode the scene\n");
    return bytes;
}

void save(benchmark::State& state, PictureFormat format) {
    loadScene(sceneOf(static_cast<int>(state.range(0))));
    std::vector<unsigned char> bytes;
    for (auto _ : state) {
        frame->pictureBytes(format, frame->GetClientSize(), bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

void save_png(benchmark::State& state) {
    save(state, PictureFormat::Png);
}

void save_svg(benchmark::State& state) {
    save(state, PictureFormat::Svg);
}

void save_pdf(benchmark::State& state) {
    save(state, PictureFormat::Pdf);
}

void read(benchmark::State& state, PictureFormat format) {
    const std::vector<unsigned char> bytes = savedScene(static_cast<int>(state.range(0)), format);
    for (auto _ : state) {
        DrawingRead read = readDrawing(bytes.data(), bytes.size());
        if (!read.ok())
            state.SkipWithError(read.problem().c_str());
        benchmark::DoNotOptimize(read.value().shapes.data());
    }
}

void read_png(benchmark::State& state) {
    read(state, PictureFormat::Png);
}

void read_svg(benchmark::State& state) {
    read(state, PictureFormat::Svg);
}

void open(benchmark::State& state, PictureFormat format) {
    const std::vector<unsigned char> bytes = savedScene(static_cast<int>(state.range(0)), format);
    for (auto _ : state) {
        DrawingRead read = readDrawing(bytes.data(), bytes.size());
        // As opening replaces the drawing: rendered once, at the end.
        for (int i = 0; i <= OmbrelFrm::itemsCount; ++i)
            delete frame->arrObj[i];
        OmbrelFrm::itemsCount = -1;
        for (auto& shape : read.value().shapes)
            frame->appendShape(shape.release());
        frame->drawingChanged();
        frame->paint(true);
        settle();
    }
    state.counters["shapes"] = static_cast<double>(OmbrelFrm::itemsCount + 1);
}

void open_png(benchmark::State& state) {
    open(state, PictureFormat::Png);
}

void open_svg(benchmark::State& state) {
    open(state, PictureFormat::Svg);
}

// --- The lower bound: the same scene with cairo alone -----------------------

void setSource(cairo_t* cr, const wxColour& c) {
    cairo_set_source_rgb(cr, c.Red() / 255.0, c.Green() / 255.0, c.Blue() / 255.0);
}

// Fills the current path with the brush, then strokes it with the pen, as
// the toolkit does: two passes, the pen half a pixel in for odd widths.
template <typename Path> void fillAndStroke(cairo_t* cr, const SceneShape& s, Path path) {
    setSource(cr, s.fill);
    path();
    cairo_fill(cr);
    setSource(cr, s.pen);
    cairo_set_line_width(cr, s.width);
    const double offset = s.width % 2 ? 0.5 : 0.0;
    cairo_translate(cr, offset, offset);
    path();
    cairo_stroke(cr);
    cairo_translate(cr, -offset, -offset);
}

void strokeSegment(cairo_t* cr, const SceneShape& s, Point a, Point b) {
    setSource(cr, s.pen);
    cairo_set_line_width(cr, s.width);
    const double offset = s.width % 2 ? 0.5 : 0.0;
    cairo_move_to(cr, a.x + offset, a.y + offset);
    cairo_line_to(cr, b.x + offset, b.y + offset);
    cairo_stroke(cr);
}

void drawRaw(cairo_t* cr, const SceneShape& s) {
    const double x = std::min(s.from.x, s.to.x), y = std::min(s.from.y, s.to.y);
    const double w = std::abs(s.from.x - s.to.x), h = std::abs(s.from.y - s.to.y);
    switch (s.kind) {
    case ShapeKind::Line:
        strokeSegment(cr, s, s.from, s.to);
        break;
    case ShapeKind::Rectangle:
        fillAndStroke(cr, s, [&] { cairo_rectangle(cr, x, y, w, h); });
        break;
    case ShapeKind::RoundRectangle: {
        const double r = std::min<double>(s.radius, std::min(w, h) / 2);
        fillAndStroke(cr, s, [&] {
            cairo_new_sub_path(cr);
            cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
            cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
            cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
            cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
            cairo_close_path(cr);
        });
        break;
    }
    case ShapeKind::Ellipse:
        fillAndStroke(cr, s, [&] {
            cairo_save(cr);
            cairo_translate(cr, x + w / 2, y + h / 2);
            cairo_scale(cr, std::max(w / 2, 0.5), std::max(h / 2, 0.5));
            cairo_new_sub_path(cr);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_restore(cr);
        });
        break;
    case ShapeKind::Circle: {
        const double r = std::floor(std::hypot(w, h));
        fillAndStroke(cr, s, [&] {
            cairo_new_sub_path(cr);
            cairo_arc(cr, s.from.x, s.from.y, r, 0, 2 * M_PI);
        });
        break;
    }
    case ShapeKind::Polyline: {
        Point last = s.from;
        for (Point p : s.vertices) {
            strokeSegment(cr, s, last, p);
            last = p;
        }
        break;
    }
    }
}

void raw_cairo(benchmark::State& state) {
    const std::vector<SceneShape>& scene = sceneOf(static_cast<int>(state.range(0)));
    // The canvas's device pixels, drawn in its logical ones.
    const int scale = static_cast<int>(frame->paintspace->GetContentScaleFactor());
    for (auto _ : state) {
        cairo_surface_t* surface = cairo_image_surface_create(
            CAIRO_FORMAT_RGB24, canvasWidth * scale, canvasHeight * scale);
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, scale, scale);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        for (const SceneShape& s : scene)
            drawRaw(cr, s);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
}

void keep_copy(benchmark::State& state) {
    loadScene(sceneOf(static_cast<int>(state.range(0))));
    for (auto _ : state)
        frame->keepChange();
    frame->flushRecoveryCopy();
}

void keep_copy_whole(benchmark::State& state) {
    loadScene(sceneOf(static_cast<int>(state.range(0))));
    char folder[] = "/tmp/ombrel-bench-copy-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no scratch folder");
        return;
    }
    std::size_t bytes = 0;
    {
        RecoveryStore store(std::string(folder) + "/recovery");
        DrawingSnapshot snapshot;
        for (auto _ : state) {
            takeSnapshot(frame->arrObj.get(), OmbrelFrm::itemsCount + 1, frame->GetClientSize(),
                         snapshot);
            const std::string text = snapshotText(snapshot);
            int error = 0;
            if (!store.keep(text, error))
                state.SkipWithError(std::strerror(error));
            bytes = text.size();
        }
    }
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    state.counters["bytes"] = static_cast<double>(bytes);
}

// A drawing at the reader's limits: polylines of N points in all (four of
// them), wandering over the canvas.
void loadPoints(int points) {
    command(ID_MNU_NEW_1006);
    command(ID_TOOL_LINE_1040);
    std::mt19937 rng(sceneSeed);
    std::uniform_int_distribution<int> step(-3, 3);
    constexpr int lines = 4;
    for (int line = 0; line < lines; ++line) {
        Point at(canvasWidth * (line + 1) / (lines + 1), canvasHeight / 2);
        std::unique_ptr<Object> o = makeShape(ShapeKind::Polyline, at, 0);
        for (int p = 0; p < points / lines; ++p) {
            at = Point(std::clamp(at.x + step(rng), 0, canvasWidth - 1),
                       std::clamp(at.y + step(rng), 0, canvasHeight - 1));
            o->setPoint(at);
        }
        o->setParams(1, *wxWHITE, wxColour(20, 20, 20));
        frame->appendShape(o.release());
    }
    frame->drawingChanged();
    frame->paint(true);
    FrameDriver::pump();
}

// keep_copy and keep_copy_disk at a drawing of N points.
void keep_copy_points(benchmark::State& state) {
    loadPoints(static_cast<int>(state.range(0)));
    for (auto _ : state)
        frame->keepChange();
    frame->flushRecoveryCopy();
}

void keep_copy_points_disk(benchmark::State& state) {
    loadPoints(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        frame->keepChange();
        frame->flushRecoveryCopy();
    }
}

void keep_copy_disk(benchmark::State& state) {
    loadScene(sceneOf(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        frame->keepChange();
        frame->flushRecoveryCopy();
    }
}

double fastest(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

void measured(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(5)
        ->ComputeStatistics("min", fastest)
        ->ReportAggregatesOnly(true);
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int n : {0, 100, 1000, 10000})
        b->Arg(n);
    measured(b);
}

// pen_step's N is the stroke's length in points, 2 the shortest.
void strokeLengths(benchmark::internal::Benchmark* b) {
    for (int n : {2, 100, 1000, 10000})
        b->Arg(n);
    measured(b);
}

// A full rendering on pools of 1, 2 and 4 threads, at 1,000 and 10,000 shapes.
void poolSizes(benchmark::internal::Benchmark* b) {
    for (int n : {1000, 10000})
        for (int threads : {1, 2, 4})
            b->Args({n, threads});
    measured(b);
}

// Saving and opening: drawings of 1,000 and 10,000 shapes.
void fileSizes(benchmark::internal::Benchmark* b) {
    for (int n : {1000, 10000})
        b->Arg(n);
    measured(b);
}

BENCHMARK(show_picture)->Apply(measured);
BENCHMARK(full_render)->Apply(sizes);
BENCHMARK(full_render_one_thread)->Apply(sizes);
BENCHMARK(full_render_threads)->Apply(poolSizes);
BENCHMARK(raw_cairo)->Apply(sizes);
BENCHMARK(draw_step)->Apply(sizes);
BENCHMARK(edit_grab)->Apply(sizes);
BENCHMARK(edit_step)->Apply(sizes);
BENCHMARK(edit_hover)->Apply(sizes);
BENCHMARK(edit_step_hatched)->Apply(sizes);
BENCHMARK(edit_sweep)->Apply(sizes);
BENCHMARK(width_step)->Apply(sizes);
BENCHMARK(back)->Apply(sizes);
BENCHMARK(undo)->Apply(sizes);
BENCHMARK(edit_toggle)->Apply(sizes);
BENCHMARK(grow_window)->Apply(sizes);
BENCHMARK(pen_step)->Apply(strokeLengths);
BENCHMARK(save_png)->Apply(fileSizes);
BENCHMARK(save_svg)->Apply(fileSizes);
BENCHMARK(save_pdf)->Apply(fileSizes);
BENCHMARK(read_png)->Apply(fileSizes);
BENCHMARK(read_svg)->Apply(fileSizes);
BENCHMARK(open_png)->Apply(fileSizes);
BENCHMARK(open_svg)->Apply(fileSizes);
BENCHMARK(keep_copy)->Apply(fileSizes);
BENCHMARK(keep_copy_whole)->Apply(fileSizes);
BENCHMARK(keep_copy_disk)->Apply(fileSizes);
BENCHMARK(keep_copy_points)->Arg(1000000)->Apply(measured);
BENCHMARK(keep_copy_points_disk)->Arg(1000000)->Apply(measured);

// --- The table of ratios ----------------------------------------------------

// Prints as the console does and keeps each benchmark's fastest repetition.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& reports) override {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports) {
            if (run.error_occurred)
                continue;
            const bool min = run.run_type == Run::RT_Aggregate && run.aggregate_name == "min";
            const bool single = run.run_type == Run::RT_Iteration;
            if (!min && !(single && !times.count(key(run))))
                continue;
            times[key(run)] = run.GetAdjustedRealTime();
        }
    }

    // Milliseconds, or a negative number when the benchmark did not run.
    double ms(const std::string& name, int n, int m) const {
        const auto found = times.find(name + "/" + std::to_string(n) + "/" + std::to_string(m));
        return found == times.end() ? -1 : found->second;
    }
    double ms(const std::string& name, int n = -1) const {
        const auto found = times.find(n < 0 ? name + "/" : name + "/" + std::to_string(n));
        return found == times.end() ? -1 : found->second;
    }

private:
    static std::string key(const Run& run) {
        return run.run_name.function_name + "/" + run.run_name.args;
    }
    std::map<std::string, double> times;
};

std::string ratio(double a, double b) {
    if (a < 0 || b <= 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", a / b);
    return text;
}

void printTable(const RatioReporter& r) {
    const wxSize canvas = frame->GetClientSize();
    const double scale = frame->paintspace->GetContentScaleFactor();
    std::printf("\nCanvas %dx%d logical pixels at display scale %g (%dx%d device pixels).\n"
                "Milliseconds, fastest of 5 repetitions; ratios from this run.\n",
                canvas.x, canvas.y, scale, static_cast<int>(canvas.x * scale),
                static_cast<int>(canvas.y * scale));
    const double show = r.ms("show_picture");
    std::printf("%6s | %11s %9s %8s | %9s %6s %6s | %9s %6s %6s | %10s %6s %6s | %9s | %12s "
                "%6s\n",
                "N", "full_render", "raw_cairo", "full/raw", "draw_step", "/N=0", "/show",
                "edit_step", "/N=0", "/show", "edit_hover", "/N=0", "/show", "edit_grab",
                "step_hatched", "/N=0");
    for (int n : {0, 100, 1000, 10000}) {
        const double full = r.ms("full_render", n), raw = r.ms("raw_cairo", n);
        const double draw = r.ms("draw_step", n), edit = r.ms("edit_step", n);
        const double hover = r.ms("edit_hover", n), hatched = r.ms("edit_step_hatched", n);
        std::printf("%6d | %11.2f %9.2f %8s | %9.3f %6s %6s | %9.3f %6s %6s | %10.4f %6s %6s | "
                    "%9.2f | %12.3f %6s\n",
                    n, full, raw, ratio(full, raw).c_str(), draw,
                    ratio(draw, r.ms("draw_step", 0)).c_str(), ratio(draw, show).c_str(), edit,
                    ratio(edit, r.ms("edit_step", 0)).c_str(), ratio(edit, show).c_str(), hover,
                    ratio(hover, r.ms("edit_hover", 0)).c_str(), ratio(hover, show).c_str(),
                    r.ms("edit_grab", n), hatched,
                    ratio(hatched, r.ms("edit_step_hatched", 0)).c_str());
    }
    std::printf("\nWhat commands cost: milliseconds, and as fractions of show_picture and of "
                "full_render at the same N (pen_step: N is the stroke's points, 2 for 0).\n");
    const char* rows[] = {"edit_grab", "edit_step_hatched", "edit_sweep",  "width_step", "back",
                          "undo",      "edit_toggle",       "grow_window", "pen_step"};
    std::printf("%18s |", "benchmark");
    for (int n : {0, 100, 1000, 10000})
        std::printf(" %8s %6d %6s %6s |", "N =", n, "/show", "/full");
    std::printf("\n");
    for (const char* row : rows) {
        std::printf("%18s |", row);
        for (int n : {0, 100, 1000, 10000}) {
            const bool stroke = std::string(row) == "pen_step";
            const double t = r.ms(row, stroke && n == 0 ? 2 : n);
            std::printf(" %15.3f %6s %6s |", t, ratio(t, show).c_str(),
                        ratio(t, r.ms("full_render", n)).c_str());
        }
        std::printf("\n");
    }
    std::printf("\nFull rendering on threads (full_render: the window's %u; one thread: the "
                "window's thread alone): milliseconds, and as fractions of the one-thread "
                "rendering.\n",
                WorkerPool::cores() > 1 ? WorkerPool::cores() : 0);
    for (int n : {0, 100, 1000, 10000}) {
        const double one = r.ms("full_render_one_thread", n);
        std::printf(" N = %5d | one thread %9.2f | full_render %9.2f %6s |", n, one,
                    r.ms("full_render", n), ratio(r.ms("full_render", n), one).c_str());
        if (n >= 1000)
            for (int threads : {1, 2, 4}) {
                const double t = r.ms("full_render_threads", n, threads);
                std::printf(" %d threads %9.2f %6s |", threads, t, ratio(t, one).c_str());
            }
        std::printf("\n");
    }
    std::printf("\nSaving and opening: milliseconds, and as fractions of full_render at the same "
                "N.\n");
    for (const char* row :
         {"save_png", "save_svg", "save_pdf", "read_png", "read_svg", "open_png", "open_svg"}) {
        std::printf("%18s |", row);
        for (int n : {1000, 10000}) {
            const double t = r.ms(row, n);
            std::printf(" N = %5d %9.3f ms %6s |", n, t, ratio(t, r.ms("full_render", n)).c_str());
        }
        std::printf("\n");
    }
    std::printf("\nThe recovery copy: milliseconds; keep_copy as a fraction of show_picture, "
                "keep_copy_whole and keep_copy_disk of full_render at the same N.\n");
    for (const char* row : {"keep_copy", "keep_copy_whole", "keep_copy_disk"}) {
        std::printf("%18s |", row);
        for (int n : {1000, 10000}) {
            const double t = r.ms(row, n);
            const double base = std::string(row) == "keep_copy" ? show : r.ms("full_render", n);
            std::printf(" N = %5d %9.3f ms %6s |", n, t, ratio(t, base).c_str());
        }
        std::printf("\n");
    }
    for (const char* row : {"keep_copy_points", "keep_copy_points_disk"}) {
        const double t = r.ms(row, 1000000);
        std::printf("%21s | N = 1000000 points %9.3f ms, %s x show_picture\n", row, t,
                    ratio(t, show).c_str());
    }
    std::printf("pen_step at 100, 1000, 10000 points over pen_step at 2: %s %s %s.\n",
                ratio(r.ms("pen_step", 100), r.ms("pen_step", 2)).c_str(),
                ratio(r.ms("pen_step", 1000), r.ms("pen_step", 2)).c_str(),
                ratio(r.ms("pen_step", 10000), r.ms("pen_step", 2)).c_str());
    std::printf("full_render over raw_cairo + show_picture at 1000 and 10000: %s %s.\n",
                ratio(r.ms("full_render", 1000), r.ms("raw_cairo", 1000) + show).c_str(),
                ratio(r.ms("full_render", 10000), r.ms("raw_cairo", 10000) + show).c_str());
    std::printf("Showing a whole ready picture on the canvas (show_picture, the yardstick): "
                "%.3f ms.\n",
                show);
    std::printf("Canvas-sized pictures kept at most, the canvas's own included: %d while "
                "drawing, %d while dragging, %d at rest.\n",
                kept.drawing, kept.dragging, kept.atRest);
    std::printf(
        "Goals at N=10000: edit_hover at most 0.05 x show, draw_step and edit_step at "
        "most 0.25 x show and 2 x N=0; edit_grab at most 0.25 x show; width_step, back "
        "and undo at most 0.05 x full; edit_step_hatched at most 1 x show; pen_step at "
        "most 2 x its cost at 2 points; full_render at most 1.15 x (raw_cairo + "
        "show_picture) at N=1000 and 10000; full_render at most 0.6 x full_render_one_thread "
        "at N=10000 on 2 cores; at most 2 pictures kept, 1 at rest; open_png and "
        "open_svg at most 1.5 x full, save_png and save_svg at most 2 x full, save_pdf at most 1.5 "
        "x full; keep_copy at most 0.25 x show, keep_copy_whole at most 0.5 x full."
        "\n");
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The recovery copies of the benchmark's drawings go to a folder of its own.
    char state[] = "/tmp/ombrel-bench-state-XXXXXX";
    if (mkdtemp(state))
        setenv("XDG_STATE_HOME", state, 1);
    wxApp::SetInstance(new wxApp);
    wxInitializer toolkit(argc, argv);
    if (!toolkit.IsOk()) {
        std::fprintf(stderr, "cannot start the toolkit (no display?)\n");
        return 1;
    }
    abortOnToolkitAssertions();

    FrameDriver driver(wxSize(canvasWidth, canvasHeight));
    ui = &driver;
    frame = &driver.frame();
    const wxSize client = frame->GetClientSize();
    if (client != wxSize(canvasWidth, canvasHeight))
        std::fprintf(stderr, "warning: the canvas is %dx%d, not %dx%d (screen too small?)\n",
                     client.x, client.y, canvasWidth, canvasHeight);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printTable(reporter);

    command(ID_MNU_NEW_1006);
    frame->Destroy();
    FrameDriver::pump();
    wxFileName::Rmdir(state, wxPATH_RMDIR_RECURSIVE);
    return 0;
}
