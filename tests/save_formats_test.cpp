// Saving as PNG, SVG and PDF: each file is read back by other programs' code
// (ImageMagick decodes BMP and PNG, xmllint checks the XML, librsvg renders
// the SVG, poppler the PDF) and compared with the BMP of the same drawing.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <optional>
#include <random>
#include <set>
#include <unistd.h>
#include <wx/filedlg.h>
#include <wx/statusbr.h>

#include "files/PngDrawing.h"
#include "files/Saving.h"
#include "shapes/ShapeFactory.h"
#include "tests/support/BmpReader.h"
#include "tests/support/ExpectedPixels.h"
#include "tests/support/FrameDriver.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/Processes.h"
#include "tests/support/Scratch.h"
#include "tests/support/ShapeRecipes.h"

namespace {

using Kind = ShapeKind;

// Shapes as the user would have drawn them.
using Shape = ShapeRecipe;

const wxSize canvasSize(640, 480);

void setCanvas(FrameDriver& ui) {
    ui->SetClientSize(canvasSize);
    FrameDriver::pump();
    ASSERT_EQ(ui->GetClientSize(), canvasSize);
}

// Saves through File > Save, with the dialog answered by the name.
void save(FrameDriver& ui, ModalAnswers& answers, const ScratchDir& dir, const wxString& name) {
    answers.chooseFile(dir.path, name);
    ui.command(ID_MNU_SAVE_1007);
    ASSERT_EQ(ui->SB->GetStatusText(0), "Saved to: " + dir.file(name));
}

RunResult run(const std::vector<std::string>& argv) {
    return runProgram(argv, {}, 120000);
}

// A picture file decoded by ImageMagick into 8-bit red, green and blue.
wxImage decodeWithImageMagick(const wxString& file, wxSize size) {
    const wxString raw = file + ".rgb";
    const RunResult result =
        run({"convert", file.utf8_string(), "-depth", "8", "rgb:" + raw.utf8_string()});
    EXPECT_EQ(result.status, 0) << result.output;
    std::vector<unsigned char> rgb = readFileBytes(raw);
    const size_t expected = static_cast<size_t>(size.x) * size.y * 3;
    EXPECT_EQ(rgb.size(), expected) << file;
    if (rgb.size() != expected)
        return wxImage();
    wxImage image(size.x, size.y, false);
    std::copy(rgb.begin(), rgb.end(), image.GetData());
    return image;
}

// The SVG rendered by librsvg on white, `zoom` times the canvas's size.
wxImage renderWithLibrsvg(const wxString& svg, int zoom = 1) {
    const wxString png = svg + wxString::Format(".%d.png", zoom);
    const RunResult result = run({"rsvg-convert", "--zoom", std::to_string(zoom), "-b", "white",
                                  "-o", png.utf8_string(), svg.utf8_string()});
    EXPECT_EQ(result.status, 0) << result.output;
    return decodeWithImageMagick(png, canvasSize * zoom);
}

bool wellFormed(const wxString& file, std::string& complaint) {
    const RunResult result = run({"xmllint", "--noout", file.utf8_string()});
    complaint = result.output;
    return result.status == 0 && result.output.empty();
}

// Whether some pixel at most one away has another colour: the pixel lies on
// the edge of a shape, a dash or a hatch line.
bool nearAnEdge(const wxImage& image, int x, int y) {
    const wxColour here = pixelAt(image, x, y);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < image.GetWidth() && ny < image.GetHeight() &&
                pixelAt(image, nx, ny) != here)
                return true;
        }
    return false;
}

struct Agreement {
    long differing = 0;
    // Differing by more than one level of a colour channel: not just the two
    // renderers rounding a blend of the same colours differently.
    long visiblyDiffering = 0;
    long awayFromEdges = 0; // differing pixels not on an edge in both pictures
    wxPoint firstAway{-1, -1};
    double agreeingShare = 0;
};

Agreement compare(const wxImage& canvas, const wxImage& rendered) {
    Agreement a;
    const long all = static_cast<long>(canvas.GetWidth()) * canvas.GetHeight();
    for (int y = 0; y < canvas.GetHeight(); ++y)
        for (int x = 0; x < canvas.GetWidth(); ++x) {
            const wxColour c = pixelAt(canvas, x, y), r = pixelAt(rendered, x, y);
            if (c == r)
                continue;
            ++a.differing;
            a.visiblyDiffering += std::abs(c.Red() - r.Red()) > 1 ||
                                  std::abs(c.Green() - r.Green()) > 1 ||
                                  std::abs(c.Blue() - r.Blue()) > 1;
            if (nearAnEdge(canvas, x, y) && nearAnEdge(rendered, x, y))
                continue;
            if (a.awayFromEdges++ == 0)
                a.firstAway = wxPoint(x, y);
        }
    a.agreeingShare = all ? 1.0 - static_cast<double>(a.visiblyDiffering) / all : 0;
    return a;
}

