// The real program, driven through the window system like a user: File >
// Print opens GTK's own print dialog; "Print to File" writes a PDF, which
// poppler (pdfinfo, pdftoppm) reads back: one page, landscape for the wide
// canvas, the drawing centred on it at the canvas's own size, where the
// canvas shows it. Cancelling the dialog writes nothing and leaves the
// canvas as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "shapes/ShapeFactory.h"
#include "tests/support/Commands.h"
#include "tests/support/FrameDriver.h"
#include "tests/support/Processes.h"
#include "tests/support/RealProgram.h"
#include "tests/support/Scratch.h"
#include "tests/support/Screen.h"

namespace {

// A PNG decoded with the toolkit's reader.
wxImage readPng(const wxString& file) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxLogNull quiet;
    return wxImage(file, wxBITMAP_TYPE_PNG);
}

bool isWhite(const wxImage& image, int x, int y) {
    const unsigned char* p = image.GetData() + (static_cast<size_t>(y) * image.GetWidth() + x) * 3;
    return p[0] == 255 && p[1] == 255 && p[2] == 255;
}

// The box of the pixels that are not white (empty when none).
wxRect inkedBox(const wxImage& image) {
    int left = image.GetWidth(), top = image.GetHeight(), right = -1, bottom = -1;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (!isWhite(image, x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? wxRect() : wxRect(wxPoint(left, top), wxPoint(right, bottom));
}

// Of the pixels inked in either picture, the share that has the same colour
// in both, with `small` laid over `large` at `at`.
double inkAgreement(const wxImage& large, const wxImage& small, wxPoint at) {
    long inked = 0, same = 0;
    for (int y = 0; y < small.GetHeight(); ++y)
        for (int x = 0; x < small.GetWidth(); ++x) {
            const int lx = at.x + x, ly = at.y + y;
            const bool inside =
                lx >= 0 && ly >= 0 && lx < large.GetWidth() && ly < large.GetHeight();
            const bool smallInked = !isWhite(small, x, y);
            const bool largeInked = inside && !isWhite(large, lx, ly);
            if (!smallInked && !largeInked)
                continue;
            ++inked;
            same += inside && pixelAt(large, lx, ly) == pixelAt(small, x, y);
        }
    return inked ? double(same) / inked : 0;
}

// A drawing made and saved by the program's own window in this process, on a
// canvas of `canvas` (by default the real program's): filled shapes in
// strong colours, and a thin frame just inside the canvas's edges.
struct Saved {
    wxString path;
    wxImage picture;
};

Saved saveADrawing(const wxString& path, wxSize canvas = wxDefaultSize) {
    Saved saved{path, wxImage()};
    {
        FrameDriver ui;
        if (canvas == wxDefaultSize)
            canvas = ui->GetClientSize();
        Object* frame = makeShape(ShapeKind::Rectangle, Point(3, 3)).release();
        frame->setParams(1, wxColour(0, 120, 0), wxColour(0, 120, 0));
        frame->setBgFill(StyleTransparent);
        frame->setPoint(Point(canvas.x - 4, canvas.y - 4));
        ui->appendShape(frame);
        for (ShapeKind kind : {ShapeKind::Rectangle, ShapeKind::Ellipse, ShapeKind::RoundRectangle,
                               ShapeKind::Line}) {
            const int n = static_cast<int>(kind);
            Object* shape = makeShape(kind, Point(40 + n * 110, 50 + n * 30)).release();
            shape->setParams(4 + n, wxColour(250, 180, 40 * n), wxColour(20, 50 * n, 200));
            shape->setRound(15);
            shape->setPoint(Point(170 + n * 120, 230 + n * 40));
            ui->appendShape(shape);
        }
        LogCapture log;
        EXPECT_TRUE(ui->savePicture(canvas, path)) << log.text();
    }
    FrameDriver::pump();
    // The same pixels as the canvas shows (see the open and save tests).
    saved.picture = readPng(path);
    return saved;
}

// One run of the real program: "Print to File" writes into `documents`, the
// desktop's documents folder, and GTK offers only that printer (no printing
// system runs here).
class PrintThroughTheMenu : public testing::Test {
protected:
    void SetUp() override {
        ranElsewhere = rerunOnOwnDisplay();
        if (ranElsewhere)
            return;
        for (const ScratchDir* dir : {&working, &documents, &settings})
            ASSERT_FALSE(dir->path.empty());
        std::ofstream(settings.file("user-dirs.dirs").utf8_string())
            << "XDG_DOCUMENTS_DIR=\"" << documents.path.utf8_string() << "\"\n";
    }

    void start(const std::vector<std::string>& args) {
        ProcessSetup setup(environmentWith({"GTK_PRINT_BACKENDS=file",
                                            "XDG_CONFIG_HOME=" + settings.path.utf8_string(),
                                            "LC_PAPER=C.UTF-8"}));
        setup.directory = working.path.utf8_string();
        program = startProgram(args, setup);
        ASSERT_TRUE(waitForMainWindow(program, window, 20));
    }

    // File > Print; returns the print dialog's window.
    std::string openPrintDialog() {
        const testing::AssertionResult chosen = chooseFromFileMenu(window, ID_MNU_PRINT_1089);
        EXPECT_TRUE(chosen);
        if (!chosen)
            return "";
        const std::string dialog = waitForWindow("^Print$", 20);
        EXPECT_FALSE(dialog.empty()) << "the print dialog did not appear";
        return dialog;
    }

    // Chooses "Print to File", the only printer listed and the first row of
    // the printer list, which has the keyboard, and presses "Print" (Alt+P)
    // until the dialog has gone: the button takes keys once the printer's
    // options have arrived.
    void printToFile(const std::string& dialog) {
        xdotool({"windowfocus", "--sync", dialog});
        xdotool({"key", "Down"});
        EXPECT_TRUE(waitUntil(
            [&] {
                if (!windowVisible("^Print$"))
                    return true;
                xdotool({"key", "alt+p"});
                return !windowVisible("^Print$");
            },
            30000))
            << "the print dialog did not go";
    }

    // Waits until the file is a whole PDF (GTK writes it after the dialog
    // has gone); what pdfinfo says of it, or empty.
    static std::string waitForPdf(const wxString& file) {
        std::string info;
        waitUntil(
            [&] {
                if (!wxFileExists(file))
                    return false;
                const RunResult run = runProgram({"pdfinfo", file.utf8_string()});
                info = run.status == 0 ? run.output : "";
                return !info.empty();
            },
            30000);
        return info;
    }

    bool ranElsewhere = false; // the test ran in a child on its own display
    ScratchDir working;        // the program's working folder
    ScratchDir documents;      // the desktop's documents folder
    ScratchDir settings;       // the desktop's settings folder (XDG_CONFIG_HOME)
    ChildProcess program;
    wxRect window;
};

// A page size from pdfinfo's "Page size:  841.89 x 595.276 pts (A4)".
bool pageSize(const std::string& info, double& width, double& height) {
    const size_t at = info.find("Page size:");
    return at != std::string::npos &&
           std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &width, &height) == 2;
}

TEST_F(PrintThroughTheMenu, PrintToFileCentresTheDrawingOnTheSheet) {
    if (ranElsewhere)
        return;
    const Saved saved = saveADrawing(working.file("garden plan.png"));
    ASSERT_TRUE(saved.picture.IsOk());
    ASSERT_GT(saved.picture.GetWidth(), saved.picture.GetHeight());
    ASSERT_NO_FATAL_FAILURE(start({saved.path.utf8_string()}));

    const std::string dialog = openPrintDialog();
    ASSERT_FALSE(dialog.empty());
    printToFile(dialog);

    // The file is named after the drawing's.
    const wxString pdf = documents.file("garden plan.pdf");
    const std::string info = waitForPdf(pdf);
    wxString found;
    for (const wxString& name : documents.entries())
        found += " \"" + name + "\"";
    ASSERT_FALSE(info.empty()) << "no PDF in the documents folder; it holds:" << found;
    EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
    double width = 0, height = 0;
    ASSERT_TRUE(pageSize(info, width, height)) << info;
    // Landscape, for the wide canvas.
    EXPECT_GT(width, height) << info;

    // The page at 96 pixels to the inch, the canvas's own: the drawing comes
    // out at its own size, in the middle.
    const wxString stem = working.file("page");
    const RunResult render =
        runProgram({"pdftoppm", "-r", "96", "-aa", "no", "-aaVector", "no", "-png", "-singlefile",
                    pdf.utf8_string(), stem.utf8_string()});
    ASSERT_EQ(render.status, 0) << render.output;
    const wxImage page = readPng(stem + ".png");
    ASSERT_TRUE(page.IsOk());
    EXPECT_NEAR(page.GetWidth(), width * 96 / 72, 1);
    EXPECT_NEAR(page.GetHeight(), height * 96 / 72, 1);

    const wxSize canvas = saved.picture.GetSize();
    const double left = (width * 96 / 72 - canvas.x) / 2, top = (height * 96 / 72 - canvas.y) / 2;
    const wxRect drawn = inkedBox(saved.picture);
    const wxRect printed = inkedBox(page);
    ASSERT_FALSE(printed.IsEmpty()) << "the page is blank";
    EXPECT_NEAR(printed.x, left + drawn.x, 1.5);
    EXPECT_NEAR(printed.y, top + drawn.y, 1.5);
    EXPECT_NEAR(printed.width, drawn.width, 1.5);
    EXPECT_NEAR(printed.height, drawn.height, 1.5);

    // Pixel for pixel what the canvas shows, but for edges half a pixel away.
    double best = 0;
    for (int dx : {0, 1})
        for (int dy : {0, 1})
            best = std::max(
                best, inkAgreement(page, saved.picture,
                                   wxPoint(int(std::floor(left)) + dx, int(std::floor(top)) + dy)));
    EXPECT_GE(best, 0.97);
    EXPECT_TRUE(program.running());
}

// A canvas larger than the paper's printable area is shrunk to fit it, in
// proportion, and stays centred. GTK's A4 paper keeps 1/4 inch free at every
// edge but its foot, which keeps 0.56 inch: on landscape paper, the left.
struct LargeCase {
    const char* name;
    wxSize saved; // the drawing's canvas
    bool landscape;
};

void PrintTo(const LargeCase& c, std::ostream* os) {
    *os << c.name;
}

class LargeDrawing : public PrintThroughTheMenu, public testing::WithParamInterface<LargeCase> {};

TEST_P(LargeDrawing, IsShrunkToTheFreeAreaInProportionAndCentred) {
    if (ranElsewhere)
        return;
    const LargeCase& c = GetParam();
    const wxString name = wxString(c.name) + ".png";
    const Saved saved = saveADrawing(working.file(name), c.saved);
    ASSERT_TRUE(saved.picture.IsOk());
    ASSERT_EQ(saved.picture.GetSize(), c.saved);
    ASSERT_NO_FATAL_FAILURE(start({saved.path.utf8_string()}));
    // The window has grown to show the drawing whole (it never shrinks); the
    // canvas is its client area, as wide as the window here.
    ASSERT_GE(window.width, c.saved.x);
    const wxSize canvas(window.width, c.saved.y);

    const std::string dialog = openPrintDialog();
    ASSERT_FALSE(dialog.empty());
    printToFile(dialog);
    const wxString pdf = documents.file(wxString(c.name) + ".pdf");
    const std::string info = waitForPdf(pdf);
    ASSERT_FALSE(info.empty()) << "no PDF in the documents folder";
    double width = 0, height = 0;
    ASSERT_TRUE(pageSize(info, width, height)) << info;
    ASSERT_NE(info.find("(A4)"), std::string::npos) << info;
    EXPECT_EQ(width > height, c.landscape) << info;

    const wxString stem = working.file("page");
    const RunResult render =
        runProgram({"pdftoppm", "-r", "96", "-aa", "no", "-aaVector", "no", "-png", "-singlefile",
                    pdf.utf8_string(), stem.utf8_string()});
    ASSERT_EQ(render.status, 0) << render.output;
    const wxImage page = readPng(stem + ".png");
    ASSERT_TRUE(page.IsOk());

    // In pixels of the page at 96 to the inch, which is one canvas pixel.
    const double inch = 96, quarter = inch / 4, foot = 0.56 * inch;
    const double pageWidth = width * inch / 72, pageHeight = height * inch / 72;
    const double marginX = c.landscape ? foot : quarter, marginY = c.landscape ? quarter : foot;
    const double shrink =
        std::min((pageWidth - 2 * marginX) / canvas.x, (pageHeight - 2 * marginY) / canvas.y);
    ASSERT_LT(shrink, 1);
    const double left = (pageWidth - canvas.x * shrink) / 2;
    const double top = (pageHeight - canvas.y * shrink) / 2;

    const wxRect drawn = inkedBox(saved.picture); // the frame
    const wxRect printed = inkedBox(page);
    ASSERT_FALSE(printed.IsEmpty()) << "the page is blank";
    EXPECT_NEAR(printed.x, left + drawn.x * shrink, 2);
    EXPECT_NEAR(printed.y, top + drawn.y * shrink, 2);
    EXPECT_NEAR(printed.width, drawn.width * shrink, 2);
    EXPECT_NEAR(printed.height, drawn.height * shrink, 2);
    // Clear of the margins.
    EXPECT_GE(printed.x, marginX - 1);
    EXPECT_GE(printed.y, marginY - 1);
    EXPECT_LE(printed.GetRight(), pageWidth - marginX + 1);
    EXPECT_LE(printed.GetBottom(), pageHeight - marginY + 1);
    EXPECT_TRUE(program.running());
}

INSTANTIATE_TEST_SUITE_P(Sheets, LargeDrawing,
                         testing::Values(LargeCase{"wall chart", {1100, 850}, true},
                                         LargeCase{"tall tower", {600, 900}, false}),
                         [](const testing::TestParamInfo<LargeCase>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST_F(PrintThroughTheMenu, CancellingWritesNothing) {
    if (ranElsewhere)
        return;
    ASSERT_NO_FATAL_FAILURE(start({}));
    const std::string dialog = openPrintDialog();
    ASSERT_FALSE(dialog.empty());
    xdotool({"windowfocus", "--sync", dialog});
    xdotool({"key", "Down"}); // "Print to File" chosen, then not printed
    EXPECT_TRUE(waitUntil(
        [&] {
            xdotool({"key", "Escape"});
            return !windowVisible("^Print$");
        },
        30000))
        << "the print dialog did not go";
    // The program goes on, and nothing was written anywhere it could write.
    EXPECT_TRUE(waitForWindow("^Ombrel 1.0$", 5) != "");
    EXPECT_TRUE(program.running());
    EXPECT_TRUE(documents.entries().empty());
    EXPECT_TRUE(working.entries().empty());
    EXPECT_FALSE(windowVisible("Error$"));
}

} // namespace
