/*
 * Drags one horizontal line with the mouse, then checks a pixel on it, one below it and a fresh
 * rendering.
 */
#include <gtest/gtest.h>

#include "support/FrameDriver.h"

TEST(Smoke, LineDrawnWithTheMouseShowsOnTheCanvas) {
    FrameDriver ui;
    ui.drag({{20, 20}, {20, 20}, {120, 20}});
    const wxImage shown = ui.shown();
    ASSERT_TRUE(shown.IsOk());
    EXPECT_EQ(pixelAt(shown, 70, 20), *wxBLACK);
    EXPECT_EQ(pixelAt(shown, 70, 40), *wxWHITE);
    EXPECT_TRUE(samePixels(shown, ui.freshRender()));
}