std::string fileText(const wxString& path) {
    const std::vector<unsigned char> bytes = readFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The names of the elements in the order they open, after the background.
std::vector<std::string> shapeElements(const std::string& svg) {
    std::vector<std::string> names;
    size_t at = svg.find("</defs>");
    if (at == std::string::npos)
        at = svg.find("<svg");
    at = svg.find('>', svg.find("<rect", at)); // the white background
    while ((at = svg.find('<', at + 1)) != std::string::npos) {
        if (svg[at + 1] == '/')
            continue; // the document's end
        const size_t end = svg.find_first_of(" />", at + 1);
        names.push_back(svg.substr(at + 1, end - at - 1));
    }
    return names;
}

const char* kindElement(Kind kind) {
    switch (kind) {
    case Kind::Line:
        return "line";
    case Kind::Rectangle:
    case Kind::RoundRectangle:
        return "rect";
    case Kind::Ellipse:
        return "ellipse";
    case Kind::Circle:
        return "circle";
    case Kind::Polyline:
        return "polyline";
    }
    return "";
}

// A freehand stroke from `from` as the mouse reports one: a wave, a few
// pixels a step.
std::vector<wxPoint> wave(wxPoint from, int steps, int dx, int height) {
    std::vector<wxPoint> points;
    for (int i = 1; i <= steps; ++i)
        points.push_back(from + wxPoint(i * dx, static_cast<int>(std::lround(
                                                    height * std::sin(i * dx / 25.0)))));
    return points;
}

// A freehand stroke from `from` of long steps, `dx` to the right and `dy`
// up and down in turn. Steps of 30 by 21 end within a dash of every pattern
// at widths 1, 2, 7 and 20, so no gap narrower than a pixel or two is left
// where the next step starts its dashes again: such a gap the renderers
// round each their own way.
std::vector<wxPoint> zigzag(wxPoint from, int steps, int dx, int dy) {
    std::vector<wxPoint> points;
    for (int i = 1; i <= steps; ++i)
        points.push_back(from + wxPoint(i * dx, i % 2 == 1 ? dy : 0));
    return points;
}

// The pens a freehand stroke is compared with: the canvas draws it as
// separate segments, which lay their hatching twice where they meet, while
// the SVG draws one polyline (a path of separate steps when dashed).
bool comparableOnFreehand(StyleChoice pen) {
    return pen != StyleCrossHatch && pen != StyleHorizontalHatch && pen != StyleVerticalHatch;
}

// Dashed and dotted pens: a freehand stroke's dashes start again at every step.
bool dashedPen(StyleChoice pen) {
    return pen == StyleShortDash || pen == StyleDash || pen == StyleLongDash || pen == StyleDotDash;
}
// The canvas starts a rounded box's dashes at the middle of its right side,
// SVG at the left end of its top side.
bool comparableOnRounded(StyleChoice pen) {
    return pen != StyleShortDash && pen != StyleDash && pen != StyleLongDash && pen != StyleDotDash;
}

Shape shapeOf(Kind kind, wxPoint from, wxPoint to) {
    Shape s{kind, from, to};
    if (kind == Kind::Polyline) {
        s.more = wave(to, 8, to.x > from.x ? 5 : -5, 8);
    }
    return s;
}

// The SVG element that draws the shape.
std::string elementOf(const Shape& shape) {
    return shape.kind == Kind::Polyline && dashedPen(shape.pen) ? "path" : kindElement(shape.kind);
}

// Every kind with every pen style, every fill style, and widths 1 to 20,
// spread over the canvas and overlapping a little; for comparing with the
// SVG, without the pens it draws otherwise.
std::vector<Shape> everything(bool comparableWithSvg = false) {
    std::vector<Shape> shapes;
    int n = 0;
    for (Kind kind : kinds)
        for (StyleChoice pen : penStyles) {
            if (comparableWithSvg &&
                ((kind == Kind::Polyline && !comparableOnFreehand(pen)) ||
                 (kind == Kind::RoundRectangle && !comparableOnRounded(pen)))) {
                ++n;
                continue;
            }
            const int column = n % 10, row = n / 10;
            const wxPoint at(10 + column * 62, 10 + row * 75);
            Shape s = shapeOf(kind, at, at + wxPoint(50, 40));
            if (kind == Kind::Circle)
                s.to = at + wxPoint(20, 12);
            s.pen = pen;
            s.fill = fillStyles[n % 6];
            s.width = 1 + n % 20;
            s.radius = 8;
            s.outline = wxColour((n * 40) % 256, 30, 200 - (n * 3) % 200);
            shapes.push_back(s);
            ++n;
        }
    return shapes;
}

TEST(SaveFormats, TheExtensionDecidesTheFormatWhateverItsCase) {
    EXPECT_EQ(formatForPath("/a/b.png"), PictureFormat::Png);
    EXPECT_EQ(formatForPath("/a/b.PNG"), PictureFormat::Png);
    EXPECT_EQ(formatForPath("/a/b.Svg"), PictureFormat::Svg);
    EXPECT_EQ(formatForPath("/a/b.svg"), PictureFormat::Svg);
    EXPECT_EQ(formatForPath("/a/b.pdf"), PictureFormat::Pdf);
    EXPECT_EQ(formatForPath("/a/b.PDF"), PictureFormat::Pdf);
    EXPECT_EQ(formatForPath("/a/b.bmp"), PictureFormat::Bmp);
    EXPECT_EQ(formatForPath("/a/b"), PictureFormat::Bmp);
    EXPECT_EQ(formatForPath("/a/b.png.txt"), PictureFormat::Bmp);
    EXPECT_EQ(formatForPath("/a/b.pngx"), PictureFormat::Bmp);
    EXPECT_EQ(formatForPath("/a.png/b"), PictureFormat::Bmp);

    FrameDriver ui;
    ModalAnswers answers;
    ScratchDir dir;
    draw(ui, {Shape{Kind::Rectangle, {20, 20}, {120, 90}}});
    const std::vector<std::pair<wxString, std::string>> files = {{"a.PNG", "\x89PNG\r\n\x1a\n"},
                                                                 {"b.png", "\x89PNG\r\n\x1a\n"},
                                                                 {"c.SVG", "<?xml"},
                                                                 {"d.svg", "<?xml"},
                                                                 {"d.PDF", "%PDF-"},
                                                                 {"e.bmp", "BM"},
                                                                 {"f", "BM"},
                                                                 {"g.jpg", "BM"}};
    for (const auto& [name, start] : files) {
        SCOPED_TRACE(name);
        save(ui, answers, dir, name);
        EXPECT_EQ(fileText(dir.file(name)).substr(0, start.size()), start);
    }
    // Anything but PNG and SVG is the BMP of before, byte for byte.
    EXPECT_EQ(fileText(dir.file("f")), fileText(dir.file("e.bmp")));
    EXPECT_EQ(fileText(dir.file("g.jpg")), fileText(dir.file("e.bmp")));
}

TEST(SaveFormats, ThePngHoldsTheBmpsPixelsLosslesslyAs24BitColour) {
    FrameDriver ui;
    ModalAnswers answers;
    ScratchDir dir;
    setCanvas(ui);
    draw(ui, everything());
    ui.toggleEditMode(); // anchors on screen stay out of the files
    save(ui, answers, dir, "drawing.bmp");
    save(ui, answers, dir, "drawing.png");

    const std::string png = fileText(dir.file("drawing.png"));
    ASSERT_GT(png.size(), 33u);
    ASSERT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(static_cast<unsigned char>(png[24]), 8u) << "bits per channel";
    EXPECT_EQ(static_cast<unsigned char>(png[25]), 2u) << "colour type: red, green, blue";
    EXPECT_LT(png.size(), fileText(dir.file("drawing.bmp")).size() / 4) << "not compressed";

    const wxImage bmp = decodeWithImageMagick(dir.file("drawing.bmp"), canvasSize);
    const wxImage decoded = decodeWithImageMagick(dir.file("drawing.png"), canvasSize);
    ASSERT_TRUE(bmp.IsOk() && decoded.IsOk());
    EXPECT_TRUE(samePixels(bmp, decoded));
    // The program's own picture of the drawing, too.
    EXPECT_TRUE(samePixels(readBmpFile(dir.file("drawing.bmp")).pixels, decoded));
}

// The image data deflated in pieces, in any order and on any threads, is one
// sound stream: ImageMagick (zlib's own checksum checked) reads the same
// pixels from every cut, and the drawing's text is carried alike.
TEST(SaveFormats, APngCompressedInPiecesDecodesToTheSamePixels) {
    const wxSize size(301, 203);
    std::mt19937 rng(7);
    std::vector<unsigned char> rgb(static_cast<size_t>(size.x) * size.y * 3);
    // Runs of one colour, as a drawing has, with noise between them.
    for (size_t i = 0; i < rgb.size(); i += 3) {
        const bool noise = rng() % 5 == 0;
        for (int c = 0; c < 3; ++c)
            rgb[i + c] =
                noise ? static_cast<unsigned char>(rng()) : static_cast<unsigned char>(i / 997);
    }
    wxImage expected(size.x, size.y, false);
    std::copy(rgb.begin(), rgb.end(), expected.GetData());
    const size_t stride = static_cast<size_t>(size.x) * 3;
    const PngRowSource row = [&](int y, unsigned char* out) {
        std::copy_n(rgb.data() + stride * static_cast<size_t>(y), stride, out);
    };
    // Last piece first, then the others.
    const PngPieceRunner backwards = [](int count, const std::function<void(int)>& task) {
        for (int i = count - 1; i >= 0; --i)
            task(i);
    };
    const std::string text = "ombrel-drawing 1\ncanvas 301 203\nshapes 0\n";
    ScratchDir dir;
    std::vector<unsigned char> once;
    ASSERT_TRUE(encodePngPicture(rgb.data(), size.x, size.y, text, once));
    for (int pieces : {1, 2, 3, 8, size.y}) {
        SCOPED_TRACE(pieces);
        std::vector<unsigned char> png;
        ASSERT_TRUE(encodePngRows(row, size.x, size.y, text, backwards, pieces, png));
        if (pieces == 1) {
            EXPECT_EQ(png, once);
        }
        const wxString file = dir.file(wxString::Format("pieces%d.png", pieces));
        ASSERT_TRUE(writeEncodedPicture(true, png, file));
        const wxImage decoded = decodeWithImageMagick(file, size);
        ASSERT_TRUE(decoded.IsOk());
        EXPECT_TRUE(samePixels(decoded, expected));
        const CarriedText carried = readPngDrawingText(png.data(), png.size(), 1 << 20);
        ASSERT_TRUE(carried.ok()) << carried.problem();
        EXPECT_EQ(carried.value(), std::optional<std::string>(text));
    }
}

// PNG, SVG and PDF files are written by the same code as BMP files: through
// symbolic links, and on failure one message and no success.
TEST(SaveFormats, EveryFormatIsWrittenAsSafelyAsABmp) {
    FrameDriver ui;
    ModalAnswers answers;
    ScratchDir dir, elsewhere;
    draw(ui, {Shape{Kind::Circle, {100, 100}, {140, 130}}});
    for (const wxString name : {"picture.png", "picture.svg", "picture.pdf"}) {
        SCOPED_TRACE(name);
        const wxString real = elsewhere.file(name), link = dir.file("link-" + name);
        {
            FILE* f = fopen(real.utf8_str(), "wb");
            ASSERT_NE(f, nullptr);
            fputs("the previous picture, longer than nothing", f);
            fclose(f);
        }
        ASSERT_EQ(symlink(real.utf8_str(), link.utf8_str()), 0);
        save(ui, answers, dir, "link-" + name);
        char destination[4096] = {};
        ASSERT_GT(readlink(link.utf8_str(), destination, sizeof destination - 1), 0);
        EXPECT_EQ(std::string(destination), real.utf8_string());
        const std::string written = fileText(real);
        EXPECT_TRUE(written.rfind("\x89PNG", 0) == 0 || written.rfind("<?xml", 0) == 0 ||
                    written.rfind("%PDF-", 0) == 0);

        // The folder goes between the choice and the write.
        const wxString gone = dir.path + "/gone";
        ASSERT_TRUE(wxFileName::Mkdir(gone));
        answers.chooseFile(gone, name);
        answers.afterFileChosen = [&] { wxFileName::Rmdir(gone); };
        LogCapture log;
        ui.command(ID_MNU_SAVE_1007);
        answers.afterFileChosen = nullptr;
        EXPECT_EQ(ui->SB->GetStatusText(0), "Saving...");
        ASSERT_EQ(log.reports.size(), 1u) << log.text();
        EXPECT_EQ(log.reports[0].message, "Could not save the picture to \"" + gone + "/" + name +
                                              "\": No such file or directory");
    }
}

// One scene of the SVG table.
struct Scene {
    std::string name;
    std::vector<Shape> shapes;
};

void PrintTo(const Scene& scene, std::ostream* os) {
    *os << scene.name;
}

std::vector<Scene> svgScenes() {
    std::vector<Scene> scenes;
    // Every kind dragged in each of the four directions.
    for (Kind kind : kinds) {
        Scene s{std::string("directions_") + kindElement(kind) +
                    std::to_string(static_cast<int>(kind)),
                {}};
        const wxPoint centre(320, 240);
        const wxPoint corners[] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
        int i = 0;
        for (const wxPoint& c : corners) {
            const wxPoint from = centre + wxPoint(c.x * 40, c.y * 30);
            const wxPoint to = from + wxPoint(c.x * 230, c.y * 170);
            Shape shape = shapeOf(kind, from, to);
            if (kind == Kind::Circle)
                shape.to = from + wxPoint(c.x * 60, c.y * 50);
            shape.fill = StyleTransparent;
            shape.width = 1 + 2 * i++;
            shape.radius = 8;
            s.shapes.push_back(shape);
        }
        scenes.push_back(s);
    }
    // Every pen style at widths 1, 2, 7 and 20 on every kind where the dashes
    // start where the canvas starts them.
    const int widths[] = {1, 2, 7, 20};
    for (StyleChoice pen : penStyles)
        for (int width : widths) {
            Scene s{"pen" + std::to_string(pen) + "_width" + std::to_string(width), {}};
            const Kind dashedKinds[] = {Kind::Line, Kind::Rectangle, Kind::Ellipse, Kind::Circle};
            int i = 0;
            for (Kind kind : dashedKinds) {
                const wxPoint at(30 + (i % 2) * 310, 30 + (i / 2) * 230);
                Shape shape{kind, at, at + wxPoint(260, 180)};
                if (kind == Kind::Circle)
                    shape.to = at + wxPoint(90, 70);
                shape.pen = pen;
                shape.width = width;
                shape.fill = StyleTransparent;
                shape.outline = wxColour(20 + 60 * i, 40, 160);
                s.shapes.push_back(shape);
                ++i;
            }
            scenes.push_back(s);
        }
    // The other kinds with every pen they draw as the SVG does: freehand
    // strokes of short and of long steps, dashed and dotted ones too.
    for (StyleChoice pen : penStyles)
        for (int width : widths) {
            const bool freehand = comparableOnFreehand(pen), rounded = comparableOnRounded(pen);
            if (!freehand && !rounded)
                continue;
            Scene s{std::string(freehand ? "freehand_" : "") + (rounded ? "rounded_" : "") + "pen" +
                        std::to_string(pen) + "_width" + std::to_string(width),
                    {}};
            if (freehand) {
                Shape poly = shapeOf(Kind::Polyline, {40, 60}, {44, 60});
                poly.more = wave({44, 60}, 110, 5, 35);
                Shape longSteps = shapeOf(Kind::Polyline, {30, 104}, {60, 125});
                longSteps.more = zigzag({60, 125}, 18, 30, -21);
                for (Shape* stroke : {&poly, &longSteps}) {
                    stroke->pen = pen;
                    stroke->width = width;
                    s.shapes.push_back(*stroke);
                }
            }
            if (rounded) {
                Shape box{Kind::RoundRectangle, {40, 150}, {600, 460}};
                box.pen = pen;
                box.width = width;
                box.radius = 8;
                box.fill = StyleHorizontalHatch;
                s.shapes.push_back(box);
            }
            scenes.push_back(s);
        }
    // Every fill style on every kind that has an inside, with and without an
    // outline of odd and even width.
    for (StyleChoice fill : fillStyles)
        for (StyleChoice pen : {StyleSolid, StyleDot})
            for (int width : {1, 2, 7}) {
                Scene s{"fill" + std::to_string(fill) + "_pen" + std::to_string(pen) + "_width" +
                            std::to_string(width),
                        {}};
                const Kind filledKinds[] = {Kind::Rectangle, Kind::RoundRectangle, Kind::Ellipse,
                                            Kind::Circle};
                int i = 0;
                for (Kind kind : filledKinds) {
                    const wxPoint at(20 + (i % 2) * 310, 20 + (i / 2) * 230);
                    Shape shape{kind, at + wxPoint(280, 200), at}; // dragged up-left
                    if (kind == Kind::Circle)
                        shape.to = shape.from - wxPoint(60, 80);
                    shape.pen = pen;
                    shape.fill = fill;
                    shape.width = width;
                    shape.radius = 8;
                    shape.inside = wxColour(30 + 50 * i, 140, 60);
                    s.shapes.push_back(shape);
                    ++i;
                }
                scenes.push_back(s);
            }
    // Corners of radius 0, 8 and 100, over each other.
    for (int radius : {0, 8, 100}) {
        Scene s{"radius" + std::to_string(radius), {}};
        for (int width : widths) {
            Shape rounded{Kind::RoundRectangle,
                          {20 + width * 6, 20 + width * 5},
                          {610 - width * 5, 450 - width * 4}};
            rounded.radius = radius;
            rounded.width = width;
            rounded.fill = width == 7 ? StyleCrossHatch : StyleTransparent;
            rounded.outline = wxColour(200, 10 * width, 20);
            s.shapes.push_back(rounded);
        }
        scenes.push_back(s);
    }
    // Every kind in one drawing, later shapes over earlier ones.
    scenes.push_back({"everything", everything(true)});
    return scenes;
}

class SvgScene : public testing::TestWithParam<Scene> {};

TEST_P(SvgScene, LibrsvgDrawsWhatTheCanvasDraws) {
    FrameDriver ui;
    ModalAnswers answers;
    ScratchDir dir;
    setCanvas(ui);
    draw(ui, GetParam().shapes);
    save(ui, answers, dir, "drawing.bmp");
    save(ui, answers, dir, "drawing.svg");

    std::string complaint;
    EXPECT_TRUE(wellFormed(dir.file("drawing.svg"), complaint)) << complaint;
    const std::string svg = fileText(dir.file("drawing.svg"));
    EXPECT_NE(svg.find("width=\"640px\" height=\"480px\""), std::string::npos);
    EXPECT_NE(svg.find("shape-rendering=\"crispEdges\""), std::string::npos);
    EXPECT_EQ(svg.find("<image"), std::string::npos) << "vectors, not a bitmap";
    std::vector<std::string> expected;
    for (const Shape& s : GetParam().shapes)
        expected.push_back(elementOf(s));
    EXPECT_EQ(shapeElements(svg), expected) << "one element per shape, in drawing order";

    const wxImage canvas = decodeWithImageMagick(dir.file("drawing.bmp"), canvasSize);
    const wxImage rendered = renderWithLibrsvg(dir.file("drawing.svg"));
    ASSERT_TRUE(canvas.IsOk() && rendered.IsOk());
    const Agreement a = compare(canvas, rendered);
    EXPECT_EQ(a.awayFromEdges, 0) << "first at (" << a.firstAway.x << ", " << a.firstAway.y
                                  << ") of " << a.differing << " differing pixels";
    EXPECT_GE(a.agreeingShare, 0.99) << a.visiblyDiffering << " pixels differ by more than 1";
    RecordProperty("differing_pixels", std::to_string(a.differing));
    RecordProperty("visibly_differing_pixels", std::to_string(a.visiblyDiffering));
    if (a.awayFromEdges || a.agreeingShare < 0.99) {
        canvas.SaveFile("/tmp/ombrel-svg-" + GetParam().name + "-canvas.bmp", wxBITMAP_TYPE_BMP);
        rendered.SaveFile("/tmp/ombrel-svg-" + GetParam().name + "-svg.bmp", wxBITMAP_TYPE_BMP);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SvgScene, testing::ValuesIn(svgScenes()),
                         [](const testing::TestParamInfo<Scene>& info) { return info.param.name; });

// The PDF rendered by poppler at 96 pixels an inch, without smoothing: one
// pixel of the picture for each pixel of the canvas.
wxImage renderWithPoppler(const wxString& pdf, wxSize size = canvasSize) {
    const wxString stem = pdf + ".poppler";
    const RunResult result = run({"pdftoppm", "-r", "96", "-aa", "no", "-aaVector", "no", "-png",
                                  "-singlefile", pdf.utf8_string(), stem.utf8_string()});
    EXPECT_EQ(result.status, 0) << result.output;
    return decodeWithImageMagick(stem + ".png", size);
}

// What pdfinfo says on the line that starts with `field`, e.g. "Pages".
std::string pdfInfo(const wxString& pdf, const std::string& field) {
    const RunResult result = run({"pdfinfo", pdf.utf8_string()});
    EXPECT_EQ(result.status, 0) << result.output;
    const size_t at = result.output.find("\n" + field + ":");
    if (at == std::string::npos)
        return "";
    const size_t value = result.output.find_first_not_of(' ', at + field.size() + 2);
    return result.output.substr(value, result.output.find('\n', value) - value);
}

// Pen widths from 1 to 100 on every kind.
Scene widePens() {
    Scene s{"widths_to_100", {}};
    int i = 0;
    for (int width : {1, 3, 10, 25, 50, 100}) {
        const Kind kind = kinds[i % 6];
        const wxPoint at(60 + (i % 3) * 200, 70 + (i / 3) * 230);
        Shape shape = shapeOf(kind, at, at + wxPoint(110, 90));
        if (kind == Kind::Circle)
            shape.to = at + wxPoint(40, 30);
        shape.width = width;
        shape.radius = 20;
        shape.pen = penStyles[i % 6];
        shape.fill = fillStyles[i % 6];
        shape.outline = wxColour(40 * i, 90, 200 - 30 * i);
        s.shapes.push_back(shape);
        ++i;
    }
    return s;
}

// Half-transparent outlines and fills over each other.
Scene translucent() {
    Scene s{"translucent", {}};
    int i = 0;
    for (Kind kind : kinds) {
        const wxPoint at(40 + i * 80, 40 + i * 55);
        Shape shape = shapeOf(kind, at, at + wxPoint(200, 160));
        if (kind == Kind::Circle)
            shape.to = at + wxPoint(70, 60);
        shape.width = 1 + 4 * i;
        shape.radius = 12;
        shape.outline = wxColour(200, 30 * i, 40, 100 + 20 * i);
        shape.inside = wxColour(20, 120, 40 * i, 160 - 15 * i);
        s.shapes.push_back(shape);
        ++i;
    }
    return s;
}

// Ten thousand shapes of every kind, small and overlapping.
Scene tenThousand() {
    Scene s{"ten_thousand", {}};
    std::uint32_t seed = 12345;
    auto next = [&seed](int below) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(below));
    };
    for (int n = 0; n < 10000; ++n) {
        const Kind kind = kinds[n % 6];
        const wxPoint at(next(600), next(440));
        Shape shape = shapeOf(kind, at, at + wxPoint(5 + next(40), 5 + next(30)));
        if (kind == Kind::Polyline)
            shape.more = wave(shape.to, 3, 4, 5);
        shape.width = 1 + next(5);
        shape.outline = wxColour(next(256), next(256), next(256));
        shape.inside = wxColour(next(256), next(256), next(256));
        s.shapes.push_back(shape);
    }
    return s;
}

