/*
 * Turns a seed into a list of shape recipes and feeds such lists to a check, seed after seed. All
 * values come from one generator in sequence, so adding, removing or reordering a draw changes
 * what later draws give for the same seed.
 */
#include "tests/support/RandomDrawings.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <string>

std::vector<ShapeRecipe> randomDrawing(unsigned seed, wxSize canvas) {
    std::mt19937 random(seed);
    // Both limits are included.
    auto pick = [&](int lowest, int highest) {
        return std::uniform_int_distribution<int>(lowest, highest)(random);
    };
    auto near = [&] { return wxPoint(pick(-100, canvas.x + 100), pick(-100, canvas.y + 100)); };
    // Far enough that a drag by the middle anchor, which keeps the two
    // points' distance, leaves them within the format's million.
    auto anywhere = [&] {
        if (pick(0, 9) == 0)
            return wxPoint(pick(-450000, 450000), pick(-450000, 450000));
        return near();
    };
    auto colour = [&] { return wxColour(pick(0, 255), pick(0, 255), pick(0, 255)); };
    // Zero is possible, so empty drawings are tested too.
    std::vector<ShapeRecipe> shapes(pick(0, 50), ShapeRecipe{ShapeKind::Line, {}, {}});
    for (ShapeRecipe& s : shapes) {
        // The fixed limits here and below need at least 6 entries in kinds, 10 in penStyles and 6
        // in fillStyles.
        s.kind = kinds[pick(0, 5)];
        s.from = anywhere();
        // About half the circles get a second point within 80 pixels of the first on each axis;
        // the others are spread like the remaining kinds.
        s.to = s.kind == ShapeKind::Circle && pick(0, 1) == 0
                   ? s.from + wxPoint(pick(-80, 80), pick(-80, 80))
                   : anywhere();
        s.width = pick(0, 3) == 0 ? pick(1, 100) : pick(1, 8);
        s.pen = penStyles[pick(0, 9)];
        s.fill = fillStyles[pick(0, 5)];
        s.outline = colour();
        s.inside = colour();
        s.radius = pick(0, 100);
        if (s.kind == ShapeKind::Polyline)
            for (int i = pick(0, 120); i > 0; --i)
                s.more.push_back(anywhere());
        s.moved = pick(0, 5) == 0;
        s.movedTo = near();
    }
    return shapes;
}

namespace {

// An unset or empty variable gives the default, while text that does not start with a number gives
// 0.
unsigned fromEnvironment(const char* name, unsigned otherwise) {
    const char* value = std::getenv(name);
    return value && *value ? static_cast<unsigned>(std::strtoul(value, nullptr, 10)) : otherwise;
}

} // namespace

void forEachRandomDrawing(wxSize canvas,
                          const std::function<void(const std::vector<ShapeRecipe>&)>& check) {
    const unsigned first = fromEnvironment("OMBREL_SEED", 1);
    const unsigned count = fromEnvironment("OMBREL_DRAWINGS", 8);
    // Starting at 5 with a count of 3 runs seeds 5, 6 and 7.
    for (unsigned seed = first; seed < first + count; ++seed) {
        SCOPED_TRACE("OMBREL_SEED=" + std::to_string(seed) + " OMBREL_DRAWINGS=1 replays it");
        check(randomDrawing(seed, canvas));
        // Also true for a failure recorded earlier in the same test, in which case one drawing
        // runs.
        if (testing::Test::HasFailure())
            return;
    }
}
