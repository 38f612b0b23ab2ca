// File > Print inside the program: where the drawing lands on the sheet
// (painted into cairo surfaces and read back pixel by pixel), that it stays
// vectors (poppler finds no picture in it), and what the command tells the
// print dialog and the user.
#include <gtest/gtest.h>

#include <algorithm>
#include <cairo-pdf.h>
#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/printdlg.h>
#include <wx/statusbr.h>

#include <gtk/gtk.h>
#include <wx/gtk/print.h>

#include "files/Encoders.h"
#include "frame/DrawingPrintout.h"
#include "shapes/Objects.h"
#include "tests/support/FrameDriver.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/Processes.h"
#include "tests/support/Scratch.h"

namespace {

constexpr double pointsPerInch = 72;
constexpr double renderedPixelsPerInch = 96;

// GTK's sheets with its default margins (A4 keeps more room at the bottom).
PrintedSheet a4Portrait() {
    return {595.276, 841.89, 18, 18, 18, 40.32};
}
PrintedSheet a4Landscape() {
    return {841.89, 595.276, 18, 18, 18, 40.32};
}
PrintedSheet letterPortrait() {
    return {612, 792, 18, 18, 18, 40.32};
}
// Lopsided margins: the drawing still sits in the paper's middle.
PrintedSheet lopsided() {
    return {600, 400, 100, 10, 20, 50};
}

struct Case {
    const char* name;
    wxSize canvas;
    PrintedSheet sheet;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// A rectangle filled black that reaches past every edge of the canvas: what
// is painted of it is exactly the canvas.
std::unique_ptr<Object> coveringRectangle(wxSize canvas) {
    auto shape = std::make_unique<Rect>(Point(-20, -20));
    shape->setPoint(Point(canvas.x + 20, canvas.y + 20));
    shape->setParams(3, *wxBLACK, *wxBLACK);
    return shape;
}

// A sheet rendered white at 96 pixels per inch, with the shapes on it.
struct RenderedSheet {
    int width = 0, height = 0;
    std::vector<unsigned char> dark; // per pixel: painted

