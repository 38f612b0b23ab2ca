// The About window: opened by "About Ombrel", independent of the main window
// and of other About windows, fixed in size, with its texts and picture.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "about/About1Frm.h"
#include "tests/support/FrameDriver.h"

namespace {

// Opens About windows through the main window's menu command and checks their number, looks and
// lifetime. The command returns no pointer, so the tests find the windows by scanning the
// toolkit's list of top-level windows, passing over those already scheduled for destruction.
// Events must be pumped between an action and the next look at the list, and a list taken earlier
// must be fetched again after a close. The windows have no parent to take them down, so the
// fixture destroys whatever a test leaves open.
std::vector<AboutFrm*> aboutWindows() {
    std::vector<AboutFrm*> found;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* about = dynamic_cast<AboutFrm*>(w))
            if (!wxTheApp->IsScheduledForDestruction(about))
                found.push_back(about);
    return found;
}

// Sends the button event straight to its handler, so no mouse or focus is involved. A failed
// ASSERT_NE leaves only this helper, and the calling test carries on.
void clickClose(AboutFrm* about) {
    wxButton* button = dynamic_cast<wxButton*>(about->FindWindow(ID_WXBUTTON1_1001));
    ASSERT_NE(button, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, ID_WXBUTTON1_1001);
    // The event names the button as its source, as a real click does, for handlers that ask where
    // it came from.
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

// Looks at direct children only. The dynamic_cast also accepts classes derived from T, so asking
// for a base class finds every variant of a control.
template <class T> std::vector<T*> childrenOf(wxWindow* parent) {
    std::vector<T*> found;
    for (wxWindow* child : parent->GetChildren())
        if (auto* t = dynamic_cast<T*>(child))
            found.push_back(t);
    return found;
}

// Every test leaves no About window behind.
class About : public testing::Test {
protected:
    // Runs after a failed assertion too, so one failing test does not upset the window counts of
    // the next. The loop walks a copy of the list, which Destroy() therefore cannot disturb.
    void TearDown() override {
        for (AboutFrm* about : aboutWindows())
            about->Destroy();
        FrameDriver::pump();
    }
};

TEST_F(About, EachCommandOpensAnotherWindowAndClosingOneLeavesTheOther) {
    FrameDriver ui;
    ui.command(ID_MNU_ABOUTOMBREL_1005);
    ui.command(ID_MNU_ABOUTOMBREL_1005);
    FrameDriver::pump();
    std::vector<AboutFrm*> open = aboutWindows();
    ASSERT_EQ(open.size(), 2u);
    EXPECT_NE(open[0], open[1]);
    for (AboutFrm* about : open) {
        EXPECT_TRUE(about->IsShown());
        EXPECT_EQ(about->GetParent(), nullptr);
        EXPECT_EQ(about->GetTitle(), "About Ombrel");
    }

    // Remembers the second window by address, to prove that the survivor is that very window and
    // not a new one.
    AboutFrm* kept = open[1];
    clickClose(open[0]);
    FrameDriver::pump();
    // The old list still holds the pointer to the closed window, so it is replaced before anything
    // is read through it.
    open = aboutWindows();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0], kept);
    EXPECT_TRUE(kept->IsShown());
    EXPECT_TRUE(ui->IsShown());

    // The title bar's close button does the same.
    kept->Close(false);
    FrameDriver::pump();
    EXPECT_TRUE(aboutWindows().empty());
    // Find() only compares addresses, so the pointer may be passed although its window is gone.
    EXPECT_TRUE(wxTopLevelWindows.Find(kept) == nullptr);
}

TEST_F(About, FixedSizeWindowCentredOnTheScreen) {
    FrameDriver ui;
    ui.command(ID_MNU_ABOUTOMBREL_1005);
    FrameDriver::pump();
    ASSERT_EQ(aboutWindows().size(), 1u);
    AboutFrm* about = aboutWindows()[0];
    EXPECT_EQ(about->GetSize(), wxSize(320, 207));
    EXPECT_TRUE(about->HasFlag(wxCAPTION));
    EXPECT_TRUE(about->HasFlag(wxCLOSE_BOX));
    EXPECT_TRUE(about->HasFlag(wxSYSTEM_MENU));
    EXPECT_TRUE(about->HasFlag(wxMINIMIZE_BOX));
    EXPECT_FALSE(about->HasFlag(wxRESIZE_BORDER));
    EXPECT_FALSE(about->HasFlag(wxMAXIMIZE_BOX));
    // The client area leaves out panels and task bars, so the centre is that of the usable part of
    // the display the window is on.
    const wxRect screen = wxDisplay(wxDisplay::GetFromWindow(about)).GetClientArea();
    const wxRect window = about->GetRect();
    // Halving whole numbers rounds down, for example 207 / 2 = 103, so a difference of up to 2
    // pixels is accepted.
    EXPECT_NEAR(window.x + window.width / 2, screen.x + screen.width / 2, 2);
    EXPECT_NEAR(window.y + window.height / 2, screen.y + screen.height / 2, 2);
}

