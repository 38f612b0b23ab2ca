// Full renderings shared out over threads, without the toolkit: seeded random
// drawings of plain shapes (every kind, pen width, pen style and fill style,
// hatches too, translucent colours, anchors shown and hidden) painted at
// display scales 1 and 2 in bands on a worker pool of several sizes, against
// the same drawing painted as one band on this thread, byte for byte. This
// program touches no toolkit object, so it also runs under ThreadSanitizer.
#include <gtest/gtest.h>

#include <cairo.h>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>
#include <wx/brush.h>
#include <wx/pen.h>

#include "platform/WorkerPool.h"
#include "shapes/BandRendering.h"

namespace {

const int penStyles[] = {
    wxPENSTYLE_SOLID,          wxPENSTYLE_TRANSPARENT,      wxPENSTYLE_DOT,
    wxPENSTYLE_LONG_DASH,      wxPENSTYLE_SHORT_DASH,       wxPENSTYLE_DOT_DASH,
    wxPENSTYLE_CROSS_HATCH,    wxPENSTYLE_HORIZONTAL_HATCH, wxPENSTYLE_VERTICAL_HATCH,
    wxPENSTYLE_BDIAGONAL_HATCH};
const int brushStyles[] = {wxBRUSHSTYLE_SOLID,          wxBRUSHSTYLE_TRANSPARENT,
                           wxBRUSHSTYLE_CROSS_HATCH,    wxBRUSHSTYLE_HORIZONTAL_HATCH,
                           wxBRUSHSTYLE_VERTICAL_HATCH, wxBRUSHSTYLE_CROSSDIAG_HATCH};

// A drawing and the polylines' points its shapes point into.
struct Drawing {
    std::vector<StraightShape> shapes;
    std::vector<std::unique_ptr<std::vector<Point>>> polylines;
};

// Bounds as generous as any shape's own: its points, its radius and pen.
wxRect boundsOf(const StraightShape& s) {
    int left = std::min(s.start.x, s.next.x), right = std::max(s.start.x, s.next.x);
    int top = std::min(s.start.y, s.next.y), bottom = std::max(s.start.y, s.next.y);
    for (int i = 0; i < s.segments; ++i) {
        left = std::min(left, s.points[i].x);
        right = std::max(right, s.points[i].x);
        top = std::min(top, s.points[i].y);
        bottom = std::max(bottom, s.points[i].y);
    }
    // Corners rounder than the box swing out of it (a negative radius is a
    // fraction of the shorter side).
    const wxRect box(left, top, right - left, bottom - top);
    const int radius = s.kind == StraightShape::Kind::RoundedRectangle
                           ? static_cast<int>(std::ceil(cornerRadius(s.radius, box)))
                           : s.radius;
    const int reach = radius * 2 + s.paint.penWidth + 8;
    return wxRect(left - reach, top - reach, right - left + 2 * reach, bottom - top + 2 * reach);
}

Drawing randomDrawing(unsigned seed, int count, int width, int height) {
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto colour = [&] {
        const int alpha = pick(0, 3) == 0 ? pick(40, 220) : 255; // now and then translucent
        return PlainColour{
            static_cast<std::uint8_t>(pick(0, 255)), static_cast<std::uint8_t>(pick(0, 255)),
            static_cast<std::uint8_t>(pick(0, 255)), static_cast<std::uint8_t>(alpha), true};
    };
    Drawing drawing;
    for (int i = 0; i < count; ++i) {
        StraightShape s;
        s.kind = static_cast<StraightShape::Kind>(pick(1, 6));
        s.paint = PlainPaint{colour(), pick(1, 9), penStyles[pick(0, 9)], colour(),
                             brushStyles[pick(0, 5)]};
        s.start = Point(pick(-40, width + 40), pick(-40, height + 40));
        const int reach = pick(0, 9) == 0 ? 400 : 90;
        s.next = Point(s.start.x + pick(-reach, reach), s.start.y + pick(-reach, reach));
        if (s.kind == StraightShape::Kind::RoundedRectangle)
            s.radius = pick(-2, 30);
        if (s.kind == StraightShape::Kind::Circle)
            s.radius = pick(0, 120);
        if (s.kind == StraightShape::Kind::Polyline) {
            auto points = std::make_unique<std::vector<Point>>();
            for (int k = pick(1, 40); k > 0; --k)
                points->push_back(Point(s.start.x + pick(-150, 150), s.start.y + pick(-150, 150)));
            s.points = points->data();
            s.segments = static_cast<int>(points->size());
            drawing.polylines.push_back(std::move(points));
        }
        s.bounds = boundsOf(s);
        drawing.shapes.push_back(s);
    }
    return drawing;
}

// A picture of `width` x `height` logical pixels at `scale`, painted in
// `bands` bands by `pool` (on this thread without one); its bytes.
std::vector<unsigned char> render(const Drawing& drawing, int width, int height, double scale,
                                  int select, int bands, WorkerPool* pool) {
    const int w = static_cast<int>(width * scale), h = static_cast<int>(height * scale);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    PictureRows rows;
    EXPECT_TRUE(PictureRows::of(cr, StraightCanvas{cr, scale, true}, rows));
    TaskRunner run;
    if (pool)
        run = [pool](int n, const std::function<void(int)>& task) { pool->run(n, task); };
    renderInBands(run, rows, drawing.shapes, select, bands);
    cairo_surface_mark_dirty(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<unsigned char> bytes;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* pixel = data + static_cast<size_t>(y) * rows.stride + 4 * x;
            bytes.insert(bytes.end(), pixel, pixel + 3); // the unused fourth byte left out
        }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return bytes;
}

std::string firstDifference(const std::vector<unsigned char>& a,
                            const std::vector<unsigned char>& b, int w) {
    if (a.size() != b.size())
        return "sizes differ";
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return "device pixel " + std::to_string(i / 3 % w) + "," + std::to_string(i / 3 / w);
    return "";
}

int paintedPixels(const std::vector<unsigned char>& bytes) {
    int n = 0;
    for (size_t i = 0; i + 2 < bytes.size(); i += 3)
        n += bytes[i] != 255 || bytes[i + 1] != 255 || bytes[i + 2] != 255;
    return n;
}

class BandThreads : public testing::TestWithParam<double> {};

TEST_P(BandThreads, RandomDrawingsAreTheSameOnOneThreadAndOnMany) {
    if (!DirectPainting::available)
        GTEST_SKIP() << "shapes paint through the toolkit on this release";
    const double scale = GetParam();
    const int width = 400, height = 300;
    WorkerPool pools[] = {WorkerPool(1), WorkerPool(2), WorkerPool(4)};
    for (unsigned seed : {11u, 12u})
        for (int select : {-1, 1}) {
            const Drawing drawing = randomDrawing(seed, 400, width, height);
            const auto one = render(drawing, width, height, scale, select, 1, nullptr);
            ASSERT_GT(paintedPixels(one), static_cast<int>(one.size() / 3 / 4));
            for (WorkerPool& pool : pools)
                for (int bands : {2, 3, 7, 16}) {
                    const auto many = render(drawing, width, height, scale, select, bands, &pool);
                    EXPECT_EQ(firstDifference(many, one, static_cast<int>(width * scale)), "")
                        << "seed " << seed << " select " << select << " threads " << pool.size()
                        << " bands " << bands;
                }
        }
}

// Where bands meet: a dashed ellipse, a wide slanted line, a hatched box and
// a wide dotted polyline across the edge between two bands, at every offset
// from it, against one band.
TEST_P(BandThreads, ShapesAcrossABandsEdgeAreTheSame) {
    if (!DirectPainting::available)
        GTEST_SKIP() << "shapes paint through the toolkit on this release";
    const double scale = GetParam();
    const int width = 160, height = 100; // two bands meet at logical row 50
    WorkerPool pool(2);
    for (int offset = -12; offset <= 12; ++offset) {
        Drawing drawing;
        const int edge = height / 2 + offset;
        const PlainColour ink{20, 40, 200, 255, true}, fill{200, 60, 10, 160, true};
        auto add = [&](StraightShape::Kind kind, Point a, Point b, PlainPaint paint) {
            StraightShape s;
            s.kind = kind;
            s.paint = paint;
            s.start = a;
            s.next = b;
            s.bounds = boundsOf(s);
            drawing.shapes.push_back(s);
        };
        add(StraightShape::Kind::Ellipse, Point(5, edge - 17), Point(60, edge + 23),
            PlainPaint{ink, 3, wxPENSTYLE_DOT_DASH, fill, wxBRUSHSTYLE_TRANSPARENT});
        add(StraightShape::Kind::Line, Point(60, edge - 30), Point(95, edge + 31),
            PlainPaint{ink, 9, wxPENSTYLE_SOLID, fill, wxBRUSHSTYLE_SOLID});
        add(StraightShape::Kind::Rectangle, Point(100, edge - 20), Point(150, edge + 19),
            PlainPaint{ink, 1, wxPENSTYLE_SOLID, fill, wxBRUSHSTYLE_CROSS_HATCH});
        add(StraightShape::Kind::RoundedRectangle, Point(20, edge - 5), Point(140, edge + 6),
            PlainPaint{fill, 5, wxPENSTYLE_VERTICAL_HATCH, ink, wxBRUSHSTYLE_HORIZONTAL_HATCH});
        for (int select : {-1, 1}) {
            const auto one = render(drawing, width, height, scale, select, 1, nullptr);
            const auto two = render(drawing, width, height, scale, select, 2, &pool);
            EXPECT_EQ(firstDifference(two, one, static_cast<int>(width * scale)), "")
                << "edge at " << edge << " select " << select;
        }
    }
}

// Ten thousand shapes on a canvas of the window's usual size.
TEST_P(BandThreads, TenThousandShapesAreTheSame) {
    if (!DirectPainting::available)
        GTEST_SKIP() << "shapes paint through the toolkit on this release";
    const double scale = GetParam();
    const int width = 800, height = 600;
    const Drawing drawing = randomDrawing(13, 10000, width, height);
    WorkerPool pool(0);
    const auto one = render(drawing, width, height, scale, -1, 1, nullptr);
    const auto many = render(drawing, width, height, scale, -1,
                             bandsFor(static_cast<int>(height * scale), pool.size()), &pool);
    EXPECT_EQ(firstDifference(many, one, static_cast<int>(width * scale)), "");
}

INSTANTIATE_TEST_SUITE_P(Scales, BandThreads, testing::Values(1.0, 2.0),
                         [](const testing::TestParamInfo<double>& info) {
                             return "scale" + std::to_string(static_cast<int>(info.param));
                         });

// Every task of a batch runs once, batch after batch, on pools of every size.
TEST(WorkerPool, RunsEveryTaskOnceAndWaitsForAll) {
    for (unsigned threads : {1u, 2u, 5u}) {
        WorkerPool pool(threads);
        EXPECT_EQ(pool.size(), threads);
        for (int round = 0; round < 50; ++round) {
            std::vector<int> runs(static_cast<size_t>(round % 9 + 1), 0);
            pool.run(static_cast<int>(runs.size()), [&](int i) { ++runs[static_cast<size_t>(i)]; });
            EXPECT_EQ(runs, std::vector<int>(runs.size(), 1)) << "threads " << threads;
        }
    }
    EXPECT_EQ(WorkerPool(0).size(), WorkerPool::cores());
}

} // namespace
