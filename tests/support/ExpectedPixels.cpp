/*
 * Compares chosen pixels of an image with expected colours. showsAll answers yes or no and stops
 * at the first difference, while mismatches goes through the whole list and describes each one;
 * both read through pixelAt.
 */
#include "tests/support/ExpectedPixels.h"

#include "tests/support/FrameDriver.h"

void PrintTo(const wxColour& colour, std::ostream* os) {
    if (!colour.IsOk()) {
        *os << "(invalid colour)";
        return;
    }
    *os << "(" << int(colour.Red()) << ", " << int(colour.Green()) << ", " << int(colour.Blue())
        << ")";
}

bool showsAll(const wxImage& image, const std::vector<Expect>& expected) {
    for (const Expect& e : expected)
        if (pixelAt(image, e.at.x, e.at.y) != e.colour)
            return false;
    return true;
}

// The result is a failure even when every pixel matches, so use it to explain a false showsAll,
// not to decide.
testing::AssertionResult mismatches(const wxImage& image, const std::vector<Expect>& expected) {
    testing::AssertionResult failure = testing::AssertionFailure();
    for (const Expect& e : expected) {
        const wxColour c = pixelAt(image, e.at.x, e.at.y);
        if (c != e.colour)
            failure << "at " << e.at.x << "," << e.at.y << ": (" << int(c.Red()) << ", "
                    << int(c.Green()) << ", " << int(c.Blue()) << ") instead of ("
                    << int(e.colour.Red()) << ", " << int(e.colour.Green()) << ", "
                    << int(e.colour.Blue()) << "); ";
    }
    return failure;
}