    // The box of the painted pixels (empty when none).
    wxRect paintedBox() const {
        int left = width, top = height, right = -1, bottom = -1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (dark[static_cast<size_t>(y) * width + x]) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        return right < 0 ? wxRect() : wxRect(wxPoint(left, top), wxPoint(right, bottom));
    }
};

RenderedSheet renderSheet(const PrintedSheet& sheet, Object* const* shapes, int count,
                          wxSize canvas) {
    const double zoom = renderedPixelsPerInch / pointsPerInch;
    RenderedSheet out;
    out.width = static_cast<int>(std::ceil(sheet.width * zoom));
    out.height = static_cast<int>(std::ceil(sheet.height * zoom));
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, out.width, out.height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, zoom, zoom);
    paintOnSheet(cr, shapes, count, canvas, placeOnSheet(canvas, sheet));
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    out.dark.resize(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const uint32_t pixel = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
            out.dark[static_cast<size_t>(y) * out.width + x] = (pixel & 0xff) < 128;
        }
    cairo_surface_destroy(surface);
    return out;
}

class Placement : public testing::TestWithParam<Case> {};

// The canvas is painted centred on the paper, at 96 canvas pixels to the inch
// when it fits the printable area around the paper's middle, shrunk in
// proportion to fit it when not, and never grown.
TEST_P(Placement, CentredInProportionAndWithinTheMargins) {
    const Case& c = GetParam();
    auto shape = coveringRectangle(c.canvas);
    Object* shapes[] = {shape.get()};
    const RenderedSheet sheet = renderSheet(c.sheet, shapes, 1, c.canvas);
    const wxRect painted = sheet.paintedBox();
    ASSERT_FALSE(painted.IsEmpty());

    const double zoom = renderedPixelsPerInch / pointsPerInch;
    // The printable room around the middle, in rendered pixels.
    const double roomX = (c.sheet.width - 2 * std::max(c.sheet.left, c.sheet.right)) * zoom;
    const double roomY = (c.sheet.height - 2 * std::max(c.sheet.top, c.sheet.bottom)) * zoom;
    const double shrink = std::min({1.0, roomX / c.canvas.x, roomY / c.canvas.y});
    const double wide = c.canvas.x * shrink, high = c.canvas.y * shrink;
    const double left = (c.sheet.width * zoom - wide) / 2, top = (c.sheet.height * zoom - high) / 2;

    EXPECT_NEAR(painted.x, left, 1);
    EXPECT_NEAR(painted.y, top, 1);
    EXPECT_NEAR(painted.width, wide, 1);
    EXPECT_NEAR(painted.height, high, 1);
    // Centred: as much paper on either side.
    EXPECT_NEAR(painted.x, sheet.width - painted.GetRight() - 1, 1.5);
    EXPECT_NEAR(painted.y, sheet.height - painted.GetBottom() - 1, 1.5);
    // In proportion.
    EXPECT_NEAR(double(painted.width) / painted.height, double(c.canvas.x) / c.canvas.y,
                2.0 / std::min(painted.width, painted.height) * 2);
    // Never grown; at its own size when it fits.
    EXPECT_LE(painted.width, c.canvas.x + 1);
    if (shrink == 1.0) {
        EXPECT_EQ(painted.width, c.canvas.x);
        EXPECT_EQ(painted.height, c.canvas.y);
    }
    // Nothing in the margins.
    EXPECT_GE(painted.x, std::floor(c.sheet.left * zoom) - 1);
    EXPECT_GE(painted.y, std::floor(c.sheet.top * zoom) - 1);
    EXPECT_LE(painted.GetRight(), std::ceil((c.sheet.width - c.sheet.right) * zoom));
    EXPECT_LE(painted.GetBottom(), std::ceil((c.sheet.height - c.sheet.bottom) * zoom));
    // Every pixel inside the box is painted: one rectangle, no holes.
    int holes = 0;
    for (int y = painted.y; y <= painted.GetBottom(); ++y)
        for (int x = painted.x; x <= painted.GetRight(); ++x)
            holes += !sheet.dark[static_cast<size_t>(y) * sheet.width + x];
    EXPECT_EQ(holes, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, Placement,
    testing::Values(Case{"small on A4", {400, 300}, a4Portrait()},
                    Case{"tiny on A4", {20, 10}, a4Portrait()},
                    Case{"usual window on landscape A4", {800, 489}, a4Landscape()},
                    Case{"wider than the paper", {1600, 300}, a4Portrait()},
                    Case{"taller than the paper", {300, 1800}, a4Portrait()},
                    Case{"larger both ways", {2400, 2000}, letterPortrait()},
                    Case{"full screen on landscape A4", {1280, 933}, a4Landscape()},
                    Case{"on lopsided margins", {700, 200}, lopsided()},
                    Case{"fits lopsided margins", {300, 200}, lopsided()}),
    [](const testing::TestParamInfo<Case>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// Each shape lands where it is on the canvas, in the same place relative to
// the painted canvas; what lies outside the canvas is cut off.
TEST(Placement, ShapesKeepTheirPlaceOnTheCanvas) {
    const wxSize canvas(600, 400);
    const PrintedSheet sheet = a4Landscape();
    auto square = std::make_unique<Rect>(Point(100, 50));
    square->setPoint(Point(199, 149));
    square->setParams(1, *wxBLACK, *wxBLACK);
    auto outside = std::make_unique<Rect>(Point(650, 10)); // off the canvas
    outside->setPoint(Point(700, 60));
    outside->setParams(1, *wxBLACK, *wxBLACK);
    Object* shapes[] = {square.get(), outside.get()};
    const RenderedSheet rendered = renderSheet(sheet, shapes, 2, canvas);
    const wxRect painted = rendered.paintedBox();
    const double zoom = renderedPixelsPerInch / pointsPerInch;
    const double left = (sheet.width * zoom - canvas.x) / 2,
                 top = (sheet.height * zoom - canvas.y) / 2;
    EXPECT_NEAR(painted.x, left + 100, 1);
    EXPECT_NEAR(painted.y, top + 50, 1);
    EXPECT_NEAR(painted.width, 100, 1);
    EXPECT_NEAR(painted.height, 100, 1);
}

TEST(Orientation, LandscapeForAWideCanvasElsePortrait) {
    EXPECT_EQ(orientationFor(wxSize(800, 489)), wxLANDSCAPE);
    EXPECT_EQ(orientationFor(wxSize(301, 300)), wxLANDSCAPE);
    EXPECT_EQ(orientationFor(wxSize(300, 300)), wxPORTRAIT);
    EXPECT_EQ(orientationFor(wxSize(300, 800)), wxPORTRAIT);
}

// Painted onto a PDF surface, as GTK's printing gives one, the drawing stays
// paths: poppler finds no picture in the file, and renders the shapes.
TEST(Vectors, APrintedPageHoldsNoPicture) {
    ScratchDir dir;
    ASSERT_FALSE(dir.path.empty());
    const wxString file = dir.file("page.pdf");
    const PrintedSheet sheet = a4Portrait();
    const wxSize canvas(500, 400);
    std::vector<std::unique_ptr<Object>> owned;
    owned.push_back(std::make_unique<Circle>(Point(250, 200)));
    owned.back()->setPoint(Point(350, 200));
    owned.push_back(std::make_unique<RRect>(Point(20, 20)));
    owned.back()->setPoint(Point(200, 120));
    owned.back()->setRound(12);
    owned.push_back(std::make_unique<Line>(Point(0, 399)));
    owned.back()->setPoint(Point(499, 0));
    for (auto& shape : owned)
        shape->setParams(5, wxColour(200, 30, 30), wxColour(0, 0, 160));
    std::vector<Object*> shapes;
    for (auto& shape : owned)
        shapes.push_back(shape.get());

    cairo_surface_t* surface = cairo_pdf_surface_create(file.utf8_str(), sheet.width, sheet.height);
    cairo_t* cr = cairo_create(surface);
    paintOnSheet(cr, shapes.data(), static_cast<int>(shapes.size()), canvas,
                 placeOnSheet(canvas, sheet));
    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);

    const RunResult images = runProgram({"pdfimages", "-list", file.utf8_string()});
    ASSERT_EQ(images.status, 0) << images.output;
    // A header of two lines and no picture below it.
    EXPECT_EQ(std::count(images.output.begin(), images.output.end(), '\n'), 2) << images.output;

    const RunResult rendered =
        runProgram({"pdftoppm", "-r", "96", "-aa", "no", "-aaVector", "no", "-png", "-singlefile",
                    file.utf8_string(), dir.file("page").utf8_string()});
    ASSERT_EQ(rendered.status, 0) << rendered.output;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage page(dir.file("page.png"), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(page.IsOk());
    // The circle's blue outline crosses the canvas's middle row at its right
    // end, 100 pixels right of the centre.
    const int left = static_cast<int>(std::lround((page.GetWidth() - canvas.x) / 2.0));
    const int top = static_cast<int>(std::lround((page.GetHeight() - canvas.y) / 2.0));
    int blue = 0;
    for (int dx = -4; dx <= 4; ++dx) {
        const wxColour c = pixelAt(page, left + 350 + dx, top + 200);
        blue += c.Blue() > 120 && c.Red() < 60;
    }
    EXPECT_GE(blue, 3);
}

// A page rendered by poppler at 96 pixels an inch, without smoothing.
wxImage renderedByPoppler(const ScratchDir& dir, const std::string& pdf) {
    const RunResult rendered =
        runProgram({"pdftoppm", "-r", "96", "-aa", "no", "-aaVector", "no", "-png", "-singlefile",
                    dir.file(pdf).utf8_string(), dir.file(pdf + ".page").utf8_string()});
    EXPECT_EQ(rendered.status, 0) << rendered.output;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    return wxImage(dir.file(pdf + ".page.png"), wxBITMAP_TYPE_PNG);
}

// Every pen and fill style, odd and even widths, hatches and translucent
// colours, on every kind.
std::vector<std::unique_ptr<Object>> everyStyle() {
    std::vector<std::unique_ptr<Object>> shapes;
    const StyleChoice pens[] = {
        StyleSolid,   StyleDot,        StyleShortDash,       StyleDash,         StyleLongDash,
        StyleDotDash, StyleCrossHatch, StyleHorizontalHatch, StyleVerticalHatch};
    const StyleChoice fills[] = {StyleSolid, StyleCrossHatch, StyleHorizontalHatch,
                                 StyleVerticalHatch, StyleTransparent};
    for (int i = 0; i < 18; ++i) {
        const int x = 20 + (i % 6) * 80, y = 20 + (i / 6) * 120;
        const Point at(x, y);
        std::unique_ptr<Object> shape;
        switch (i % 6) {
        case 0:
            shape = std::make_unique<Line>(at);
            break;
        case 1:
            shape = std::make_unique<Rect>(at);
            break;
        case 2:
            shape = std::make_unique<RRect>(at);
            break;
        case 3:
            shape = std::make_unique<Ellip>(at);
            break;
        case 4:
            shape = std::make_unique<Circle>(Point(x + 30, y + 40));
            break;
        default:
            shape = std::make_unique<Poly>(at);
            shape->setPoint(Point(x + 60, y + 20));
            break;
        }
        shape->setPoint(i % 6 == 4 ? Point(x + 60, y + 40) : Point(x + 70, y + 100));
        shape->setRound(10);
        shape->setParams(1 + (i * 5) % 12, wxColour(30 * (i % 8), 160, 40, 120 + 7 * i),
                         wxColour(200, 20 * (i % 10), 90));
        shape->setFill(pens[i % 9]);
        shape->setBgFill(fills[i % 5]);
        shapes.push_back(std::move(shape));
    }
    return shapes;
}

// Printed on a sheet of the canvas's size without margins, the drawing is the
// saved PDF's picture: one painter makes both.
TEST(Vectors, ThePrintedDrawingIsTheSavedDocumentsPicture) {
    ScratchDir dir;
    ASSERT_FALSE(dir.path.empty());
    const wxSize canvas(500, 400);
    std::vector<std::unique_ptr<Object>> owned = everyStyle();
    std::vector<Object*> shapes;
    for (auto& shape : owned)
        shapes.push_back(shape.get());
    const PictureSource source{shapes.data(), static_cast<int>(shapes.size()), canvas};

    std::vector<unsigned char> saved;
    ASSERT_TRUE(pdfFile(source, saved));
    wxFile(dir.file("saved.pdf"), wxFile::write).Write(saved.data(), saved.size());

    const PrintedSheet sheet{canvas.x * 0.75, canvas.y * 0.75, 0, 0, 0, 0};
    cairo_surface_t* surface =
        cairo_pdf_surface_create(dir.file("printed.pdf").utf8_str(), sheet.width, sheet.height);
    cairo_t* cr = cairo_create(surface);
    paintOnSheet(cr, source.shapes, source.count, canvas, placeOnSheet(canvas, sheet));
    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);

    const wxImage printed = renderedByPoppler(dir, "printed.pdf");
    const wxImage document = renderedByPoppler(dir, "saved.pdf");
    ASSERT_TRUE(printed.IsOk() && document.IsOk());
    ASSERT_EQ(printed.GetSize(), document.GetSize());
    long same = 0, painted = 0;
    for (int y = 0; y < printed.GetHeight(); ++y)
        for (int x = 0; x < printed.GetWidth(); ++x) {
            const wxColour p = pixelAt(printed, x, y), d = pixelAt(document, x, y);
            same += p == d;
            painted += d != *wxWHITE;
        }
    const long all = static_cast<long>(printed.GetWidth()) * printed.GetHeight();
    EXPECT_GT(painted, all / 10) << "the drawing is on the page";
    EXPECT_GE(static_cast<double>(same) / all, 0.99) << all - same << " pixels differ";
}

// ---------------------------------------------------------------------------
// The command.

// What the toolkit hands GTK for the job: its name and "Print to File"'s file name.
struct JobSeen {
    int dialogs = 0;
    std::string jobName;
    std::string fileStem;
    wxPrintOrientation orientation = wxPORTRAIT;
};

void watchPrintDialog(ModalAnswers& answers, JobSeen& seen) {
    answers.onPrintDialog = [&seen](wxPrintDialogBase* dialog) {
        ++seen.dialogs;
        const wxPrintData& data = dialog->GetPrintDialogData().GetPrintData();
        seen.orientation = data.GetOrientation();
        auto* native = wxDynamicCast(data.GetNativeData(), wxGtkPrintNativeData);
        ASSERT_NE(native, nullptr);
        ASSERT_NE(native->GetPrintJob(), nullptr);
        gchar* name = nullptr;
        g_object_get(native->GetPrintJob(), "job-name", &name, nullptr);
        seen.jobName = name ? name : "";
        g_free(name);
        const gchar* stem =
            gtk_print_settings_get(native->GetPrintConfig(), GTK_PRINT_SETTINGS_OUTPUT_BASENAME);
        seen.fileStem = stem ? stem : "";
    };
}

TEST(PrintCommand, CancellingPrintsNothingAndChangesNothing) {
    FrameDriver ui;
    ModalAnswers answers; // the print dialog is cancelled
    JobSeen seen;
    watchPrintDialog(answers, seen);
    ui->tool = OmbrelFrm::rectangle;
    ui.drag({{40, 40}, {40, 40}, {240, 140}});
    const wxImage before = ui.shown();
    const int shapes = ui->itemsCount;
    LogCapture log;

    EXPECT_TRUE(ui->ProcessCommand(ID_MNU_PRINT_1089));
    FrameDriver::pump();

    EXPECT_EQ(answers.printDialogsShown, 1);
    EXPECT_EQ(ui->SB->GetStatusText(0), "Printing cancelled");
    EXPECT_EQ(ui->itemsCount, shapes);
    EXPECT_TRUE(samePixels(ui.shown(), before));
    EXPECT_EQ(log.errorCount(), 0) << log.text();
}

// The job is named after the drawing's file, or "Ombrel drawing" while it
// has none; "Print to File" offers that name with the format's extension.
TEST(PrintCommand, TheJobIsNamedAfterTheDrawingsFile) {
    ScratchDir dir;
    ASSERT_FALSE(dir.path.empty());
    FrameDriver ui;
    ModalAnswers answers;
    JobSeen seen;
    watchPrintDialog(answers, seen);
    ui.drag({{40, 40}, {40, 40}, {240, 140}});

    ui.command(ID_MNU_PRINT_1089);
    ASSERT_EQ(seen.dialogs, 1);
    EXPECT_EQ(seen.jobName, "Ombrel drawing");
    EXPECT_EQ(seen.fileStem, "Ombrel drawing");

    const wxString saved = dir.file("garden plan.svg");
    answers.chooseFile(dir.path, "garden plan.svg");
    ui.command(ID_MNU_SAVE_1007);
    ASSERT_TRUE(wxFileExists(saved));
    ui.command(ID_MNU_PRINT_1089);
    EXPECT_EQ(seen.jobName, "garden plan.svg");
    EXPECT_EQ(seen.fileStem, "garden plan");

    ui.command(ID_MNU_NEW_1006);
    ui.command(ID_MNU_PRINT_1089);
    EXPECT_EQ(seen.jobName, "Ombrel drawing");

    ASSERT_TRUE(ui->openDrawing(saved));
    ui.command(ID_MNU_PRINT_1089);
    EXPECT_EQ(seen.jobName, "garden plan.svg");
    EXPECT_EQ(seen.dialogs, 4);
}

// A canvas wider than tall asks for landscape paper, a taller one for portrait.
TEST(PrintCommand, TheDialogStartsInTheCanvasOrientation) {
    for (const wxSize client : {wxSize(500, 300), wxSize(300, 500)}) {
        SCOPED_TRACE(client.x);
        FrameDriver ui(client);
        ModalAnswers answers;
        JobSeen seen;
        watchPrintDialog(answers, seen);
        const wxSize canvas = ui->GetClientSize();
        ui.command(ID_MNU_PRINT_1089);
        ASSERT_EQ(seen.dialogs, 1);
        EXPECT_EQ(seen.orientation, canvas.x > canvas.y ? wxLANDSCAPE : wxPORTRAIT);
    }
}

// A printing system's failure gives one message, with GTK's reason when the
// toolkit passed one on (it logs "Error while printing: " and the reason),
// and nothing claims it printed.
TEST(PrintCommand, AFailureGivesOneMessage) {
    struct Failure {
        const char* reason; // what GTK said, if anything
        const char* message;
    };
    const Failure failures[] = {
        {nullptr, "Could not print the drawing: The printer could not take the drawing."},
        {"the printer is out of paper", "Could not print the drawing: the printer is out of paper"},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.message);
        FrameDriver ui;
        ModalAnswers answers;
        answers.failPrinting();
        if (failure.reason)
            answers.onPrintDialog = [&](wxPrintDialogBase*) {
                wxLogError("%s", wxGetTranslation("Error while printing: ") + failure.reason);
            };
        ui->SB->SetStatusText("before", 0);
        LogCapture log;
        ui.command(ID_MNU_PRINT_1089);
        FrameDriver::pump();
        EXPECT_EQ(answers.printDialogsShown, 1);
        ASSERT_EQ(log.errorCount(), 1) << log.text();
        EXPECT_EQ(log.reports[0].message, failure.message);
        EXPECT_EQ(ui->SB->GetStatusText(0), "before");
    }
}

} // namespace