// The drawings that prove the SVG, then what the PDF paints as the canvas
// does and the SVG otherwise: every pen on every kind, wide pens,
// translucent colours and a drawing of 10,000 shapes.
std::vector<Scene> pdfScenes() {
    std::vector<Scene> scenes = svgScenes();
    scenes.push_back({"every_pen_on_every_kind", everything()});
    scenes.push_back(widePens());
    scenes.push_back(translucent());
    scenes.push_back(tenThousand());
    return scenes;
}

class PdfScene : public testing::TestWithParam<Scene> {};

// Whether the colour at (x, y) of one picture is within a pixel of (x, y) in
// the other: where a renderer that fills every pixel a shape touches (as
// poppler does without smoothing) and one that fills pixels by their
// centres (as the canvas does) differ.
bool withinAPixel(const wxImage& image, int x, int y, const wxColour& colour) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= image.GetWidth() || ny >= image.GetHeight())
                continue;
            const wxColour near = pixelAt(image, nx, ny);
            if (std::abs(near.Red() - colour.Red()) <= 1 &&
                std::abs(near.Green() - colour.Green()) <= 1 &&
                std::abs(near.Blue() - colour.Blue()) <= 1)
                return true;
        }
    return false;
}

// The share of pixels whose colour the other picture has within a pixel.
double shareWithinAPixel(const wxImage& canvas, const wxImage& rendered) {
    long agreeing = 0;
    for (int y = 0; y < canvas.GetHeight(); ++y)
        for (int x = 0; x < canvas.GetWidth(); ++x)
            agreeing += withinAPixel(rendered, x, y, pixelAt(canvas, x, y)) &&
                        withinAPixel(canvas, x, y, pixelAt(rendered, x, y));
    return static_cast<double>(agreeing) /
           (static_cast<double>(canvas.GetWidth()) * canvas.GetHeight());
}

