// A high-resolution screen (scale factor 2): the toolbar and menus take their
// pictures from SVG bundles, so a 2x screen gets pictures drawn at 44x44
// pixels, as sharp as the 22x22 ones, and not blurred enlargements; the
// canvas is drawn at the screen's own pixels, and saving is not affected.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include "resources/Icons.h"
#include "tests/support/BmpReader.h"
#include "tests/support/ExpectedPixels.h"
#include "tests/support/FrameDriver.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/Scratch.h"

namespace {

// GTK reads the scale factor when it opens the display, which the test
// program's main() does: set it while the program is being loaded.
const bool twoTimesScreen = [] { return setenv("GDK_SCALE", "2", 1) == 0; }();

constexpr int kScale = 2;

const std::vector<Icon> kAllIcons = {
    Icon::NewDocument,    Icon::OpenFolder, Icon::Save,     Icon::Close,
    Icon::Back,           Icon::Forward,    Icon::Line,     Icon::Rectangle,
    Icon::RoundRectangle, Icon::Circle,     Icon::Polyline, Icon::Brush,
    Icon::Ellipse,        Icon::Palette,    Icon::Copy,     Icon::Print};

// The pictures the toolbar's tools show, by tool id.
const std::vector<std::pair<int, Icon>> kToolIcons = {
    {ID_TOOL_NEW_1029, Icon::NewDocument},     {ID_TOOL_SAVE_1030, Icon::Save},
    {ID_TOOL_CLOSE_1032, Icon::Close},         {ID_TOOL_BACK_1036, Icon::Back},
    {ID_TOOL_UNDO_1038, Icon::Forward},        {ID_TOOL_LINE_1040, Icon::Line},
    {ID_TOOL_RECTANGLE_1043, Icon::Rectangle}, {ID_TOOL_ROUNDRECTANGLE_1042, Icon::RoundRectangle},
    {ID_TOOL_CIRCLE_1044, Icon::Circle},       {ID_TOOL_PEN_1045, Icon::Polyline},
    {ID_TOOL_BACKGROUND_1053, Icon::Brush},    {ID_TOOL_FOREGROUND_1058, Icon::Brush}};

// The pictures of the menu items that have one, by command id.
const std::vector<std::pair<int, Icon>> kMenuIcons = {
    {ID_MNU_NEW_1006, Icon::NewDocument},     {ID_MNU_OPEN_1086, Icon::OpenFolder},
    {ID_MNU_SAVE_1007, Icon::Save},           {ID_MNU_PRINT_1089, Icon::Print},
    {ID_MNU_EXIT_1008, Icon::Close},          {ID_MNU_BACK_1084, Icon::Back},
    {ID_MNU_UNDO_1085, Icon::Forward},        {ID_MNU_LINE_1016, Icon::Line},
    {ID_MNU_RECTANGLE_1017, Icon::Rectangle}, {ID_MNU_CIRCLE_1018, Icon::Circle},
    {ID_MNU_POLYLINE_1019, Icon::Polyline},   {ID_MNU_ROUNDRECTANGLE_1071, Icon::RoundRectangle},
    {ID_MNU_ELLIPSA_1072, Icon::Ellipse},     {ID_MNU_SETFOREGROUND_1010, Icon::Brush},
    {ID_MNU_SETBACKGROUND_1011, Icon::Brush}, {ID_MNU_COPYPICTURE_1087, Icon::Copy}};

bool lookUp(const std::vector<std::pair<int, Icon>>& table, int id, Icon& icon) {
    for (const auto& [key, picture] : table)
        if (key == id) {
            icon = picture;
            return true;
        }
    return false;
}

std::string iconName(Icon icon) {
    return "icon #" + std::to_string(int(icon));
}

// Luminance of the picture laid over white, per pixel, row by row.
std::vector<double> overWhite(const wxImage& image) {
    std::vector<double> lum(size_t(image.GetWidth()) * image.GetHeight());
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const double a = image.HasAlpha() ? image.GetAlpha(x, y) / 255.0 : 1.0;
            const double l = 0.299 * image.GetRed(x, y) + 0.587 * image.GetGreen(x, y) +
                             0.114 * image.GetBlue(x, y);
            lum[size_t(y) * image.GetWidth() + x] = a * l + (1 - a) * 255.0;
        }
    return lum;
}

