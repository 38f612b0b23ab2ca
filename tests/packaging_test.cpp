// The application icon that gets installed: the PNG sizes in packaging/icons
// are the palette picture (resources/icons/palette.svg) at those sizes, the
// same picture the program itself shows, and not stale or foreign ones.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <wx/ffile.h>
#include <wx/image.h>

#include "resources/Icons.h"

namespace {

const wxString kSourceDir = OMBREL_SOURCE_DIR;

wxImage loadPng(const wxString& path) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage image;
    image.LoadFile(path, wxBITMAP_TYPE_PNG);
    return image;
}

wxImage rendered(Icon icon, int size) {
    return iconBundle(icon).GetBitmap(wxSize(size, size)).ConvertToImage();
}

// Mean difference per channel and pixel of two pictures of one size, each
// laid over white (so fully transparent pixels count as white whatever their colour).
double meanDifference(const wxImage& a, const wxImage& b) {
    double sum = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x) {
            const double alphaA = a.HasAlpha() ? a.GetAlpha(x, y) / 255.0 : 1.0;
            const double alphaB = b.HasAlpha() ? b.GetAlpha(x, y) / 255.0 : 1.0;
            auto overWhite = [](double alpha, unsigned char c) {
                return alpha * c + (1 - alpha) * 255;
            };
            sum += std::abs(overWhite(alphaA, a.GetRed(x, y)) - overWhite(alphaB, b.GetRed(x, y)));
            sum +=
                std::abs(overWhite(alphaA, a.GetGreen(x, y)) - overWhite(alphaB, b.GetGreen(x, y)));
            sum +=
                std::abs(overWhite(alphaA, a.GetBlue(x, y)) - overWhite(alphaB, b.GetBlue(x, y)));
        }
    return sum / (3.0 * a.GetWidth() * a.GetHeight());
}

wxString readText(const wxString& path) {
    wxFFile file(path, "rb");
    wxString text;
    if (!file.IsOpened() || !file.ReadAll(&text))
        return "";
    return text;
}

} // namespace

// Two renderers never agree to the last bit on edges; the PNGs come from
// another SVG renderer than the program's, so a small difference is allowed.
// A different picture, or the palette drawn at another size, is far off.
TEST(ApplicationIcon, EveryPngSizeIsThePalettePictureAtThatSize) {
    for (int size : {16, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE("size " + std::to_string(size));
        const wxImage png =
            loadPng(kSourceDir + wxString::Format("/packaging/icons/ombrel-%d.png", size));
        ASSERT_TRUE(png.IsOk());
        ASSERT_EQ(png.GetSize(), wxSize(size, size));
        ASSERT_TRUE(png.HasAlpha()) << "the icon needs a transparent background";
        EXPECT_EQ(png.GetAlpha(0, 0), 0) << "the corner is transparent";

        const double own = meanDifference(png, rendered(Icon::Palette, size));
        EXPECT_LT(own, 6.0);
        for (Icon other : {Icon::Brush, Icon::Circle, Icon::NewDocument})
            EXPECT_GT(meanDifference(png, rendered(other, size)), own + 30.0)
                << "icon #" << int(other);
        const wxImage smaller = rendered(Icon::Palette, size * 3 / 4)
                                    .Size(wxSize(size, size), wxPoint(size / 8, size / 8));
        EXPECT_GT(meanDifference(png, smaller), own + 15.0) << "the palette, smaller";
    }
}

// The scalable icon that gets installed is the file the program embeds.
TEST(ApplicationIcon, ScalableIconIsThePictureTheProgramShows) {
    const wxString svg = readText(kSourceDir + "/resources/icons/palette.svg");
    ASSERT_FALSE(svg.empty());
    EXPECT_EQ(svg, wxString(iconSvg(Icon::Palette)));
    EXPECT_EQ(iconSize(Icon::Palette), wxSize(32, 32));
}
