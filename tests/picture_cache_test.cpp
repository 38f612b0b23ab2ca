// The pictures kept between renderings: whatever the user does, the canvas
// shows exactly what a full rendering of the drawing gives, and dragging or
// hovering does not paint the shapes that do not move.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>
#include <wx/colordlg.h>
#include <wx/testing.h>

#include "frame/DrawingArea.h"
#include "frame/PictureCache.h"
#include "support/FrameDriver.h"

namespace {

// A colour dialog answered with a chosen colour instead of being shown.
class ChooseColour : public wxExpectModalBase<wxColourDialog, ChooseColour> {
public:
    explicit ChooseColour(const wxColour& c) : colour(c) {}

protected:
    int OnInvoked(wxColourDialog* dialog) const override {
        dialog->GetColourData().SetColour(colour);
        return wxID_OK;
    }

private:
    wxColour colour;
};

const int drawingTools[] = {1040, 1043, 1044, 1045, 1042, 1072};
const int styleCommands[] = {1013, 1062, 1063, 1064, 1065, 1066, 1067, 1068,
                             1069, 1070, 1077, 1078, 1079, 1080, 1081, 1082};

// Drives the window at random and, after every event that renders, compares
// the canvas with a full rendering of the drawing; after every event that
// does not render, checks that the canvas kept its picture.
class RandomSession {
public:
    explicit RandomSession(unsigned seed) : seed(seed), rng(seed) {}

    // Empty when every picture matched; else what went wrong, and where.
    std::string run(int actions) {
        for (int a = 0; a < actions && failure.empty(); ++a)
            act();
        return failure;
    }

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool chance(int percent) { return pick(1, 100) <= percent; }

    OmbrelFrm& frame() { return ui.frame(); }
    wxSize client() { return frame().GetClientSize(); }

    // A point on the canvas, now and then a little off it.
    wxPoint anywhere() {
        const wxSize c = client();
        if (chance(5))
            return wxPoint(pick(-60, c.x + 60), pick(-60, c.y + 60));
        return wxPoint(pick(0, std::max(c.x - 1, 0)), pick(0, std::max(c.y - 1, 0)));
    }

    Button button() {
        const int b = pick(0, 9);
        return b == 0 ? Button::Middle : b == 1 ? Button::Right : Button::Left;
    }

    // Runs one event and checks the canvas against what it must show.
    template <typename Event> void check(const std::string& what, bool renders, Event event) {
        if (!failure.empty())
            return;
        const wxImage before = ui.shown();
        event();
        ++events;
        const wxImage shown = ui.shown();
        if (renders) {
            if (!samePixels(shown, ui.freshRender()))
                fail(what, "the canvas differs from a full rendering");
        } else if (before.IsOk() != shown.IsOk() || (before.IsOk() && !samePixels(before, shown))) {
            fail(what, "the canvas changed without a rendering");
        }
    }

    void fail(const std::string& what, const std::string& why) {
        std::ostringstream out;
        out << "seed " << seed << ", event " << events << " (" << what << "): " << why
            << "; drawing of " << OmbrelFrm::itemsCount + 1 << " shapes, anchors "
            << OmbrelFrm::select << ", client " << client().x << "x" << client().y;
        failure = out.str();
    }

    void motion(wxPoint p, Button held) {
        const bool dragging = held != Button::None;
        bool renders;
        if (frame().tool == OmbrelFrm::selector)
            renders = true;
        else if (dragging)
            renders = frame().nowDraw && OmbrelFrm::itemsCount >= 0;
        else
            renders = frame().nowDraw;
        std::ostringstream what;
        what << "motion " << p.x << "," << p.y << (dragging ? " held" : "");
        check(what.str(), renders, [&] { ui.move(p.x, p.y, held); });
    }

    void drawShape() {
        const int tool = drawingTools[pick(0, 5)];
        check("tool " + std::to_string(tool), false, [&] { ui.command(tool); });
        const Button held = button();
        wxPoint p = anywhere();
        const int steps = pick(1, 8);
        for (int i = 0; i < steps; ++i) {
            motion(p, held);
            p = chance(70) ? wxPoint(p.x + pick(-90, 90), p.y + pick(-90, 90)) : anywhere();
        }
        if (chance(85))
            motion(p, Button::None);
    }