// Edge steepness: the gradient energy over the total gradient. Each edge
// adds its height to the total whatever its width, but its height squared
// over its width to the energy, so a blurred edge scores lower than a sharp one.
double steepness(const wxImage& image) {
    const std::vector<double> lum = overWhite(image);
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    double energy = 0, total = 0;
    auto step = [&](double a, double b) {
        const double d = std::abs(a - b);
        energy += d * d;
        total += d;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double v = lum[size_t(y) * w + x];
            if (x + 1 < w)
                step(v, lum[size_t(y) * w + x + 1]);
            if (y + 1 < h)
                step(v, lum[size_t(y + 1) * w + x]);
        }
    return total > 0 ? energy / total : 0;
}

// Mean difference, per channel and pixel, of two pictures of one size laid over white.
double meanDifference(const wxImage& a, const wxImage& b) {
    const std::vector<double> la = overWhite(a), lb = overWhite(b);
    double sum = 0;
    for (size_t i = 0; i < la.size(); ++i)
        sum += std::abs(la[i] - lb[i]);
    return sum / la.size();
}

// The picture rendered at four times the size and averaged down: what an
// ideal rendering at the given size looks like.
wxImage reference(Icon icon, wxSize size) {
    const wxImage big = iconBundle(icon).GetBitmap(size * 4).ConvertToImage();
    return big.ShrinkBy(4, 4);
}

wxImage enlarged(const wxImage& small, wxSize size, wxImageResizeQuality quality) {
    return small.Scale(size.x, size.y, quality);
}

// How a picture at twice the size compares with the 1x picture enlarged
// smoothly and enlarged by pixel repetition.
struct Comparison {
    double steepness = 0, smoothSteepness = 0;
    // Mean differences from an ideal rendering.
    double error = 0, smoothError = 0, repeatedError = 0;
};

Comparison compare(const wxImage& picture, Icon icon) {
    const wxSize size = iconSize(icon) * kScale;
    const wxImage small = iconBundle(icon).GetBitmap(iconSize(icon)).ConvertToImage();
    const wxImage smooth = enlarged(small, size, wxIMAGE_QUALITY_BILINEAR);
    const wxImage repeated = enlarged(small, size, wxIMAGE_QUALITY_NEAREST);
    const wxImage ideal = reference(icon, size);
    return {steepness(picture), steepness(smooth), meanDifference(picture, ideal),
            meanDifference(smooth, ideal), meanDifference(repeated, ideal)};
}

// Repeating each 1x pixel gives (nearly) the ideal 2x picture when the icon's
// edges all lie on the 1x pixel grid.
bool repetitionIsExact(const Comparison& c) {
    return c.repeatedError < 1.0;
}

// A real rendering at twice the size: its edges are much steeper than those
// of the smooth enlargement, and it is much closer to an ideal rendering than
// either enlargement (as close as repetition where repetition is exact).
bool isCrisp(const Comparison& c) {
    return c.steepness > 1.5 * c.smoothSteepness && c.error < 0.25 * c.smoothError &&
           (c.error < 0.5 * c.repeatedError || (repetitionIsExact(c) && c.error < 1.0));
}

void expectCrisp(const wxImage& picture, Icon icon, const std::string& what) {
    SCOPED_TRACE(what + ", " + iconName(icon));
    ASSERT_EQ(picture.GetSize(), iconSize(icon) * kScale);
    const Comparison c = compare(picture, icon);
    EXPECT_TRUE(isCrisp(c)) << "edge steepness " << c.steepness << " (smoothly enlarged "
                            << c.smoothSteepness << "), difference from an ideal rendering "
                            << c.error << " (enlarged " << c.smoothError << " smoothly, "
                            << c.repeatedError << " by repetition)";
}

class HiDpi : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(twoTimesScreen);
        // Every check below assumes the screen really runs at twice the scale.
        ASSERT_EQ(ui->GetContentScaleFactor(), double(kScale));
        ASSERT_EQ(ui->WxToolBar1->GetContentScaleFactor(), double(kScale));
    }
    FrameDriver ui;
};

} // namespace

