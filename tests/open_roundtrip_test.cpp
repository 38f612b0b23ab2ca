// Saved, then read back: a PNG or SVG saved by the real window holds the
// drawing exactly. The read shapes equal the stored ones field by field,
// they paint what the saved PNG shows (decoded by ImageMagick), and put back
// into the window they save the very same bytes again, in either format.
#include <cstdio>
#include <gtest/gtest.h>
#include <typeinfo>

#include "files/DrawingFile.h"
#include "shapes/ShapeFactory.h"
#include "tests/support/BmpReader.h"
#include "tests/support/Commands.h"
#include "tests/support/FrameDriver.h"
#include "tests/support/Processes.h"
#include "tests/support/RandomDrawings.h"
#include "tests/support/Scratch.h"
#include "tests/support/ShapeRecipes.h"

namespace {

// The size roundTrip opens its window at and saves with. The reader must report it back as the
// canvas, and the decoded PNG must have exactly this many pixels.
const wxSize canvasSize(640, 480);

// Returns count points in steps of 7 across and 13 down, wrapped at 600 and 400 so that a long
// line stays near from: starting at (10, 20), the first is (17, 33), and none passes (609, 419). A
// count of 0 gives an empty list.
std::vector<wxPoint> wave(wxPoint from, int count) {
    std::vector<wxPoint> points;
    for (int i = 1; i <= count; ++i)
        points.push_back(wxPoint(from.x + (i * 7) % 600, from.y + (i * 13) % 400));
    return points;
}

// Places shape n on a grid of ten columns and six rows, each shape 50 by 40: n = 23 is column 3,
// row 2, so it runs from (196, 160) to (246, 200). The last slot ends at (618, 425), inside the
// canvas. From n = 60 on, the slots are used again.
ShapeRecipe at(ShapeKind kind, int n) {
    const wxPoint from(10 + (n % 10) * 62, 10 + (n / 10 % 6) * 75);
    ShapeRecipe s{kind, from, from + wxPoint(50, 40)};
    if (kind == ShapeKind::Polyline)
        s.more = {from + wxPoint(20, 5), from + wxPoint(5, 30)};
    return s;
}

// The name becomes part of the test's name, so in the round-trip table it must be unique and made
// of letters, digits and underscores. In the corpus it is the file name without its extension.
struct Case {
    std::string name;
    std::vector<ShapeRecipe> shapes;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of Case. Without it a failure would show the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Builds recipes only. GoogleTest evaluates the table before any test runs, and roundTrip turns
// the recipes into shapes once it has a window.
std::vector<Case> cases() {
    std::vector<Case> all;
    all.push_back({"empty", {}});
    Case pens{"every_pen_style_on_every_kind", {}};
    for (ShapeKind kind : kinds)
        for (StyleChoice pen : distinctPens) {
            // The number of shapes so far picks the grid slot, so it must be read before the push
            // below.
            ShapeRecipe s = at(kind, static_cast<int>(pens.shapes.size()));
            s.pen = pen;
            // Widths cycle through 1 to 4 as the list grows: the sixth shape, with five before it,
            // gets 1 + 5 % 4 = 2.
            s.width = 1 + static_cast<int>(pens.shapes.size()) % 4;
            pens.shapes.push_back(s);
        }
    all.push_back(pens);
    Case fills{"every_fill_style_on_every_kind", {}};
    for (ShapeKind kind : kinds)
        for (StyleChoice fill : fillStyles) {
            ShapeRecipe s = at(kind, static_cast<int>(fills.shapes.size()));
            s.fill = fill;
            s.inside = wxColour(40, 160, 90);
            fills.shapes.push_back(s);
        }
    all.push_back(fills);
    Case widths{"widths", {}};
    for (ShapeKind kind : kinds)
        for (int width : {1, 2, 3, 50, 99, 100}) {
            ShapeRecipe s = at(kind, static_cast<int>(widths.shapes.size()));
            s.width = width;
            widths.shapes.push_back(s);
        }
    all.push_back(widths);
    Case radii{"radii", {}};
    for (int radius : {0, 1, 50, 100}) {
        ShapeRecipe s = at(ShapeKind::RoundRectangle, static_cast<int>(radii.shapes.size()));
        // Enlarged from the grid's 50 by 40 so that the largest radius, 100, is just half the
        // height of 200.
        s.to = wxPoint(s.from.x + 300, s.from.y + 200);
        s.radius = radius;
        // The enlarged rectangles overlap, and a filled one would paint over the outlines of those
        // before it.
        s.fill = StyleTransparent;
        radii.shapes.push_back(s);
    }
    // The "Round" box changes the selected shape's radius whatever its kind.
    ShapeRecipe roundLine = at(ShapeKind::Line, 30);
    roundLine.radius = 77;
    radii.shapes.push_back(roundLine);
    all.push_back(radii);
    Case colours{"colours", {}};
    // The last colour is partly transparent, and expectSameShape compares alpha too. Each of the
    // six serves as outline with each as inside, giving 36 ellipses in separate grid slots.
    const wxColour some[] = {*wxBLACK,
                             *wxWHITE,
                             wxColour(1, 2, 3),
                             wxColour(254, 127, 128),
                             wxColour(0x12, 0xab, 0xef),
                             wxColour(10, 20, 30, 128)};
    for (const wxColour& outline : some)
        for (const wxColour& inside : some) {
            ShapeRecipe s = at(ShapeKind::Ellipse, static_cast<int>(colours.shapes.size()));
            s.outline = outline;
            s.inside = inside;
            s.width = 3;
            colours.shapes.push_back(s);
        }
    all.push_back(colours);
    for (int count : {1, 2, 1000, 10000}) {
        ShapeRecipe line{ShapeKind::Polyline, wxPoint(30, 40), wxPoint(35, 41)};
        // One less than count is asked of wave, so for a count of 1 the extra points are empty.
        line.more = wave(wxPoint(10, 20), count - 1);
        line.width = 2;
        all.push_back({"polyline_of_" + std::to_string(count) + "_points", {line}});
    }
    ShapeRecipe dot{ShapeKind::Polyline, wxPoint(200, 150), wxPoint()};
    dot.noPoints = true;
    dot.width = 5;
    all.push_back({"polyline_with_no_points", {dot}});
    Case moved{"moved_to_negative_coordinates", {}};
    for (ShapeKind kind : kinds) {
        ShapeRecipe s = at(kind, static_cast<int>(moved.shapes.size()));
        s.moved = true;
        // Each shape goes 7 further left than the one before: -20, -27, -34 and so on, all at y =
        // -15.
        s.movedTo = wxPoint(-20 - 7 * static_cast<int>(moved.shapes.size()), -15);
        s.width = 4;
        moved.shapes.push_back(s);
    }
    // roundTrip compares the number of shapes and then each by index, so this one must come back
    // in its place even if nothing of it falls on the canvas.
    ShapeRecipe unpainted{ShapeKind::Polyline, wxPoint(300, 300), wxPoint()};
    unpainted.noPoints = true;
    unpainted.moved = true;
    unpainted.movedTo = wxPoint(-100, -200);
    moved.shapes.push_back(unpainted);
    all.push_back(moved);
    return all;
}

// A picture file decoded by ImageMagick into 8-bit red, green and blue.
wxImage decodeWithImageMagick(const wxString& file, wxSize size) {
    const wxString raw = file + ".rgb";
    const RunResult result = runProgram(
        {"convert", file.utf8_string(), "-depth", "8", "rgb:" + raw.utf8_string()}, {}, 120000);
    EXPECT_EQ(result.status, 0) << result.output;
    const std::vector<unsigned char> rgb = readFileBytes(raw);
    // The raw file has no header, so its length is the only check on the picture's size: 640 x 480
    // x 3 is 921600 bytes. It also keeps the copy below within the image's buffer.
    if (rgb.size() != static_cast<size_t>(size.x) * size.y * 3) {
        ADD_FAILURE() << file << " decodes to " << rgb.size() << " bytes";
        return wxImage();
    }
    // The false leaves the pixels unset, as the copy overwrites every byte.
    wxImage image(size.x, size.y, false);
    std::copy(rgb.begin(), rgb.end(), image.GetData());
    return image;
}

// The stored fields of two shapes, the transient edit state left out; a
// polyline with no points reads back with the one point it paints to.
void expectSameShape(const Object& read, const Object& stored, size_t index) {
    SCOPED_TRACE("shape " + std::to_string(index));
    // On references to polymorphic objects typeid gives the actual class, so a circle read back as
    // an ellipse fails here even when all its fields agree.
    EXPECT_EQ(typeid(read), typeid(stored));
    EXPECT_EQ(read.startPoint.x, stored.startPoint.x);
    EXPECT_EQ(read.startPoint.y, stored.startPoint.y);
    EXPECT_EQ(read.nextPoint.x, stored.nextPoint.x);
    EXPECT_EQ(read.nextPoint.y, stored.nextPoint.y);
    EXPECT_EQ(read.width, stored.width);
    EXPECT_EQ(read.r, stored.r);
    EXPECT_EQ(read.style, stored.style);
    EXPECT_EQ(read.bgstyle, stored.bgstyle);
    EXPECT_EQ(read.fgcol.GetRGBA(), stored.fgcol.GetRGBA());
    EXPECT_EQ(read.bgcol.GetRGBA(), stored.bgcol.GetRGBA());
    const auto* readLine = dynamic_cast<const Poly*>(&read);
    const auto* storedLine = dynamic_cast<const Poly*>(&stored);
    if (!readLine || !storedLine)
        return;
    // Asserted because the loop indexes both lists up to the read count. With an empty stored list
    // it still runs once, comparing the read point with what at(0) gives for the stored polyline.
    ASSERT_EQ(readLine->count(), std::max(storedLine->count(), 1));
    for (int i = 0; i < readLine->count(); ++i) {
        // A fatal check ends the comparison of this shape at its first wrong point, instead of
        // reporting up to 10000 of them. It leaves only this function, so roundTrip goes on to the
        // next shape.
        ASSERT_EQ(readLine->at(i).x, storedLine->at(i).x) << "point " << i;
        ASSERT_EQ(readLine->at(i).y, storedLine->at(i).y) << "point " << i;
    }
}

std::vector<unsigned char> bytesOf(const wxString& path) {
    return readFileBytes(path);
}

// Replaces the window's drawing with the one read, as opening it does.
void putInto(FrameDriver& ui, Drawing& drawing) {
    // New runs first, so the shapes appended below are the whole drawing.
    ui.command(ID_MNU_NEW_1006);
    for (auto& shape : drawing.shapes)
        ui->appendShape(shape.release());
    // release() handed each shape to the window and left null pointers behind. A drawing can
    // therefore be put into a window only once.
    drawing.shapes.clear();
    ui->drawingChanged();
    ui->paint(true);
}

// Works in a fixed order: save the window's drawing, read both files, compare them with the
// window's shapes, and only then replace those shapes with the read ones and save again.
void roundTrip(const std::vector<ShapeRecipe>& recipes) {
    FrameDriver ui(canvasSize);
    ASSERT_EQ(ui->GetClientSize(), canvasSize);
    for (const ShapeRecipe& s : recipes)
        ui->appendShape(make(s));
    ui->drawingChanged();
    ScratchDir dir;
    const wxString png = dir.file("drawing.png"), svg = dir.file("drawing.svg");
    ASSERT_TRUE(ui->savePicture(canvasSize, png));
    ASSERT_TRUE(ui->savePicture(canvasSize, svg));

    DrawingRead fromPng = readDrawingFile(png);
    DrawingRead fromSvg = readDrawingFile(svg);
    ASSERT_TRUE(fromPng.ok()) << fromPng.problem();
    ASSERT_TRUE(fromSvg.ok()) << fromSvg.problem();
    for (const DrawingRead* read : {&fromPng, &fromSvg}) {
        EXPECT_EQ(read->value().canvas, canvasSize);
        // Fatal, since the loop below indexes the read shapes by the recipes' count.
        ASSERT_EQ(read->value().shapes.size(), recipes.size());
        for (size_t i = 0; i < recipes.size(); ++i)
            expectSameShape(*read->value().shapes[i], *ui->arrObj[i], i);
    }

    // What the read drawing paints is what the PNG shows.
    const wxImage saved = decodeWithImageMagick(png, canvasSize);
    // Comes after the field checks, which need the original shapes still in arrObj.
    putInto(ui, fromPng.value());
    // itemsCount is the index of the last shape, not their number: an empty drawing has -1.
    ASSERT_EQ(OmbrelFrm::itemsCount + 1, static_cast<int>(recipes.size()));
    EXPECT_TRUE(samePixels(ui.freshRender(), saved));
    EXPECT_TRUE(samePixels(ui.shown(), saved));

    // Saved again, the read drawing gives the same bytes in both formats: the
    // SVG of the drawing read from the PNG is the SVG saved directly.
    const wxString png2 = dir.file("again.png"), svg2 = dir.file("again.svg");
    ASSERT_TRUE(ui->savePicture(canvasSize, png2));
    ASSERT_TRUE(ui->savePicture(canvasSize, svg2));
    // Compared as a plain bool, so a failure prints the short message rather than both files byte
    // by byte.
    EXPECT_TRUE(bytesOf(png2) == bytesOf(png)) << "PNG bytes differ";
    EXPECT_TRUE(bytesOf(svg2) == bytesOf(svg)) << "SVG bytes differ";

    // And so does the drawing read from the SVG.
    putInto(ui, fromSvg.value());
    const wxString png3 = dir.file("third.png"), svg3 = dir.file("third.svg");
    ASSERT_TRUE(ui->savePicture(canvasSize, png3));
    ASSERT_TRUE(ui->savePicture(canvasSize, svg3));
    EXPECT_TRUE(bytesOf(png3) == bytesOf(png)) << "PNG bytes differ";
    EXPECT_TRUE(bytesOf(svg3) == bytesOf(svg)) << "SVG bytes differ";
}

class RoundTrip : public testing::TestWithParam<Case> {};

TEST_P(RoundTrip, SavedDrawingsReadBackExactly) {
    roundTrip(GetParam().shapes);
}

INSTANTIATE_TEST_SUITE_P(Table, RoundTrip, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// Shares its suite name with the parameterized tests without a clash, because those are registered
// under the prefix as Table/RoundTrip.
TEST(RoundTrip, RandomDrawingsReadBackExactly) {
    forEachRandomDrawing(canvasSize, roundTrip);
}

} // namespace

namespace {

// The corpus of seeds for the reader's fuzz target (tests/fuzz/corpus): small
// drawings saved by the program as PNG and SVG. They are what the program
// saves now; OMBREL_WRITE_FUZZ_CORPUS=1 writes them anew after a change.
std::vector<Case> corpusDrawings() {
    std::vector<Case> drawings;
    drawings.push_back({"empty", {}});
    Case kindsCase{"every_kind", {}};
    int n = 0;
    for (ShapeKind kind : kinds) {
        // The start moves down and the end moves up with n: n = 0 runs from (4, 6) to (30, 40),
        // while n = 5 runs from (49, 31) to (55, 25), so its end lies above its start.
        ShapeRecipe s{kind, wxPoint(4 + 9 * n, 6 + 5 * n), wxPoint(30 + 5 * n, 40 - 3 * n)};
        s.pen = distinctPens[n];
        s.fill = fillStyles[n];
        s.width = 1 + n;
        s.radius = 4 * n;
        if (kind == ShapeKind::Polyline)
            s.more = {wxPoint(50, 10), wxPoint(60, 40), wxPoint(20, 44)};
        kindsCase.shapes.push_back(s);
        ++n;
    }
    drawings.push_back(kindsCase);
    ShapeRecipe stroke{ShapeKind::Polyline, wxPoint(2, 2), wxPoint(3, 5)};
    stroke.more = wave(wxPoint(0, 0), 30);
    // wave wraps at 600 and 400, far outside the corpus canvas of 64 by 48, so its points are
    // folded into it: (70, 130) becomes (6, 34).
    for (wxPoint& p : stroke.more)
        p = wxPoint(p.x % 64, p.y % 48);
    stroke.pen = StyleDotDash;
    stroke.width = 3;
    ShapeRecipe dot{ShapeKind::Polyline, wxPoint(40, 30), wxPoint()};
    dot.noPoints = true;
    drawings.push_back({"strokes", {stroke, dot}});
    Case styles{"styles_and_colours", {}};
    for (int i = 0; i < 9; ++i) {
        ShapeRecipe s{kinds[i % 6], wxPoint(3 * i, 4 * i), wxPoint(60 - 2 * i, 45 - i)};
        // Pens run backwards through nine entries while kinds and fills repeat after six, so
        // shapes 0 and 6 share kind and fill but differ in pen.
        s.pen = distinctPens[8 - i];
        s.fill = fillStyles[i % 6];
        // Alpha alternates between 100 for even i and 255 for odd. The other channels stay in
        // range up to i = 8, which gives 160, 95 and 56.
        s.outline = wxColour(20 * i, 255 - 20 * i, 7 * i, i % 2 ? 255 : 100);
        s.inside = wxColour(255 - 9 * i, 3 * i, 128);
        s.width = i % 3 + 1;
        styles.shapes.push_back(s);
    }
    drawings.push_back(styles);
    // Reaches past all four edges of the 64 by 48 canvas.
    ShapeRecipe wide{ShapeKind::RoundRectangle, wxPoint(-30, -20), wxPoint(90, 70)};
    wide.width = 100;
    wide.radius = 100;
    wide.fill = StyleCrossHatch;
    ShapeRecipe far{ShapeKind::Line, wxPoint(-999990, 999990), wxPoint(999990, -999990)};
    far.moved = true;
    far.movedTo = wxPoint(-5, -7);
    drawings.push_back({"extremes", {wide, far}});
    return drawings;
}

TEST(FuzzCorpus, TheCommittedFilesAreWhatTheProgramSavesNow) {
    const wxSize small(64, 48);
    const wxString corpus = wxString(OMBREL_SOURCE_DIR) + "/tests/fuzz/corpus";
    // Only the variable's presence counts: set to 0 or to nothing, it still turns writing on.
    const bool write = std::getenv("OMBREL_WRITE_FUZZ_CORPUS") != nullptr;
    FrameDriver ui;
    ScratchDir dir;
    for (const Case& drawing : corpusDrawings()) {
        // One window serves all the drawings, so each starts by clearing the one before.
        ui.command(ID_MNU_NEW_1006);
        for (const ShapeRecipe& s : drawing.shapes)
            ui->appendShape(make(s));
        ui->drawingChanged();
        for (const char* extension : {".png", ".svg"}) {
            // Renaming a case in corpusDrawings changes the file looked for here, so the corpus
            // must be written anew.
            const wxString name = drawing.name + extension;
            SCOPED_TRACE(name);
            ASSERT_TRUE(ui->savePicture(small, dir.file(name)));
            const std::vector<unsigned char> saved = bytesOf(dir.file(name));
            // Reads the drawing from the bytes in memory, the same ones compared with the corpus
            // below.
            const DrawingRead read = readDrawing(saved.data(), saved.size());
            EXPECT_TRUE(read.ok()) << read.problem();
            if (write) {
                FILE* f = fopen((corpus + "/" + name).utf8_str(), "wb");
                ASSERT_NE(f, nullptr);
                EXPECT_EQ(fwrite(saved.data(), 1, saved.size(), f), saved.size());
                fclose(f);
            }
            // Runs after the writing, so a renewing run reads its new file back and checks that it
            // arrived whole.
            EXPECT_TRUE(bytesOf(corpus + "/" + name) == saved)
                << "run again with OMBREL_WRITE_FUZZ_CORPUS=1 to renew the corpus";
        }
    }
}

} // namespace