    void editShape() {
        if (frame().tool != OmbrelFrm::selector)
            check("edit toggle", true, [&] { ui.toggleEditMode(); });
        const Button held = button();
        wxPoint at = anywhere();
        if (OmbrelFrm::itemsCount >= 0 && chance(90)) {
            const Object* shape = frame().arrObj[pick(0, OmbrelFrm::itemsCount)];
            const int which = pick(0, 2);
            const Point p = which == 0   ? shape->startPoint
                            : which == 1 ? shape->nextPoint
                                         : shape->middleAnchor();
            at = wxPoint(p.x + pick(-2, 2), p.y + pick(-2, 2));
        }
        motion(at, held);
        const int steps = pick(0, 8);
        for (int i = 0; i < steps; ++i) {
            at = chance(80) ? wxPoint(at.x + pick(-60, 60), at.y + pick(-60, 60)) : anywhere();
            motion(at, held);
        }
        if (chance(85))
            motion(at, Button::None);
    }

    void hover() {
        const int steps = pick(1, 4);
        for (int i = 0; i < steps; ++i)
            motion(anywhere(), Button::None);
    }

    void back() {
        const bool allowed = OmbrelFrm::itemsCount >= 0 && OmbrelFrm::backCount < 10;
        check("back", allowed, [&] { ui.command(chance(50) ? 1036 : 1084); });
    }

    void forward() {
        const bool allowed = OmbrelFrm::backCount > 0;
        check("undo", allowed, [&] { ui.command(chance(50) ? 1038 : 1085); });
    }

    void restyle() {
        const int id = styleCommands[pick(0, 15)];
        check("style " + std::to_string(id), frame().selectedShape() != nullptr,
              [&] { ui.command(id); });
    }

    void respin() {
        const bool width = chance(60);
        const int value = width ? pick(1, 5) : pick(0, 100);
        check(width ? "pen width" : "corner radius", frame().selectedShape() != nullptr,
              [&] { ui.setSpin(width ? 1050 : 1061, value); });
    }

    void recolour() {
        const wxColour colour(pick(0, 255), pick(0, 255), pick(0, 255));
        const int id = chance(50) ? 1010 : 1011;
        check("colour " + std::to_string(id), frame().selectedShape() != nullptr,
              [&] { wxTEST_DIALOG(ui.command(id), ChooseColour(colour)); });
    }

    void resize() {
        const wxSize size(pick(200, 900), pick(150, 650));
        check("resize", false, [&] {
            frame().SetClientSize(size);
            FrameDriver::pump();
        });
    }

    void act() {
        const int roll = pick(1, 100);
        if (roll <= 30)
            drawShape();
        else if (roll <= 55)
            editShape();
        else if (roll <= 60)
            hover();
        else if (roll <= 64)
            check("edit toggle", true, [&] { ui.toggleEditMode(); });
        else if (roll <= 70)
            back();
        else if (roll <= 75)
            forward();
        else if (roll <= 86)
            restyle();
        else if (roll <= 91)
            respin();
        else if (roll <= 94)
            recolour();
        else if (roll <= 98)
            resize();
        else
            check("new", true, [&] { ui.command(1006); });
    }