// A drawing with a slanted line, a circle and a rounded rectangle, drawn with
// the mouse.
void drawSomeShapes(FrameDriver& ui) {
    ui->SetClientSize(400, 300);
    FrameDriver::pump();
    ui.command(ID_TOOL_LINE_1040);
    ui.drag({{20, 30}, {21, 31}, {300, 140}});
    ui.command(ID_TOOL_CIRCLE_1044);
    ui.drag({{120, 160}, {121, 161}, {170, 200}});
    ui.command(ID_TOOL_ROUNDRECTANGLE_1042);
    ui.drag({{250, 180}, {251, 181}, {380, 280}});
}

TEST_F(HiDpi, TheCanvasHasTheScreensPixelsAndEdgesStepByOne) {
    drawSomeShapes(ui);
    const wxImage shown = ui.shown();
    ASSERT_EQ(shown.GetSize(), ui->GetClientSize() * kScale);
    EXPECT_TRUE(samePixels(shown, ui.freshRender()));
    // An enlarged picture would be made of 2 x 2 blocks of one colour; a
    // picture drawn at the screen's pixels has edges within such blocks.
    int splitBlocks = 0;
    for (int y = 0; y + 1 < shown.GetHeight(); y += 2)
        for (int x = 0; x + 1 < shown.GetWidth(); x += 2) {
            const wxColour c = pixelAt(shown, x, y);
            if (pixelAt(shown, x + 1, y) != c || pixelAt(shown, x, y + 1) != c ||
                pixelAt(shown, x + 1, y + 1) != c)
                ++splitBlocks;
        }
    EXPECT_GT(splitBlocks, 100);
}

TEST_F(HiDpi, SavingGivesThePictureAtItsLogicalSizeAsAtScaleOne) {
    drawSomeShapes(ui);
    ui.toggleEditMode();
    ScratchDir dir;
    ASSERT_FALSE(dir.path.empty());
    ModalAnswers answers;
    answers.chooseFile(dir.path, "scaled.bmp");
    ui.command(ID_MNU_SAVE_1007);
    const BmpFile saved = readBmpFile(dir.file("scaled.bmp"));
    ASSERT_TRUE(saved.ok) << saved.error;
    ASSERT_EQ(wxSize(saved.width, saved.height), ui->GetClientSize());
    // The same drawing rendered one pixel to one, without anchors.
    wxBitmap plain(ui->GetClientSize());
    ui->renderDrawing(plain, -1);
    EXPECT_TRUE(samePixels(saved.pixels, plain.ConvertToImage()));
}

TEST_F(HiDpi, EveryIconBundleGivesACrispPictureAtTwiceItsSize) {
    for (Icon icon : kAllIcons) {
        const wxBitmapBundle bundle = iconBundle(icon);
        ASSERT_TRUE(bundle.IsOk()) << iconName(icon);
        expectCrisp(bundle.GetBitmap(iconSize(icon) * kScale).ConvertToImage(), icon, "bundle");
    }
}

// The checks tell enlargements apart: the 1x picture enlarged smoothly never
// passes as crisp, and enlarged by pixel repetition only where repetition
// gives the ideal picture anyway (an icon drawn on the pixel grid).
TEST_F(HiDpi, EnlargedPicturesDoNotPassAsCrisp) {
    int repetitionsTold = 0;
    for (Icon icon : kAllIcons) {
        const wxImage small = iconBundle(icon).GetBitmap(iconSize(icon)).ConvertToImage();
        const wxSize size = iconSize(icon) * kScale;
        EXPECT_FALSE(isCrisp(compare(enlarged(small, size, wxIMAGE_QUALITY_BILINEAR), icon)))
            << iconName(icon);
        const Comparison repeated = compare(enlarged(small, size, wxIMAGE_QUALITY_NEAREST), icon);
        if (repetitionIsExact(repeated))
            continue;
        EXPECT_FALSE(isCrisp(repeated)) << iconName(icon);
        ++repetitionsTold;
    }
    // Most icons have curves or slants, where repetition shows.
    EXPECT_GE(repetitionsTold, int(kAllIcons.size()) - 3);
}