TEST_P(PdfScene, PopplerDrawsWhatTheCanvasDraws) {
    FrameDriver ui;
    ModalAnswers answers;
    ScratchDir dir;
    setCanvas(ui);
    draw(ui, GetParam().shapes);
    save(ui, answers, dir, "drawing.bmp");
    save(ui, answers, dir, "drawing.pdf");

    EXPECT_EQ(pdfInfo(dir.file("drawing.pdf"), "Pages"), "1");
    EXPECT_EQ(pdfInfo(dir.file("drawing.pdf"), "Page size"), "480 x 360 pts");
    const RunResult images = run({"pdfimages", "-list", dir.file("drawing.pdf").utf8_string()});
    EXPECT_EQ(std::count(images.output.begin(), images.output.end(), '\n'), 2)
        << "vectors only, no picture: " << images.output;
    const wxImage canvas = decodeWithImageMagick(dir.file("drawing.bmp"), canvasSize);
    const wxImage rendered = renderWithPoppler(dir.file("drawing.pdf"));
    ASSERT_TRUE(canvas.IsOk() && rendered.IsOk());
    const Agreement a = compare(canvas, rendered);
    const double share = shareWithinAPixel(canvas, rendered);
    EXPECT_GE(share, 0.99) << a.visiblyDiffering << " pixels differ by more than 1, "
                           << a.awayFromEdges << " of them not on an edge";
    RecordProperty("differing_pixels", std::to_string(a.differing));
    RecordProperty("agreeing_share", std::to_string(a.agreeingShare));
    RecordProperty("agreeing_share_within_a_pixel", std::to_string(share));
    RecordProperty("differing_away_from_edges", std::to_string(a.awayFromEdges));
    if (share < 0.99) {
        canvas.SaveFile("/tmp/ombrel-pdf-" + GetParam().name + "-canvas.bmp", wxBITMAP_TYPE_BMP);
        rendered.SaveFile("/tmp/ombrel-pdf-" + GetParam().name + "-pdf.bmp", wxBITMAP_TYPE_BMP);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PdfScene, testing::ValuesIn(pdfScenes()),
                         [](const testing::TestParamInfo<Scene>& info) { return info.param.name; });

// An 800 x 600 canvas is a page of 600 x 450 points, and what is drawn is
// lines and curves: poppler finds no picture inside.
TEST(SaveFormats, ThePdfIsOnePageOfVectorsAt96PixelsAnInch) {
    FrameDriver ui;
    ModalAnswers answers;
    ScratchDir dir;
    ui->SetClientSize(800, 600);
    FrameDriver::pump();
    ASSERT_EQ(ui->GetClientSize(), wxSize(800, 600));
    Shape slope{Kind::Line, {10, 10}, {790, 590}};
    slope.width = 9;
    slope.pen = StyleDotDash;
    Shape round{Kind::RoundRectangle, {100, 300}, {700, 500}};
    round.radius = 40;
    round.width = 4;
    round.inside = wxColour(0, 0, 255, 128);
    draw(ui, {slope, round, Shape{Kind::Ellipse, {400, 20}, {780, 280}}});
    save(ui, answers, dir, "page.pdf");

    EXPECT_EQ(pdfInfo(dir.file("page.pdf"), "Pages"), "1");
    EXPECT_EQ(pdfInfo(dir.file("page.pdf"), "Page size"), "600 x 450 pts");
    const RunResult images = run({"pdfimages", "-list", dir.file("page.pdf").utf8_string()});
    ASSERT_EQ(images.status, 0) << images.output;
    // A heading and its underline, and no picture below them.
    EXPECT_EQ(std::count(images.output.begin(), images.output.end(), '\n'), 2) << images.output;
    // Twice the resolution draws the edges anew, not blown up.
    const RunResult large =
        run({"pdftoppm", "-r", "192", "-aa", "no", "-aaVector", "no", "-png", "-singlefile",
             dir.file("page.pdf").utf8_string(), dir.file("large").utf8_string()});
    ASSERT_EQ(large.status, 0) << large.output;
    const wxImage twice = decodeWithImageMagick(dir.file("large.png"), wxSize(1600, 1200));
    ASSERT_TRUE(twice.IsOk());
    int oddSteps = 0;
    for (int x = 200; x < 1400; ++x) {
        int top = -1;
        for (int y = 0; y < twice.GetHeight() && top < 0; ++y)
            if (pixelAt(twice, x, y) == *wxBLACK)
                top = y;
        oddSteps += top >= 0 && top % 2 != 0;
    }
    EXPECT_GT(oddSteps, 100);
}

// The same drawing saved twice gives the same bytes: no date, no random
// identifier.
TEST(SaveFormats, ThePdfIsTheSameBytesEveryTime) {
    FrameDriver ui;
    ModalAnswers answers;
    ScratchDir dir;
    setCanvas(ui);
    draw(ui, everything());
    save(ui, answers, dir, "first.pdf");
    save(ui, answers, dir, "second.pdf");
    const std::string first = fileText(dir.file("first.pdf"));
    EXPECT_EQ(first.rfind("%PDF-", 0), 0u);
    EXPECT_TRUE(first == fileText(dir.file("second.pdf")));
    EXPECT_EQ(first.find("CreationDate"), std::string::npos);
    EXPECT_EQ(first.find("ModDate"), std::string::npos);
}

// A PDF holds the picture only: opening it changes nothing and says why,
// with what to save instead.
TEST(SaveFormats, OpeningAPdfIsRefusedWithAHint) {
    FrameDriver ui;
    ModalAnswers answers;
    ScratchDir dir;
    draw(ui, {Shape{Kind::Rectangle, {20, 20}, {120, 90}}});
    save(ui, answers, dir, "drawing.pdf");
    ui->clearDrawing();
    LogCapture log;
    EXPECT_FALSE(ui->openDrawing(dir.file("drawing.pdf")));
    ASSERT_EQ(log.reports.size(), 1u) << log.text();
    EXPECT_EQ(log.reports[0].message,
              "Could not open \"" + dir.file("drawing.pdf") +
                  "\": it holds only a picture (a PDF document), not a drawing: save the "
                  "drawing as PNG or SVG to open it again later");
    EXPECT_EQ(OmbrelFrm::itemsCount, -1);
    EXPECT_EQ(ui->SB->GetStatusText(0), "Saved to: " + dir.file("drawing.pdf"));
}

std::set<unsigned long> coloursOf(const wxImage& image) {
    std::set<unsigned long> colours;
    const unsigned char* p = image.GetData();
    for (long i = 0; i < static_cast<long>(image.GetWidth()) * image.GetHeight(); ++i, p += 3)
        colours.insert((p[0] << 16) | (p[1] << 8) | p[2]);
    return colours;
}

TEST(SaveFormats, TheSvgIsSharpAtTwiceTheSize) {
    FrameDriver ui;
    ModalAnswers answers;
    ScratchDir dir;
    setCanvas(ui);
    Shape slope{Kind::Line, {10, 10}, {410, 210}};
    slope.width = 3;
    Shape round{Kind::Ellipse, {450, 50}, {620, 300}};
    round.width = 2;
    round.fill = StyleSolid;
    draw(ui, {slope, round});
    save(ui, answers, dir, "drawing.svg");
    const wxImage single = renderWithLibrsvg(dir.file("drawing.svg"), 1);
    const wxImage twice = renderWithLibrsvg(dir.file("drawing.svg"), 2);
    ASSERT_TRUE(single.IsOk() && twice.IsOk());

    // No smoothing: only the drawing's own colours, no blends of them.
    const std::set<unsigned long> own = coloursOf(single), large = coloursOf(twice);
    EXPECT_TRUE(std::includes(own.begin(), own.end(), large.begin(), large.end()))
        << large.size() << " colours at twice the size, " << own.size() << " at the size";
    // Drawn anew, not blown up: along the slope, the line's top edge steps by
    // single pixels of the large picture, not by pairs of them.
    int oddSteps = 0;
    for (int x = 40; x < 780; ++x) {
        int top = -1;
        for (int y = 0; y < twice.GetHeight() && top < 0; ++y)
            if (pixelAt(twice, x, y) == *wxBLACK)
                top = y;
        oddSteps += top % 2 != 0;
    }
    EXPECT_GT(oddSteps, 100);
}

// The real GTK save dialog, shown and answered through its own widget: the
// formats it offers, the name it starts with, and the name's extension as
// the user picks a format.
TEST(SaveFormats, TheDialogOffersTheFormatsAndFollowsTheChoiceInTheName) {
    FrameDriver ui;
    ScratchDir dir;
    draw(ui, {Shape{Kind::Ellipse, {20, 20}, {200, 120}}});
    wxFileDialog* dialog = ui->svDialog;
    EXPECT_EQ(dialog->GetWildcard(),
              "BMP picture (*.bmp)|*.bmp|PNG picture (*.png)|*.png|SVG drawing (*.svg)|*.svg|"
              "PDF document (*.pdf)|*.pdf");
    EXPECT_EQ(dialog->GetFilename(), "untitled.bmp");
    EXPECT_EQ(dialog->GetMessage(), "Choose a file");
    EXPECT_FALSE(dialog->HasFlag(wxFD_OVERWRITE_PROMPT));

    struct Renaming {
        const char* typed;
        int format; // index in the list (BMP, PNG, SVG, PDF), never the one chosen before
        const char* expected;
    };
    const Renaming renamings[] = {
        {"my.drawing", 1, "my.drawing.png"},
        {"Sketch.v2", 2, "Sketch.v2.svg"},
        {"photo.Bmp", 1, "photo.png"},
        {"plan.SVG", 0, "plan.bmp"},
        {"archive.tar.gz", 2, "archive.tar.gz.svg"},
        {"notes", 1, "notes.png"},
        {".hidden", 0, ".hidden.bmp"},
        {"same.png", 1, "same.png"},
        {"report.svg", 3, "report.pdf"},
        {"report.PDF", 1, "report.png"},
        {"Sketch.Final.PNG", 2, "Sketch.Final.svg"},
    };
    std::vector<std::string> expectedNames{"untitled.bmp", "untitled.png", "untitled.svg",
                                           "untitled.bmp"};
    for (const Renaming& r : renamings)
        expectedNames.push_back(r.expected);

    std::vector<std::string> filterNames, namesSeen;
    auto* chooser = GTK_FILE_CHOOSER(dialog->GetHandle());
    auto pickFormat = [&](int index) {
        GSList* filters = gtk_file_chooser_list_filters(chooser);
        gtk_file_chooser_set_filter(chooser, GTK_FILE_FILTER(g_slist_nth_data(filters, index)));
        g_slist_free(filters);
        FrameDriver::pump();
        gchar* name = gtk_file_chooser_get_current_name(chooser);
        namesSeen.push_back(name ? name : "");
        g_free(name);
    };
    dialog->CallAfter([&] {
        GSList* filters = gtk_file_chooser_list_filters(chooser);
        for (GSList* f = filters; f; f = f->next)
            filterNames.push_back(gtk_file_filter_get_name(GTK_FILE_FILTER(f->data)));
        g_slist_free(filters);
        gchar* name = gtk_file_chooser_get_current_name(chooser);
        namesSeen.push_back(name ? name : "");
        g_free(name);
        pickFormat(1);
        pickFormat(2);
        pickFormat(0);
        // Only a picture extension is swapped; any other ending is part of the name.
        for (const Renaming& r : renamings) {
            gtk_file_chooser_set_current_name(chooser, r.typed);
            pickFormat(r.format);
        }
        // The user goes on with SVG, in the scratch folder.
        gtk_file_chooser_set_current_folder(chooser, dir.path.utf8_str());
        FrameDriver::pump();
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    });
    ui.command(ID_MNU_SAVE_1007);

    EXPECT_EQ(filterNames,
              (std::vector<std::string>{"BMP picture (*.bmp)", "PNG picture (*.png)",
                                        "SVG drawing (*.svg)", "PDF document (*.pdf)"}));
    EXPECT_EQ(namesSeen, expectedNames);
    const wxString written = dir.file("Sketch.Final.svg");
    EXPECT_EQ(ui->SB->GetStatusText(0), "Saved to: " + written);
    EXPECT_EQ(fileText(written).substr(0, 5), "<?xml");
    std::string complaint;
    EXPECT_TRUE(wellFormed(written, complaint)) << complaint;
}

} // namespace