TEST_F(About, TextsButtonAndPicture) {
    FrameDriver ui;
    ui.command(ID_MNU_ABOUTOMBREL_1005);
    FrameDriver::pump();
    ASSERT_EQ(aboutWindows().size(), 1u);
    AboutFrm* about = aboutWindows()[0];

    struct Text {
        const char* label;
        wxPoint position;
        bool bold;
    };
    const Text named[] = {
        {"Ombrel", {11, 7}, true},
        {"Version: 1.0", {76, 24}, false},
        {"Build: 117", {77, 42}, false},
        {"Date: 18.1.2009", {76, 59}, false},
    };
    const std::vector<wxStaticText*> texts = childrenOf<wxStaticText>(about);
    EXPECT_EQ(texts.size(), 7u); // the four above and three credit lines
    for (const Text& t : named) {
        SCOPED_TRACE(t.label);
        wxStaticText* found = nullptr;
        for (wxStaticText* text : texts)
            if (text->GetLabel() == t.label)
                found = text;
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->GetPosition(), t.position);
        EXPECT_EQ(found->GetFont().GetWeight(), t.bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
        EXPECT_EQ(found->GetFont().GetPointSize(), 8);
    }
    // The credit lines sit below the picture, each on a line of its own.
    std::vector<int> creditRows;
    // The lowest of the named labels starts at y = 59, so 80 separates the credit lines from them.
    for (wxStaticText* text : texts) {
        if (text->GetPosition().y >= 80) {
            EXPECT_FALSE(text->GetLabel().empty());
            EXPECT_EQ(text->GetFont().GetWeight(), wxFONTWEIGHT_NORMAL);
            creditRows.push_back(text->GetPosition().y);
        }
    }
    // Sorted because the order in which the children are listed is not part of what is tested.
    std::sort(creditRows.begin(), creditRows.end());
    EXPECT_EQ(creditRows, (std::vector<int>{80, 97, 116}));

    const std::vector<wxButton*> buttons = childrenOf<wxButton>(about);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0]->GetId(), ID_WXBUTTON1_1001);
    EXPECT_EQ(buttons[0]->GetLabel(), "Close");
    EXPECT_EQ(buttons[0]->GetPosition(), wxPoint(231, 145));
    EXPECT_LE(buttons[0]->GetRect().GetBottom(), about->GetClientSize().y);

    // Asks for the base class, so a native and a generic picture control are both found.
    const std::vector<wxStaticBitmapBase*> pictures = childrenOf<wxStaticBitmapBase>(about);
    ASSERT_EQ(pictures.size(), 1u);
    wxStaticBitmapBase* picture = pictures[0];
    EXPECT_EQ(picture->GetId(), ID_WXSTATICBITMAP1_1009);
    EXPECT_EQ(picture->GetPosition(), wxPoint(17, 27));
    EXPECT_EQ(picture->GetSize(), wxSize(32, 32));
    EXPECT_FALSE(picture->IsEnabled());
    const wxBitmap bitmap = picture->GetBitmap();
    ASSERT_TRUE(bitmap.IsOk());
    EXPECT_EQ(bitmap.GetSize(), wxSize(32, 32));
    // A picture on a transparent background: both kinds of pixel occur.
    const wxImage image = bitmap.ConvertToImage();
    ASSERT_TRUE(image.HasAlpha());
    int clear = 0, opaque = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            (image.GetAlpha(x, y) == 0 ? clear : opaque) +=
                image.GetAlpha(x, y) == 0 || image.GetAlpha(x, y) == 255;
    EXPECT_GT(clear, 50);
    EXPECT_GT(opaque, 50);
}

// Disabled until the two longer credit lines are shortened: with the fonts
// available here they end 8 to 9 pixels beyond the window's right edge.
TEST_F(About, EveryTextFitsInsideTheWindow) {
    FrameDriver ui;
    ui.command(ID_MNU_ABOUTOMBREL_1005);
    FrameDriver::pump();
    ASSERT_EQ(aboutWindows().size(), 1u);
    AboutFrm* about = aboutWindows()[0];
    // A rectangle made from a size alone starts at (0, 0), which matches the children's positions,
    // as these are relative to the client area.
    const wxRect client(about->GetClientSize());
    for (wxWindow* child : about->GetChildren())
        EXPECT_TRUE(client.Contains(child->GetRect())) << child->GetLabel().utf8_string();
}

TEST_F(About, OutlivesTheMainWindow) {
    // Built without a FrameDriver, because the test closes the main window itself. It is not
    // deleted here: closing it leaves the deletion to the toolkit.
    auto* frame = new OmbrelFrm(nullptr);
    frame->Show(true);
    FrameDriver::pump();
    wxCommandEvent about(wxEVT_MENU, ID_MNU_ABOUTOMBREL_1005);
    about.SetEventObject(frame);
    frame->GetEventHandler()->ProcessEvent(about);
    FrameDriver::pump();
    ASSERT_EQ(aboutWindows().size(), 1u);
    AboutFrm* left = aboutWindows()[0];

    frame->Close(false);
    FrameDriver::pump();
    EXPECT_TRUE(wxTopLevelWindows.Find(frame) == nullptr);
    ASSERT_EQ(aboutWindows().size(), 1u);
    EXPECT_EQ(aboutWindows()[0], left);
    EXPECT_TRUE(left->IsShown());

    clickClose(left);
    FrameDriver::pump();
    EXPECT_TRUE(aboutWindows().empty());
    // Stricter than the check before it: no top-level window of any kind may remain.
    EXPECT_TRUE(wxTopLevelWindows.IsEmpty());
}

} // namespace