TEST_F(HiDpi, ToolbarToolsDrawFromTheirBundlesAtTheScreensScale) {
    wxToolBar* bar = ui->WxToolBar1;
    size_t checked = 0;
    for (size_t pos = 0; pos < bar->GetToolsCount(); ++pos) {
        const wxToolBarToolBase* tool = bar->GetToolByPos(int(pos));
        if (!tool->IsButton())
            continue;
        SCOPED_TRACE("tool " + std::to_string(tool->GetId()));
        Icon icon{};
        ASSERT_TRUE(lookUp(kToolIcons, tool->GetId(), icon));
        const wxBitmapBundle bundle = tool->GetNormalBitmapBundle();
        ASSERT_TRUE(bundle.IsOk());
        // The toolbar asks for the size that fits its scale.
        const wxBitmap shown = bundle.GetBitmapFor(bar);
        EXPECT_EQ(shown.GetSize(), wxSize(44, 44));
        const wxImage image = bundle.GetBitmap(wxSize(44, 44)).ConvertToImage();
        expectCrisp(image, icon, "toolbar");
        EXPECT_EQ(
            meanDifference(image, iconBundle(icon).GetBitmap(wxSize(44, 44)).ConvertToImage()),
            0.0);
        ++checked;
    }
    EXPECT_EQ(checked, kToolIcons.size());
}

namespace {

void collectItemsWithPictures(const wxMenu* menu, std::vector<const wxMenuItem*>& items) {
    for (const wxMenuItem* item : menu->GetMenuItems()) {
        if (item->GetBitmapBundle().IsOk())
            items.push_back(item);
        if (item->IsSubMenu())
            collectItemsWithPictures(item->GetSubMenu(), items);
    }
}

} // namespace

TEST_F(HiDpi, MenuItemsCarryTheSameCrispPictures) {
    std::vector<const wxMenuItem*> items;
    wxMenuBar* bar = ui->WxMenuBar1;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        collectItemsWithPictures(bar->GetMenu(i), items);
    ASSERT_EQ(items.size(), kMenuIcons.size());
    for (const wxMenuItem* item : items) {
        SCOPED_TRACE("menu item " + std::to_string(item->GetId()));
        Icon icon{};
        ASSERT_TRUE(lookUp(kMenuIcons, item->GetId(), icon));
        const wxImage image = item->GetBitmapBundle().GetBitmap(wxSize(44, 44)).ConvertToImage();
        expectCrisp(image, icon, "menu");
        EXPECT_EQ(
            meanDifference(image, iconBundle(icon).GetBitmap(wxSize(44, 44)).ConvertToImage()),
            0.0);
    }
}

namespace {

// Starts the program on a display of its own at scale 2, moves its window to
// the top left, waits until the screen stops changing and captures it into
// DIR/screen.png. Arguments: DIR and the program.
const char* const kCaptureScript = R"sh(
set -eu
dir=$1 binary=$2
Xvfb -displayfd 3 -screen 0 1700x1300x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
app=""
trap 'kill $app $xvfb 2>/dev/null || true; wait' EXIT
for _ in $(seq 200); do [ -s "$dir/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$dir/display")" GDK_SCALE=2
"$binary" >"$dir/app.log" 2>&1 &
app=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$app" --name '^Ombrel 1\.0$' | head -1)
[ -n "$window" ] || { echo "the program showed no window" >&2; exit 1; }
xdotool windowmove "$window" 0 0
for _ in $(seq 40); do
    sleep 0.25
    import -window root -depth 8 "rgb:$dir/now.rgb"
    cmp -s "$dir/now.rgb" "$dir/before.rgb" 2>/dev/null && break
    mv "$dir/now.rgb" "$dir/before.rgb"
done
import -window root "$dir/screen.png"
)sh";

wxImage screenOfTheProgram(const ScratchDir& dir) {
    const wxString script = dir.path + "/capture.sh";
    wxFile file(script, wxFile::write);
    if (!file.Write(wxString(kCaptureScript)) || !file.Close())
        return wxImage();
    const std::string run = "bash '" + script.ToStdString() + "' '" + dir.path.ToStdString() +
                            "' '" + std::string(OMBREL_BINARY) + "'";
    if (std::system(run.c_str()) != 0)
        return wxImage();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    return wxImage(dir.path + "/screen.png", wxBITMAP_TYPE_PNG);
}

