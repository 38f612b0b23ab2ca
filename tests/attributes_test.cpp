// Colours, pen width, corner radius and the pen and fill styles: what they do
// to the selected shape, to the shapes drawn next and to the canvas.
#include <gtest/gtest.h>
#include <wx/colordlg.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/textctrl.h>
#include <wx/time.h>
#include <wx/utils.h>

#include "tests/support/Commands.h"
#include "tests/support/ExpectedPixels.h"
#include "tests/support/FrameDriver.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/Screen.h"

namespace {

// Runs the colour, style, pen width and radius commands on a real main window and judges them by
// canvas pixels, shape fields and swatches. A drag draws a shape and leaves it selected; a later
// command changes that shape, while colours, pen width and radius also reach shapes drawn
// afterwards. The two colour dialogs work crosswise: the one that sets the selected shape's
// outline sets the fill of the next shape, and the other the reverse. A PictureWatch is created
// just before the command under test, so that earlier drawing does not count as its repaint.
const wxColour red(255, 0, 0);
const wxColour blue(0, 0, 255);
const wxColour green(0, 160, 0);
const wxColour yellow(255, 255, 0);

// A rectangle spanning (40, 40) to (140, 120): outline on its border, fill inside.
const wxPoint firstOutline(90, 40);
// The centre of the box, (40 + 140) / 2 = 90 and (40 + 120) / 2 = 80, far from the outline on
// every side.
const wxPoint firstFill(90, 80);
// A second one spanning (200, 40) to (300, 120).
const wxPoint secondOutline(250, 40);
// The second box starts 60 pixels to the right of the first, so the samples of one are not touched
// by the other.
const wxPoint secondFill(250, 80);

// Draws with whatever tool is active, so a caller has to choose the rectangle tool first.
void drawFirstRectangle(FrameDriver& ui) {
    ui.drag({{40, 40}, {40, 40}, {140, 120}});
}
// Needs the rectangle tool as well. The tool stays active after a drawing and after New, so
// callers do not choose it again.
void drawSecondRectangle(FrameDriver& ui) {
    ui.drag({{200, 40}, {200, 40}, {300, 120}});
}

// Fetches the picture anew on each call, so the colour reflects the commands run since the last
// one.
wxColour shownAt(FrameDriver& ui, wxPoint p) {
    return pixelAt(ui.shown(), p.x, p.y);
}

// The colour at the middle of a swatch on screen, read back from its window.
wxColour swatchOnScreen(wxTextCtrl* swatch) {
    const wxSize size = swatch->GetClientSize();
    wxBitmap grab(size);
    {
        // Both contexts end with this block, because the bitmap must be released from the memory
        // context before it is converted to an image.
        wxClientDC screen(swatch);
        wxMemoryDC memory(grab);
        memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    }
    return pixelAt(grab.ConvertToImage(), size.x / 2, size.y / 2);
}

// The theme fades an entry's background to a new colour; wait until the
// swatch shows the colour, as long as a machine busy with other tests may take.
bool swatchShows(wxTextCtrl* swatch, const wxColour& colour) {
    // The comparison is exact, so a colour still on its way through the fade does not count.
    return waitUntil([&] { return swatchOnScreen(swatch) == colour; }, 30000);
}

// Rows of one column that are not white: the thickness of a horizontal line.
int thicknessAt(const wxImage& image, int x) {
    // Counts the whole column, so the canvas must hold nothing else at this x. Any shade other
    // than pure white counts, a blended edge row included.
    int n = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        if (pixelAt(image, x, y) != *wxWHITE)
            ++n;
    return n;
}

// A colour command: which dialog it shows, which swatch it recolours and what
// it changes on the selected shape.
struct ColourCommand {
    int id;
    const char* name;
    bool penDialog; // true: dgFgcol and BGCOL, the selected shape's pen; new shapes' fill
};

// The names cross over: the Set Foreground menu item and the Background tool share one dialog and
// swatch, and the other two commands share the second pair.
const ColourCommand colourCommands[] = {
    {ID_MNU_SETFOREGROUND_1010, "SetForegroundMenu", true},
    {ID_TOOL_BACKGROUND_1053, "BackgroundTool", true},
    {ID_MNU_SETBACKGROUND_1011, "SetBackgroundMenu", false},
    {ID_TOOL_FOREGROUND_1058, "ForegroundTool", false},
};

// GoogleTest finds this by the parameter's type and uses it in failure messages in place of raw
// bytes. It has to stay in the same namespace as ColourCommand.
void PrintTo(const ColourCommand& c, std::ostream* os) {
    *os << c.name << " (" << c.id << ")";
}

// Turns the parameter's flag into the dialog and swatch a command should touch, and into the pair
// it should leave alone. The pairing is crosswise: dgFgcol goes with BGCOL, and dgBgcol with
// FGCOL.
class ColourCommandTest : public testing::TestWithParam<ColourCommand> {
protected:
    wxColourDialog* dialogOf(FrameDriver& ui) const {
        return GetParam().penDialog ? ui->dgFgcol : ui->dgBgcol;
    }
    wxColourDialog* otherDialogOf(FrameDriver& ui) const {
        return GetParam().penDialog ? ui->dgBgcol : ui->dgFgcol;
    }
    wxTextCtrl* swatchOf(FrameDriver& ui) const {
        return GetParam().penDialog ? ui->BGCOL : ui->FGCOL;
    }
    wxTextCtrl* otherSwatchOf(FrameDriver& ui) const {
        return GetParam().penDialog ? ui->FGCOL : ui->BGCOL;
    }
};

TEST_P(ColourCommandTest, WithNothingDrawnOnlyTheSwatchAndTheNextShapeChange) {
    FrameDriver ui;
    ModalAnswers answers;
    answers.pickColour(red);
    PictureWatch watch(ui);

    ui.command(GetParam().id);

    EXPECT_EQ(answers.colourDialogsShown, 1);
    EXPECT_EQ(answers.lastColourDialog, dialogOf(ui));
    EXPECT_EQ(dialogOf(ui)->GetColourData().GetColour(), red);
    // Both dialogs start out black, so a command that wrote to the wrong one would show here.
    EXPECT_EQ(otherDialogOf(ui)->GetColourData().GetColour(), *wxBLACK);
    EXPECT_EQ(swatchOf(ui)->GetBackgroundColour(), red);
    EXPECT_EQ(otherSwatchOf(ui)->GetBackgroundColour(), *wxBLACK);
    // The stored background colour can be right while the screen still shows the old one, so the
    // pixels are checked as well.
    EXPECT_TRUE(swatchShows(swatchOf(ui), red));
    EXPECT_EQ(swatchOnScreen(otherSwatchOf(ui)), *wxBLACK);
    EXPECT_FALSE(watch.repainted());

    ui.command(ID_MNU_RECTANGLE_1017);
    drawFirstRectangle(ui);
    // The dialog behind BGCOL gives new shapes their fill, the one behind FGCOL their outline.
    const wxColour fill = GetParam().penDialog ? red : *wxBLACK;
    const wxColour outline = GetParam().penDialog ? *wxBLACK : red;
    EXPECT_EQ(shownAt(ui, firstFill), fill);
    EXPECT_EQ(shownAt(ui, firstOutline), outline);
}

TEST_P(ColourCommandTest, ChangesTheShapeJustDrawnAtOnceAndTheShapesDrawnNext) {
    FrameDriver ui;
    ModalAnswers answers;
    // Yellow outlines and black fills give the two parts different known colours, so the blue
    // chosen later can be traced to exactly one of them.
    answers.pickColour(yellow);
    ui.command(ID_MNU_SETBACKGROUND_1011); // outlines yellow, fills stay black
    ui.command(ID_MNU_RECTANGLE_1017);
    drawFirstRectangle(ui);
    ASSERT_EQ(shownAt(ui, firstOutline), yellow);
    ASSERT_EQ(shownAt(ui, firstFill), *wxBLACK);

    answers.pickColour(blue);
    PictureWatch watch(ui);
    ui.command(GetParam().id);

    EXPECT_TRUE(watch.repainted());
    EXPECT_EQ(swatchOf(ui)->GetBackgroundColour(), blue);
    EXPECT_TRUE(swatchShows(swatchOf(ui), blue));
    // The dialog behind BGCOL sets the selected shape's outline, the one behind FGCOL its fill.
    const wxColour outline = GetParam().penDialog ? blue : yellow;
    const wxColour fill = GetParam().penDialog ? *wxBLACK : blue;
    EXPECT_EQ(shownAt(ui, firstOutline), outline);
    EXPECT_EQ(shownAt(ui, firstFill), fill);
    // The picture on the window must equal a complete new rendering, so an update that left old
    // pixels behind would fail.
    EXPECT_TRUE(samePixels(ui.shown(), ui.freshRender()));

    // New shapes take the colour the other way round.
    drawSecondRectangle(ui);
    // With penDialog true, the first shape now has a blue outline and a black fill, while the
    // second gets a yellow outline and a blue fill. With it false, the first is yellow with blue,
    // and the second blue with black.
    EXPECT_EQ(shownAt(ui, secondOutline), GetParam().penDialog ? yellow : blue);
    EXPECT_EQ(shownAt(ui, secondFill), GetParam().penDialog ? blue : *wxBLACK);
    // Drawing the second shape must not recolour the first.
    EXPECT_EQ(shownAt(ui, firstOutline), outline);
    EXPECT_EQ(shownAt(ui, firstFill), fill);
}

INSTANTIATE_TEST_SUITE_P(AllColourCommands, ColourCommandTest, testing::ValuesIn(colourCommands),
                         [](const testing::TestParamInfo<ColourCommand>& info) {
                             // GoogleTest builds the test's name from this, so each name in the
                             // table must be unique and made of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

TEST(ColourCommands, CancellingChangesNothing) {
    FrameDriver ui;
    ModalAnswers answers;
    ui.command(ID_MNU_RECTANGLE_1017);
    drawFirstRectangle(ui);
    answers.pickColour(green);
    // One command for each dialog turns both dialogs, both swatches and both colours of the shape
    // green. A cancelled dialog that fell back to black would then be noticed.
    ui.command(ID_MNU_SETFOREGROUND_1010);
    ui.command(ID_MNU_SETBACKGROUND_1011);
    ASSERT_EQ(shownAt(ui, firstOutline), green);
    ASSERT_EQ(ui->BGCOL->GetBackgroundColour(), green);
    ASSERT_EQ(ui->FGCOL->GetBackgroundColour(), green);
    const wxImage before = ui.shown();

    answers.cancelColour();
    for (const ColourCommand& c : colourCommands) {
        SCOPED_TRACE(c.name);
        const int shownBefore = answers.colourDialogsShown;
        PictureWatch watch(ui);
        ui.command(c.id);
        // Shows that the dialog really opened; a command that did nothing at all would pass the
        // other checks.
        EXPECT_EQ(answers.colourDialogsShown, shownBefore + 1);
        EXPECT_FALSE(watch.repainted());
        EXPECT_EQ(ui->BGCOL->GetBackgroundColour(), green);
        EXPECT_EQ(ui->FGCOL->GetBackgroundColour(), green);
        EXPECT_EQ(ui->dgFgcol->GetColourData().GetColour(), green);
        EXPECT_EQ(ui->dgBgcol->GetColourData().GetColour(), green);
        EXPECT_TRUE(samePixels(ui.shown(), before));
        EXPECT_EQ(ui->selectedShape()->fgcol, green);
        EXPECT_EQ(ui->selectedShape()->bgcol, green);
    }
}

TEST(StyleCommands, EachStoresItsCodeOnTheSelectedShapeAndRepaints) {
    FrameDriver ui;
    ui.command(ID_MNU_RECTANGLE_1017);
    drawFirstRectangle(ui);
    drawSecondRectangle(ui);
    // The first rectangle is no longer selected and serves as a control: its styles must stay at
    // 100 through every command.
    Object* first = ui->arrObj[0];
    Object* selected = ui->selectedShape();
    ASSERT_EQ(selected, ui->arrObj[1]);
    for (const StyleCommand& c : styleCommands) {
        SCOPED_TRACE(c.id);
        // Start each command from the other value, so a command that stores nothing shows.
        selected->style = selected->bgstyle = c.code == 100 ? 106 : 100;
        // The pen flag tells which of the two fields a command owns; the other one must keep its
        // value.
        const int otherBefore = c.pen ? selected->bgstyle : selected->style;
        PictureWatch watch(ui);
        ui.command(c.id);
        EXPECT_EQ(c.pen ? selected->style : selected->bgstyle, c.code);
        EXPECT_EQ(c.pen ? selected->bgstyle : selected->style, otherBefore);
        EXPECT_EQ(first->style, 100);
        EXPECT_EQ(first->bgstyle, 100);
        EXPECT_TRUE(watch.repainted());
        EXPECT_TRUE(samePixels(ui.shown(), ui.freshRender()));
    }
}

TEST(StyleCommands, DotRemovesTheOutlineAndTransparentFillRemovesTheFill) {
    FrameDriver ui;
    ModalAnswers answers;
    answers.pickColour(red);
    ui.command(ID_MNU_SETBACKGROUND_1011); // red outlines, black fills
    ui.command(ID_MNU_RECTANGLE_1017);
    drawFirstRectangle(ui);
    // The outline is about 2 * (100 + 80) = 360 pixels long, so 300 leaves some room for the
    // corners.
    ASSERT_GT(countPixels(ui.shown(), red), 300);
    ASSERT_EQ(shownAt(ui, firstFill), *wxBLACK);

    ui.command(ID_MNU_DOT_1062);
    EXPECT_EQ(countPixels(ui.shown(), red), 0);
    EXPECT_EQ(shownAt(ui, firstFill), *wxBLACK);

    // Brings the outline back first, so that the next checks can tell a missing fill from a shape
    // that is not drawn at all.
    ui.command(ID_MNU_SOLID_1013);
    ui.command(ID_MNU_FILLTRANSPARENT_1078);
    EXPECT_EQ(shownAt(ui, firstOutline), red);
    EXPECT_EQ(shownAt(ui, firstFill), *wxWHITE);
    // The fill was the only black on the canvas, so not one black pixel may remain.
    EXPECT_EQ(countPixels(ui.shown(), *wxBLACK), 0);

    // A line under "Dot" leaves nothing on the canvas.
    ui.command(ID_MNU_LINE_1016);
    // New clears the rectangle but keeps the line tool chosen just before.
    ui.command(ID_MNU_NEW_1006);
    ui.drag({{20, 200}, {20, 200}, {300, 200}});
    ASSERT_GT(countPixels(ui.shown(), red), 250);
    ui.command(ID_MNU_DOT_1062);
    // Every pixel must be white, so not even a faint trace of the line may stay.
    EXPECT_EQ(countPixels(ui.shown(), *wxWHITE), ui.shown().GetWidth() * ui.shown().GetHeight());
}

TEST(StyleCommands, DashPatterns) {
    FrameDriver ui;
    ui.drag({{20, 200}, {20, 200}, {400, 200}});
    const wxImage solid = ui.shown();
    const int solidPixels = countPixels(solid, *wxBLACK);
    // The line runs from x = 20 to x = 400, which makes at least 380 black pixels when it is
    // unbroken.
    ASSERT_GE(solidPixels, 380);

    ui.command(ID_MNU_SHORTDASH_1063); // "Short dash": a dotted line
    const int dotted = countPixels(ui.shown(), *wxBLACK);
    EXPECT_GT(dotted, 50);
    // Both bounds are needed: the lower one shows that the line is still drawn, the upper one that
    // it has clear gaps.
    EXPECT_LT(dotted, solidPixels * 3 / 4);

    ui.command(ID_MNU_LONGDASH_1065); // "Long Dash"
    const wxImage longDash = ui.shown();
    EXPECT_FALSE(samePixels(longDash, solid));
    // Compared pixel by pixel with the picture of the command before, so length and phase of the
    // dashes must agree too.
    ui.command(ID_MNU_DOTDASH_1066); // "Dot Dash": the same pattern
    EXPECT_TRUE(samePixels(ui.shown(), longDash));
}

// Every command that acts on the selected shape, with a check that it did not.
void expectStyleCommandsDoNothing(FrameDriver& ui) {
    for (const StyleCommand& c : styleCommands) {
        SCOPED_TRACE(c.id);
        PictureWatch watch(ui);
        ui.command(c.id);
        EXPECT_FALSE(watch.repainted());
    }
    for (int spin : {ID_PENWIDTH_1050, ID_ROUNDSPIN_1061}) {
        SCOPED_TRACE(spin);
        PictureWatch watch(ui);
        // Pen width is kept for the next shape even with nothing selected. Setting 1, the width
        // new shapes start with, leaves the drawing that follows in the calling test unchanged.
        ui.setSpin(spin, spin == ID_PENWIDTH_1050 ? 1 : 8);
        EXPECT_FALSE(watch.repainted());
    }
}

TEST(StyleCommands, WithNothingSelectedDoNothingAndAreNotKeptForTheNextShape) {
    FrameDriver ui;
    expectStyleCommandsDoNothing(ui);

    ui.drag({{20, 200}, {20, 200}, {300, 200}});
    Object* line = ui->selectedShape();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->style, 100);
    EXPECT_EQ(line->bgstyle, 100);
    // Checks every pixel along the line, since a dash style kept by mistake would show as a gap.
    // It stops at the first one.
    for (int x = 20; x < 300; ++x)
        ASSERT_EQ(pixelAt(ui.shown(), x, 200), *wxBLACK) << x;
}

TEST(StyleCommands, AfterNewNothingIsSelected) {
    FrameDriver ui;
    ModalAnswers answers;
    ui.command(ID_MNU_RECTANGLE_1017);
    drawFirstRectangle(ui);
    ui.command(ID_MNU_NEW_1006);
    ASSERT_EQ(ui->selectedShape(), nullptr);
    expectStyleCommandsDoNothing(ui);
    answers.pickColour(green);
    // The four commands cover both dialogs, so the next shape gets green for its outline and its
    // fill alike.
    for (const ColourCommand& c : colourCommands) {
        PictureWatch watch(ui);
        ui.command(c.id);
        EXPECT_FALSE(watch.repainted()) << c.name;
    }
    // Only the values for the next shape changed.
    drawSecondRectangle(ui);
    EXPECT_EQ(shownAt(ui, secondOutline), green);
    EXPECT_EQ(shownAt(ui, secondFill), green);
    // Colours carry over to the next shape, but the style commands run before must not.
    EXPECT_EQ(ui->selectedShape()->style, 100);
}

TEST(StyleCommands, AfterBackTookTheSelectedShapeAwayNothingIsSelected) {
    FrameDriver ui;
    ModalAnswers answers;
    ui.command(ID_MNU_RECTANGLE_1017);
    drawFirstRectangle(ui);
    drawSecondRectangle(ui);
    // Takes away the newest shape, moving it from arrObj to arrBack, and does not select the one
    // that remains.
    ui.command(ID_MNU_BACK_1084);
    // One rectangle is still drawn: itemsCount is the index of the last shape, so 0 does not mean
    // an empty drawing.
    ASSERT_EQ(ui->itemsCount, 0);
    ASSERT_EQ(ui->selectedShape(), nullptr);
    const wxImage before = ui.shown();

    expectStyleCommandsDoNothing(ui);
    answers.pickColour(green);
    for (const ColourCommand& c : colourCommands) {
        PictureWatch watch(ui);
        ui.command(c.id);
        EXPECT_FALSE(watch.repainted()) << c.name;
    }
    EXPECT_TRUE(samePixels(ui.shown(), before));
    // Checks the shape still drawn and the one taken away, as a stray write could land on either.
    // All values must be those of a new shape.
    for (Object* shape : {ui->arrObj[0], ui->arrBack[0]}) {
        EXPECT_EQ(shape->style, 100);
        EXPECT_EQ(shape->bgstyle, 100);
        EXPECT_EQ(shape->fgcol, *wxBLACK);
        EXPECT_EQ(shape->bgcol, *wxBLACK);
        EXPECT_EQ(shape->width, 1);
    }
}

TEST(PenWidthControl, WithNothingSelectedIsKeptForTheNextShape) {
    FrameDriver ui;
    PictureWatch watch(ui);
    ui.setSpin(ID_PENWIDTH_1050, 5);
    EXPECT_FALSE(watch.repainted());
    ui.drag({{20, 200}, {20, 200}, {300, 200}});
    EXPECT_EQ(ui->selectedShape()->width, 5);
    // Measured at x = 150, well inside the line, so its ends have no influence on the count.
    EXPECT_EQ(thicknessAt(ui.shown(), 150), 5);
}

TEST(PenWidthControl, ThickensTheSelectedShape) {
    FrameDriver ui;
    ui.drag({{20, 200}, {20, 200}, {300, 200}});
    ASSERT_EQ(thicknessAt(ui.shown(), 150), 1);
    PictureWatch watch(ui);
    // The line was drawn 1 pixel wide, so both the field and the picture have to change to reach
    // 7.
    ui.setSpin(ID_PENWIDTH_1050, 7);
    EXPECT_TRUE(watch.repainted());
    EXPECT_EQ(ui->selectedShape()->width, 7);
    EXPECT_EQ(thicknessAt(ui.shown(), 150), 7);
    EXPECT_TRUE(samePixels(ui.shown(), ui.freshRender()));
}

TEST(RoundControl, ChangesTheRadiusOfAnyKindButShowsOnlyOnRoundedRectangles) {
    struct Kind {
        int toolId;
        bool rounded;
    };
    const Kind kinds[] = {{ID_MNU_LINE_1016, false},    {ID_MNU_RECTANGLE_1017, false},
                          {ID_MNU_CIRCLE_1018, false},  {ID_MNU_POLYLINE_1019, false},
                          {ID_MNU_ELLIPSA_1072, false}, {ID_MNU_ROUNDRECTANGLE_1071, true}};
    FrameDriver ui;
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.toolId);
        ui.command(ID_MNU_NEW_1006);
        // Nothing is selected after New, so this radius is kept for the shape drawn next. It also
        // replaces the 40 set at the end of the round before.
        ui.setSpin(ID_ROUNDSPIN_1061, 8);
        ui.command(k.toolId);
        ui.drag({{200, 40}, {200, 40}, {250, 80}, {300, 120}});
        const wxImage before = ui.shown();
        // The corner of the box: on the outline only when the corner is square.
        if (k.rounded) {
            // A radius of 8 curves the outline inwards, which leaves the very corner of the box
            // white. With radius 0 the same point lies on the outline and turns black.
            EXPECT_EQ(pixelAt(before, 200, 40), *wxWHITE);
        }

        PictureWatch watch(ui);
        ui.setSpin(ID_ROUNDSPIN_1061, 0);
        // The repaint is expected for every kind, including those whose picture stays the same.
        EXPECT_TRUE(watch.repainted());
        EXPECT_EQ(ui->selectedShape()->r, 0);
        if (k.rounded) {
            EXPECT_EQ(pixelAt(ui.shown(), 200, 40), *wxBLACK);
            EXPECT_FALSE(samePixels(ui.shown(), before));
        } else {
            EXPECT_TRUE(samePixels(ui.shown(), before));
        }
        ui.setSpin(ID_ROUNDSPIN_1061, 40);
        EXPECT_EQ(ui->selectedShape()->r, 40);
        // One line covers both cases: a rounded rectangle must differ from its picture at radius
        // 8, and any other kind must equal it. The box is 100 by 80, so 40 is half its shorter
        // side.
        EXPECT_EQ(k.rounded, !samePixels(ui.shown(), before));
        EXPECT_TRUE(samePixels(ui.shown(), ui.freshRender()));
    }
}

} // namespace