    unsigned seed;
    std::mt19937 rng;
    FrameDriver ui;
    int events = 0;
    std::string failure;
};

class RandomUse : public testing::TestWithParam<unsigned> {};

TEST_P(RandomUse, CanvasAlwaysShowsExactlyTheFullRendering) {
    RandomSession session(GetParam());
    const std::string failure = session.run(160);
    EXPECT_TRUE(failure.empty()) << failure;
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomUse, testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

// A rectangle that counts how often it is painted.
class CountedRect : public Rect {
public:
    CountedRect(Point from, Point to, int* paints) : Rect(from), paints(paints) { setPoint(to); }
    void paint(wxMemoryDC& dc, int select) override {
        ++*paints;
        Rect::paint(dc, select);
    }

private:
    int* paints;
};

// A grid of counted rectangles put straight into the store, then shown.
class CountedDrawing : public testing::Test {
protected:
    void SetUp() override {
        ui->SetClientSize(640, 480);
        FrameDriver::pump();
    }

    void add(int count, int fillStyle) {
        for (int i = 0; i < count; ++i) {
            const int x = 20 + (i % 10) * 60, y = 20 + (i / 10) * 60;
            auto* shape = new CountedRect(Point(x, y), Point(x + 70, y + 70), &paints);
            shape->setParams(1 + i % 5, wxColour(40 * (i % 6), 200, 30 * (i % 8)),
                             wxColour(0, 0, 120 + i));
            shape->setBgFill(fillStyle);
            ++OmbrelFrm::itemsCount;
            ui->addObj(shape);
        }
        ui->paint(true);
    }

    // The reference rendering's own paints are not counted.
    void expectExact(const char* when) {
        const int counted = paints;
        EXPECT_TRUE(samePixels(ui.shown(), ui.freshRender())) << when;
        paints = counted;
    }

    FrameDriver ui;
    int paints = 0;
};

TEST_F(CountedDrawing, StretchingANewShapePaintsNothingBelowIt) {
    add(40, StyleSolid);
    ui.command(1043);
    const int before = paints;
    ui.move(100, 100, Button::Left);
    for (int i = 0; i < 12; ++i) {
        ui.move(150 + 20 * i, 130 + 15 * i, Button::Left);
        expectExact("while stretching");
    }
    ui.move(400, 300, Button::None);
    expectExact("after letting go");
    EXPECT_EQ(paints, before);
}

TEST_F(CountedDrawing, DraggingAMiddleShapePaintsTheOthersOnceAtTheGrab) {
    add(40, StyleSolid);
    ui.toggleEditMode();
    Object* grabbed = ui->arrObj[20];
    const Point middle = grabbed->middleAnchor();
    const int before = paints;
    ui.move(middle.x, middle.y, Button::Left);
    ASSERT_EQ(OmbrelFrm::selObj, 20);
    expectExact("at the grab");
    const int afterGrab = paints;
    // Each rectangle but the grabbed one goes into one layer once; the
    // layers are ready before the first move.
    EXPECT_LE(afterGrab - before, 2 * 40);
    for (int i = 1; i <= 10; ++i) {
        ui.move(middle.x + 13 * i, middle.y - 7 * i, Button::Left);
        expectExact("while dragging");
    }
    EXPECT_EQ(paints - afterGrab, 10) << "only the dragged rectangle is painted per move";
    ui.move(middle.x, middle.y, Button::None);
    expectExact("after letting go");
    EXPECT_EQ(paints - afterGrab, 10);
}

TEST_F(CountedDrawing, HatchedShapesAboveAreRepaintedOnlyWhereTheyBlend) {
    // Hatch patterns have half-covered pixels: there the layer above cannot
    // simply be laid over the moving shape, and the picture must still be exact.
    add(40, StyleCrossHatch);
    ui.toggleEditMode();
    const Point middle = ui->arrObj[5]->middleAnchor();
    ui.move(middle.x, middle.y, Button::Left);
    ASSERT_EQ(OmbrelFrm::selObj, 5);
    const int afterGrab = paints;
    for (int i = 1; i <= 8; ++i) {
        ui.move(middle.x + 25 * i, middle.y + 18 * i, Button::Left);
        expectExact("while dragging under hatched shapes");
    }
    // The moving shape, plus the few hatched ones it overlaps: far fewer
    // than repainting the drawing each time.
    EXPECT_LT(paints - afterGrab, 8 * 40 / 2);
}

TEST_F(CountedDrawing, HoveringInEditModePaintsNothingAndKeepsThePicture) {
    add(30, StyleSolid);
    ui.toggleEditMode();
    const wxImage shownBefore = ui.shown();
    const int before = paints;
    for (int i = 0; i < 10; ++i) {
        // Each motion hands the canvas a picture of its own, as a rendering does.
        const wxObjectRefData* previous = ui->paintspace->picture().GetRefData();
        ui.move(5 + 31 * i, 400 - 17 * i, Button::None);
        EXPECT_NE(ui->paintspace->picture().GetRefData(), previous);
        EXPECT_TRUE(samePixels(ui.shown(), shownBefore));
    }
    // A drag through empty space grabs nothing and changes nothing either.
    ui.move(630, 470, Button::Left);
    ui.move(625, 465, Button::Left);
    ASSERT_EQ(OmbrelFrm::selObj, -1);
    ui.move(625, 465, Button::None);
    EXPECT_EQ(paints, before);
    EXPECT_TRUE(samePixels(ui.shown(), shownBefore));
}

TEST_F(CountedDrawing, ChangesBetweenMotionsAreShownAtTheNextMotion) {
    add(20, StyleSolid);
    ui.toggleEditMode();
    const Point middle = ui->arrObj[10]->middleAnchor();
    ui.move(middle.x, middle.y, Button::Left);
    ui.move(middle.x + 30, middle.y + 30, Button::Left);
    ASSERT_EQ(OmbrelFrm::selObj, 10);
    // Restyling, resizing and taking shapes back in the middle of a drag.
    struct Step {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Step> steps = {
        {"fill style", [&] { ui.command(1080); }},
        {"pen style", [&] { ui.command(1064); }},
        {"pen width", [&] { ui.setSpin(1050, 4); }},
        {"resize",
         [&] {
             ui->SetClientSize(500, 380);
             FrameDriver::pump();
         }},
        {"anchors hidden", [&] { ui.toggleEditMode(); }},
        {"back", [&] { ui.command(1036); }},
        {"undo", [&] { ui.command(1038); }},
    };
    int dx = 30;
    for (const Step& step : steps) {
        step.run();
        dx += 11;
        ui.move(middle.x + dx, middle.y + 20, Button::Left);
        expectExact(step.name);
    }
}

std::unique_ptr<Object> makeShape(int kind, Point from) {
    switch (kind) {
    case 0:
        return std::make_unique<Line>(from);
    case 1:
        return std::make_unique<Rect>(from);
    case 2:
        return std::make_unique<RRect>(from);
    case 3:
        return std::make_unique<Ellip>(from);
    case 4:
        return std::make_unique<Circle>(from);
    default:
        return std::make_unique<Poly>(from);
    }
}

TEST(PaintedBounds, HoldEveryPixelEachKindPaints) {
    // Each kind alone on white, anchors shown, with every pen style, thin to
    // wide pens and small to large corner radii, spanning a large, a tiny, a
    // flat and an empty box: no painted pixel may fall outside its bounds.
    struct Span {
        Point from, to;
    };
    const Span spans[] = {{{330, 210}, {270, 290}},
                          {{300, 250}, {304, 253}},
                          {{200, 250}, {400, 250}},
                          {{300, 250}, {300, 250}}};
    const int canvasW = 600, canvasH = 500;
    for (const Span& span : spans)
        for (int kind = 0; kind < 6; ++kind)
            for (int round : {0, 12, 100})
                for (int width : {1, 30})
                    for (int style = StyleSolid; style <= StyleTransparent; ++style) {
                        if (round != 0 && kind != 2)
                            continue;
                        std::unique_ptr<Object> shape = makeShape(kind, span.from);
                        shape->setRound(round);
                        shape->setParams(width, wxColour(200, 10, 10), wxColour(10, 10, 200));
                        shape->setFill(style);
                        shape->setBgFill(StyleCrossHatch);
                        shape->setPoint(span.to);
                        if (kind == 5)
                            shape->setPoint(Point(span.to.x + 40, span.from.y - 30));
                        wxBitmap picture(canvasW, canvasH);
                        {
                            wxMemoryDC dc(picture);
                            useCrispDrawing(dc);
                            dc.SetBackground(*wxWHITE_BRUSH);
                            dc.Clear();
                            shape->paint(dc, 1);
                        }
                        const wxRect bounds = paintedBounds(*shape);
                        const wxImage image = picture.ConvertToImage();
                        const unsigned char* rgb = image.GetData();
                        int outside = 0, inside = 0;
                        for (int y = 0; y < canvasH; ++y)
                            for (int x = 0; x < canvasW; ++x, rgb += 3)
                                if (rgb[0] != 255 || rgb[1] != 255 || rgb[2] != 255)
                                    ++(bounds.Contains(x, y) ? inside : outside);
                        EXPECT_GT(inside, 0);
                        EXPECT_EQ(outside, 0)
                            << "kind " << kind << " from " << span.from.x << "," << span.from.y
                            << " to " << span.to.x << "," << span.to.y << " round " << round
                            << " width " << width << " style " << style;
                    }
}

} // namespace
