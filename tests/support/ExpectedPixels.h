// Checking colours at points of a picture, with messages that say what
// differs.
#pragma once

#include <gtest/gtest.h>
#include <ostream>
#include <vector>
#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

// Colours in test messages as (r, g, b).
void PrintTo(const wxColour& colour, std::ostream* os);

// A colour expected at a point of the canvas.
struct Expect {
    wxPoint at; // in canvas pixels
    wxColour colour;
};
// True when the image has every expected colour.
bool showsAll(const wxImage& image, const std::vector<Expect>& expected);
// A failure that lists each expected colour the image does not have.
testing::AssertionResult mismatches(const wxImage& image, const std::vector<Expect>& expected);
