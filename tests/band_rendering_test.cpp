// A full rendering shared out over threads gives the very pixels of one
// painted on one thread through the toolkit's device context: random drawings
// of every kind, pen width, pen style and fill style (hatches too), with
// translucent colours, at display scales 1 and 2, up to 10,000 shapes; the
// canvas of the real window, and the PNG and BMP it saves, decoded by
// ImageMagick.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "frame/CanvasScene.h"
#include "platform/WorkerPool.h"
#include "shapes/ShapeFactory.h"
#include "tests/support/BmpReader.h"
#include "tests/support/FrameDriver.h"
#include "tests/support/Processes.h"
#include "tests/support/Scratch.h"

namespace {

using Shapes = std::vector<std::unique_ptr<Object>>;

// The choices of the Object Fill menu.
const StyleChoice fills[] = {StyleSolid,      StyleTransparent,     StyleStipple,
                             StyleCrossHatch, StyleHorizontalHatch, StyleVerticalHatch};

// `count` shapes over a canvas of `size` from `seed`: every kind, pen width
// 1 to 9, every pen and fill style, colours now and then translucent, some
// reaching beyond the canvas.
Shapes randomDrawing(unsigned seed, int count, wxSize size) {
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto colour = [&] {
        const int alpha = pick(0, 3) == 0 ? pick(40, 220) : 255;
        return wxColour(pick(0, 255), pick(0, 255), pick(0, 255), alpha);
    };
    Shapes shapes;
    for (int i = 0; i < count; ++i) {
        const Point from(pick(-40, size.x + 40), pick(-40, size.y + 40));
        const int reach = pick(0, 19) == 0 ? 400 : 90;
        auto shape = makeShape(static_cast<ShapeKind>(pick(0, 5)), from, pick(-2, 30));
        shape->setPoint(Point(from.x + pick(-reach, reach), from.y + pick(-reach, reach)));
        if (dynamic_cast<Poly*>(shape.get()))
            for (int k = pick(0, 30); k > 0; --k)
                shape->setPoint(Point(from.x + pick(-150, 150), from.y + pick(-150, 150)));
        shape->setParams(pick(1, 9), colour(), colour());
        shape->setFill(pick(StyleSolid, StyleTransparent));
        shape->setBgFill(fills[pick(0, 5)]);
        shapes.push_back(std::move(shape));
    }
    return shapes;
}

std::vector<Object*> pointers(const Shapes& shapes) {
    std::vector<Object*> all;
    for (const auto& s : shapes)
        all.push_back(s.get());
    return all;
}

// The drawing painted on a picture of `size` at `scale`: on one thread as
// the toolkit paints it, or by renderWhole with the pool.
wxImage painted(const Shapes& shapes, wxSize size, double scale, int select, WorkerPool* pool,
                bool* onPool = nullptr) {
    wxBitmap picture = canvasPicture(size, scale);
    {
        wxMemoryDC dc(picture);
        const std::vector<Object*> all = pointers(shapes);
        if (pool) {
            const bool banded =
                renderWhole(dc, all.data(), static_cast<int>(all.size()), select, pool);
            if (onPool)
                *onPool = banded;
        } else {
            paintOnWhite(dc, all.data(), static_cast<int>(all.size()), select);
        }
    }
    return picture.ConvertToImage();
}

std::string firstDifference(const wxImage& a, const wxImage& b) {
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize())
        return "sizes differ";
    const unsigned char *p = a.GetData(), *q = b.GetData();
    for (size_t i = 0; i < static_cast<size_t>(a.GetWidth()) * a.GetHeight() * 3; ++i)
        if (p[i] != q[i])
            return "device pixel " + std::to_string(i / 3 % a.GetWidth()) + "," +
                   std::to_string(i / 3 / a.GetWidth());
    return "";
}

class BandRendering : public testing::TestWithParam<double> {
protected:
    void SetUp() override {
        if (!DirectPainting::available)
            GTEST_SKIP() << "shapes paint through the toolkit on this release";
    }
};