// The colour that covers most of an area of the screen.
wxColour commonestColour(const wxImage& screen, const wxRect& area) {
    std::map<unsigned long, int> counts;
    for (int y = area.y; y <= area.GetBottom(); ++y)
        for (int x = area.x; x <= area.GetRight(); ++x)
            ++counts[(unsigned long)(screen.GetRed(x, y)) << 16 | screen.GetGreen(x, y) << 8 |
                     screen.GetBlue(x, y)];
    const auto top = std::max_element(counts.begin(), counts.end(),
                                      [](auto& a, auto& b) { return a.second < b.second; });
    return wxColour((top->first >> 16) & 255, (top->first >> 8) & 255, top->first & 255);
}

// The picture laid over a background colour.
wxImage over(const wxImage& picture, const wxColour& background) {
    wxImage out(picture.GetSize());
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x) {
            const double a = picture.HasAlpha() ? picture.GetAlpha(x, y) / 255.0 : 1.0;
            auto mix = [a](unsigned char fg, unsigned char bg) {
                return (unsigned char)std::lround(a * fg + (1 - a) * bg);
            };
            out.SetRGB(x, y, mix(picture.GetRed(x, y), background.Red()),
                       mix(picture.GetGreen(x, y), background.Green()),
                       mix(picture.GetBlue(x, y), background.Blue()));
        }
    return out;
}

struct Match {
    double difference; // mean, per channel and pixel; kNoMatch when above it everywhere
    wxPoint place;
};
constexpr double kNoMatch = 20.0;

// Where on the screen, within the given area, the picture differs least from
// what the screen shows.
Match bestMatch(const wxImage& screen, const wxImage& picture, const wxRect& area) {
    const int pw = picture.GetWidth(), ph = picture.GetHeight(), sw = screen.GetWidth();
    const double count = 3.0 * pw * ph;
    const unsigned char* s = screen.GetData();
    const unsigned char* p = picture.GetData();
    Match best{kNoMatch, wxDefaultPosition};
    for (int oy = std::max(area.y, 0);
         oy + ph <= std::min(area.GetBottom() + 1, screen.GetHeight()); ++oy)
        for (int ox = std::max(area.x, 0); ox + pw <= std::min(area.GetRight() + 1, sw); ++ox) {
            const double limit = best.difference * count;
            double sum = 0;
            for (int y = 0; y < ph && sum < limit; ++y) {
                const unsigned char* a = s + 3 * (size_t(oy + y) * sw + ox);
                const unsigned char* b = p + 3 * size_t(y) * pw;
                for (int i = 0; i < 3 * pw; ++i)
                    sum += std::abs(a[i] - b[i]);
            }
            if (sum < limit)
                best = {sum / count, wxPoint(ox, oy)};
        }
    return best;
}

} // namespace

// The real program on a screen at scale 2: each toolbar icon on screen is the
// picture rendered at 44x44, pixel for pixel, and not an enlarged 22x22 one.
TEST_F(HiDpi, TheRealProgramShowsCrispToolbarIcons) {
    const ScratchDir dir;
    const wxImage screen = screenOfTheProgram(dir);
    ASSERT_TRUE(screen.IsOk()) << "could not capture the program on a display at scale 2";
    // The menu bar and toolbar of the window at the top left.
    const wxRect toolbar(0, 0, 1600, 200);
    const wxColour background = commonestColour(screen, toolbar);
    for (Icon icon :
         {Icon::Save, Icon::Close, Icon::Line, Icon::Circle, Icon::Polyline, Icon::Brush}) {
        SCOPED_TRACE(iconName(icon));
        const wxSize size = iconSize(icon) * kScale;
        const wxImage crisp = iconBundle(icon).GetBitmap(size).ConvertToImage();
        const Match found = bestMatch(screen, over(crisp, background), toolbar);
        ASSERT_LT(found.difference, 1.0) << "the 44x44 picture is nowhere on the toolbar";
        // The enlarged 1x picture, placed where the icon is, differs clearly.
        const wxRect around(found.place - wxPoint(3, 3), size + wxSize(6, 6));
        const wxImage small = iconBundle(icon).GetBitmap(iconSize(icon)).ConvertToImage();
        for (wxImageResizeQuality quality : {wxIMAGE_QUALITY_BILINEAR, wxIMAGE_QUALITY_NEAREST})
            EXPECT_GT(bestMatch(screen, over(enlarged(small, size, quality), background), around)
                          .difference,
                      found.difference + 3.0)
                << "resize quality " << int(quality);
    }
}