TEST_P(BandRendering, RandomDrawingsMatchTheToolkitsOneThreadRendering) {
    const double scale = GetParam();
    const wxSize size(640, 480);
    WorkerPool two(2), four(4);
    for (int count : {150, 2000, 10000})
        for (int select : {-1, 1}) {
            if (count == 10000 && select == 1)
                continue;
            const Shapes shapes = randomDrawing(static_cast<unsigned>(count + select), count, size);
            const wxImage one = painted(shapes, size, scale, select, nullptr);
            for (WorkerPool* pool : {&two, &four}) {
                bool onPool = false;
                const wxImage many = painted(shapes, size, scale, select, pool, &onPool);
                EXPECT_TRUE(onPool) << count << " shapes";
                EXPECT_EQ(firstDifference(many, one), "")
                    << count << " shapes, select " << select << ", " << pool->size() << " threads";
            }
        }
}

// A drawing too small to gain from threads is painted on this thread.
TEST_P(BandRendering, SmallDrawingsStayOnOneThread) {
    const wxSize size(640, 480);
    WorkerPool pool(2);
    const Shapes shapes = randomDrawing(5, 20, size);
    bool onPool = true;
    const wxImage many = painted(shapes, size, GetParam(), -1, &pool, &onPool);
    EXPECT_FALSE(onPool);
    EXPECT_EQ(firstDifference(many, painted(shapes, size, GetParam(), -1, nullptr)), "");
}

INSTANTIATE_TEST_SUITE_P(Scales, BandRendering, testing::Values(1.0, 2.0),
                         [](const testing::TestParamInfo<double>& info) {
                             return "scale" + std::to_string(static_cast<int>(info.param));
                         });

wxImage decodeWithImageMagick(const wxString& file, wxSize size) {
    const wxString raw = file + ".rgb";
    const RunResult result = runProgram(
        {"convert", file.utf8_string(), "-depth", "8", "rgb:" + raw.utf8_string()}, {}, 120000);
    EXPECT_EQ(result.status, 0) << result.output;
    const std::vector<unsigned char> rgb = readFileBytes(raw);
    if (rgb.size() != static_cast<size_t>(size.x) * size.y * 3)
        return wxImage();
    wxImage image(size.x, size.y, false);
    std::copy(rgb.begin(), rgb.end(), image.GetData());
    return image;
}

void writeFile(const wxString& path, const std::vector<unsigned char>& bytes) {
    FILE* file = fopen(path.utf8_string().c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    fclose(file);
}

// The window renders on its threads: the canvas after a full rendering, and
// the saved PNG and BMP, equal the drawing painted on one thread.
TEST(BandRenderingWindow, CanvasAndSavedPicturesMatchTheOneThreadRendering) {
    if (!DirectPainting::available)
        GTEST_SKIP() << "shapes paint through the toolkit on this release";
    FrameDriver ui(wxSize(640, 480));
    EXPECT_EQ(ui->renderThreads(), WorkerPool::cores() > 1 ? WorkerPool::cores() : 0u);
    ui->renderOnThreads(3);
    for (auto& shape : randomDrawing(21, 3000, ui->GetClientSize()))
        ui->appendShape(shape.release());
    const long before = ui->pictureCache().counters().fullRenders;
    ui->drawingChanged();
    ui->paint(true);
    ASSERT_EQ(ui->pictureCache().counters().fullRenders, before + 1);
    ASSERT_EQ(ui->pictureCache().counters().renderedOnThreads, 1);
    EXPECT_EQ(firstDifference(ui.shown(), ui.freshRender()), "");

    const wxSize size = ui->GetClientSize();
    wxBitmap plain;
    plain.CreateWithDIPSize(size, 1.0);
    ui->renderDrawing(plain, 0);
    const wxImage expected = plain.ConvertToImage();
    ScratchDir dir;
    for (PictureFormat format : {PictureFormat::Png, PictureFormat::Bmp}) {
        std::vector<unsigned char> bytes;
        ASSERT_TRUE(ui->pictureBytes(format, size, bytes));
        const wxString file = dir.file(format == PictureFormat::Png ? "a.png" : "a.bmp");
        writeFile(file, bytes);
        EXPECT_EQ(firstDifference(decodeWithImageMagick(file, size), expected), "") << file;
    }
    ui.close();
}

} // namespace
