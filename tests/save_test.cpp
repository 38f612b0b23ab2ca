// Saving the picture: what the written BMP file holds, where it goes, what the
// status bar says, and what a cancelled or failed save leaves behind.
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <wx/dir.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/statusbr.h>

#include "files/Saving.h"
#include "tests/support/BmpReader.h"
#include "tests/support/ExpectedPixels.h"
#include "tests/support/FrameDriver.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/Scratch.h"

namespace {

// Edit mode paints an anchor of this colour at the rectangle's corner, so one pixel there tells a
// screen with anchors from a picture without them.
const wxColour anchorGreen(0, 128, 0);

// A failed ASSERT_NE returns from this helper only, so the calling test carries on without the
// file. gtest allows the fatal assertions only in functions that return void.
void writeBytes(const wxString& path, const std::string& bytes) {
    FILE* f = fopen(path.utf8_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

std::string fileText(const wxString& path) {
    const std::vector<unsigned char> bytes = readFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

wxString statusText(FrameDriver& ui) {
    return ui->SB->GetStatusText(0);
}

// The pump handles waiting events before the caller goes on, because the tests measure pixels and
// file sizes against the canvas size requested here.
void setClientSize(FrameDriver& ui, int width, int height) {
    ui->SetClientSize(width, height);
    FrameDriver::pump();
}

// An image with no pixels also counts as white, so the width and height need checks of their own
// beside this one.
bool allWhite(const wxImage& image) {
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (pixelAt(image, x, y) != *wxWHITE)
                return false;
    return true;
}

TEST(Save, EmptyDrawingIsAWhitePictureOfTheCanvasSizeWithZeroPadding) {
    FrameDriver ui;
    ModalAnswers answers;
    ScratchDir dir;
    // 301 pixels of 3 bytes leave one padding byte per row; 420 leave none.
    const wxSize sizes[] = {{301, 200}, {420, 310}};
    for (const wxSize& size : sizes) {
        SCOPED_TRACE(size.x);
        setClientSize(ui, size.x, size.y);
        // The saved picture takes its size from the canvas, so a window that did not take the
        // requested size ends the test here rather than failing later for a confusing reason.
        ASSERT_EQ(ui->GetClientSize(), size);
        // The answer has to be in place before the command, which does not return until its modal
        // dialog is closed. Both rounds use the same name, so the second save also has to replace
        // the first file, and the size checks would notice an old one.
        answers.chooseFile(dir.path, "empty.bmp");
        ui.command(ID_MNU_SAVE_1007);
        const BmpFile bmp = readBmpFile(dir.file("empty.bmp"));
        ASSERT_TRUE(bmp.ok) << bmp.error;
        EXPECT_EQ(bmp.width, size.x);
        EXPECT_EQ(bmp.height, size.y);
        EXPECT_TRUE(allWhite(bmp.pixels));
        // BMP rows are filled up to a multiple of 4 bytes. At 24 bits a row of 301 pixels takes
        // 903 bytes and is padded to 904, while 420 pixels take 1260 and need nothing. At 32 bits
        // a row always fits, hence the check on the depth.
        if (bmp.bitsPerPixel == 24 && size.x % 4 != 0) {
            EXPECT_GT(bmp.paddingBytes, 0u);
        }
        EXPECT_EQ(bmp.nonZeroPadding, 0u);
    }
}

TEST(Save, PaddingBytesAreZeroUnderAFullPicture) {
    FrameDriver ui;
    ModalAnswers answers;
    ScratchDir dir;
    setClientSize(ui, 301, 200);
    ui.command(ID_MNU_RECTANGLE_1017);
    ui.drag({{-20, -20}, {-20, -20}, {320, 220}}); // covers the whole canvas, black
    answers.chooseFile(dir.path, "full.bmp");
    // This goes through the toolbar's command, where the test above uses the menu's, so both ways
    // to save are covered.
    ui.command(ID_TOOL_SAVE_1030);
    const BmpFile bmp = readBmpFile(dir.file("full.bmp"));
    ASSERT_TRUE(bmp.ok) << bmp.error;
    EXPECT_TRUE(samePixels(bmp.pixels, ui.shown()));
    if (bmp.bitsPerPixel == 24) {
        // One padding byte in each of the 200 rows: 301 * 3 = 903, rounded up to 904.
        EXPECT_EQ(bmp.paddingBytes, 200u);
    }
    EXPECT_EQ(bmp.nonZeroPadding, 0u);
}

TEST(Save, FileShowsTheShapesAsOnScreenWithoutAnchors) {
    FrameDriver ui;
    ModalAnswers answers;
    ScratchDir dir;
    setClientSize(ui, 500, 300);
    answers.pickColour(wxColour(255, 0, 0));
    ui.command(ID_MNU_SETFOREGROUND_1010); // red fills
    answers.pickColour(wxColour(0, 0, 255));
    ui.command(ID_MNU_SETBACKGROUND_1011); // blue outlines
    ui.command(ID_MNU_RECTANGLE_1017);
    ui.drag({{40, 40}, {40, 40}, {200, 160}});
    ui.command(ID_MNU_CIRCLE_1018);
    ui.drag({{350, 150}, {350, 150}, {350, 210}});
    ui.command(ID_MNU_LINE_1016);
    ui.drag({{100, 250}, {100, 250}, {600, 250}}); // runs past the right edge
    // Taken before edit mode draws its anchors, this is the picture the file must match later.
    const wxImage plain = ui.shown();
    ASSERT_EQ(pixelAt(plain, 120, 100), wxColour(255, 0, 0));
    ASSERT_EQ(pixelAt(plain, 499, 250), wxColour(0, 0, 255));

    ui.toggleEditMode();
    ASSERT_EQ(OmbrelFrm::select, 1);
    // Shows that anchors really are on screen at the time of the save. Without this check the
    // comparison with the plain picture could pass merely because there was nothing to leave out.
    ASSERT_EQ(pixelAt(ui.shown(), 40, 40), anchorGreen);
    const int items = ui->itemsCount;
    const int selected = ui->lastSelObj;
    // Created after the switch to edit mode, so that the repaint caused by the switch is not
    // blamed on the save.
    PictureWatch watch(ui);

    answers.chooseFile(dir.path, "shapes.bmp");
    ui.command(ID_MNU_SAVE_1007);

    const BmpFile bmp = readBmpFile(dir.file("shapes.bmp"));
    ASSERT_TRUE(bmp.ok) << bmp.error;
    EXPECT_EQ(bmp.width, 500);
    EXPECT_EQ(bmp.height, 300);
    EXPECT_TRUE(samePixels(bmp.pixels, plain));
    // The same pixel that is anchor green on screen holds the rectangle's blue outline in the
    // file.
    EXPECT_EQ(pixelAt(bmp.pixels, 40, 40), wxColour(0, 0, 255));
    EXPECT_EQ(pixelAt(bmp.pixels, 120, 100), wxColour(255, 0, 0));
    EXPECT_EQ(pixelAt(bmp.pixels, 20, 20), *wxWHITE);
    EXPECT_EQ(pixelAt(bmp.pixels, 499, 250), wxColour(0, 0, 255));
    // Saving changes nothing on screen or in the drawing.
    EXPECT_FALSE(watch.repainted());
    EXPECT_EQ(OmbrelFrm::select, 1);
    EXPECT_EQ(ui->itemsCount, items);
    EXPECT_EQ(ui->lastSelObj, selected);
}

TEST(Save, StatusSaysSavingWhileTheDialogIsUpThenWhereTheFileWent) {
    FrameDriver ui;
    ModalAnswers answers;
    ScratchDir dir;
    ui.command(ID_MNU_RECTANGLE_1017); // some earlier status text
    ASSERT_EQ(statusText(ui), "Selected tool: Rectangle");

    std::vector<wxString> whileUp;
    std::vector<wxString> offered;
    // Runs while the dialog is up and before the queued answer reaches it: at the second save it
    // still sees first.bmp, not second.bmp. Directory and name are joined with a bar so that the
    // checks below can compare them together or apart.
    answers.onFileDialog = [&](wxFileDialog* dialog) {
        whileUp.push_back(statusText(ui));
        offered.push_back(dialog->GetDirectory() + "|" + dialog->GetFilename());
        EXPECT_EQ(dialog->GetMessage(), "Choose a file");
        EXPECT_EQ(dialog->GetWildcard(), "BMP picture (*.bmp)|*.bmp|PNG picture (*.png)|*.png|"
                                         "SVG drawing (*.svg)|*.svg|PDF document (*.pdf)|*.pdf");
        EXPECT_TRUE(dialog->HasFlag(wxFD_SAVE));
        EXPECT_FALSE(dialog->HasFlag(wxFD_OVERWRITE_PROMPT));
    };
    answers.chooseFile(dir.path, "first.bmp");
    ui.command(ID_MNU_SAVE_1007);
    EXPECT_EQ(statusText(ui), "Saved to: " + dir.path + "/first.bmp");

    answers.chooseFile(dir.path, "second.bmp");
    ui.command(ID_TOOL_SAVE_1030);
    EXPECT_EQ(statusText(ui), "Saved to: " + dir.path + "/second.bmp");

    // Has to be fatal, since the lines below index both entries.
    ASSERT_EQ(whileUp.size(), 2u);
    EXPECT_EQ(whileUp[0], "Saving...");
    EXPECT_EQ(whileUp[1], "Saving...");
    // First the default name; then the dialog opens where the last save went.
    EXPECT_EQ(offered[0].AfterFirst('|'), "untitled.bmp");
    EXPECT_EQ(offered[1], dir.path + "|first.bmp");
    EXPECT_EQ(dir.entries(),
              (std::vector<wxString>{dir.file("first.bmp"), dir.file("second.bmp")}));
}

TEST(Save, ReplacesAnExistingFile) {
    FrameDriver ui;
    ModalAnswers answers;
    ScratchDir dir;
    setClientSize(ui, 301, 200);
    // Much longer than the new picture, which at 24 bits needs 904 * 200 bytes plus headers, about
    // 181 kB. The old content therefore cannot be covered just by writing over its beginning.
    writeBytes(dir.file("picture.bmp"), std::string(700000, 'x'));
    ui.drag({{10, 10}, {10, 10}, {250, 150}});
    answers.chooseFile(dir.path, "picture.bmp");
    ui.command(ID_MNU_SAVE_1007);
    const BmpFile bmp = readBmpFile(dir.file("picture.bmp"));
    ASSERT_TRUE(bmp.ok) << bmp.error;
    EXPECT_TRUE(samePixels(bmp.pixels, ui.shown()));
    EXPECT_EQ(dir.entries(), std::vector<wxString>{dir.file("picture.bmp")});
}

TEST(Save, CancellingLeavesSavingAndWritesNothing) {
    FrameDriver ui;
    ModalAnswers answers;
    ScratchDir dir;
    writeBytes(dir.file("untitled.bmp"), "keep me");
    // With the dialog in this folder and untitled.bmp as its default name, a save that ignored the
    // cancel would hit the file written above.
    ui->svDialog->SetDirectory(dir.path);
    ui.drag({{10, 10}, {10, 10}, {250, 150}});
    // Puts another text in the status bar first, so that the "Saving..." found below must come
    // from the cancelled save.
    ui.command(ID_MNU_LINE_1016);
    PictureWatch watch(ui);
    answers.cancelFile();
    ui.command(ID_MNU_SAVE_1007);
    EXPECT_EQ(answers.fileDialogsShown, 1);
    EXPECT_EQ(statusText(ui), "Saving...");
    EXPECT_EQ(dir.entries(), std::vector<wxString>{dir.file("untitled.bmp")});
    EXPECT_EQ(fileText(dir.file("untitled.bmp")), "keep me");
    EXPECT_FALSE(watch.repainted());
}

TEST(Save, AFailedWriteWritesNothingAndReportsNoSuccess) {
    // The chosen name is taken by a folder before the program writes. (The
    // chosen folder itself stays: the save dialog watches it, and GTK answers a
    // vanished folder with a modal message of its own.)
    FrameDriver ui;
    ModalAnswers answers;
    ScratchDir dir;
    ui.drag({{10, 10}, {10, 10}, {250, 150}});
    const wxString chosen = dir.file("a.bmp");
    answers.chooseFile(dir.path, "a.bmp");
    // Makes the folder between the choice in the dialog and the write, so the name is still free
    // while the dialog is open and taken once the program writes.
    answers.afterFileChosen = [&] { ASSERT_TRUE(wxMkdir(chosen)); };
    LogCapture log;
    ui.command(ID_MNU_LINE_1016); // a status text to be replaced
    ui.command(ID_MNU_SAVE_1007);
    FrameDriver::pump();
    EXPECT_EQ(statusText(ui), "Saving...");
    EXPECT_TRUE(wxDirExists(chosen));
    // One message, in the user's terms: the chosen file and the real cause.
    ASSERT_EQ(log.reports.size(), 1u) << log.text();
    EXPECT_EQ(log.reports[0].level, wxLOG_Error);
    EXPECT_EQ(log.reports[0].message,
              "Could not save the picture to \"" + chosen + "\": Is a directory");
    // Nothing is left beside the folder: no picture, no temporary file.
    EXPECT_TRUE(dir.entries().empty());
}

TEST(Save, AFailedWriteLeavesTheExistingFileAsItWas) {
    FrameDriver ui;
    ModalAnswers answers;
    ScratchDir dir;
    setClientSize(ui, 301, 200);
    const std::string old = "the previous picture";
    writeBytes(dir.file("picture.bmp"), old);
    ui.drag({{10, 10}, {10, 10}, {250, 150}});
    ui.command(ID_MNU_LINE_1016);
    answers.chooseFile(dir.path, "picture.bmp");
    {
        LogCapture log;
        // The limit holds for the whole process, so it lives in this block and is gone before the
        // file is read back. It is declared after the log and therefore lifted first.
        FileSizeLimit limit(4096); // far below the 180 kB the picture needs
        ui.command(ID_MNU_SAVE_1007);
        FrameDriver::pump();
    }
    EXPECT_EQ(statusText(ui), "Saving...");
    EXPECT_EQ(fileText(dir.file("picture.bmp")), old);
    EXPECT_EQ(dir.entries(), std::vector<wxString>{dir.file("picture.bmp")});
}

TEST(WriteBmpFile, WritesThePictureOrFailsLeavingTheFileAlone) {
    ScratchDir dir;
    // At 24 bits a row is 37 * 3 = 111 bytes, padded to 112, and 23 rows make 2576 bytes plus
    // headers. That gives a padding byte in each row and a size well above the limit of 1000 used
    // below.
    wxBitmap picture(37, 23);
    {
        // The block ends the device context, which releases the bitmap before it is converted and
        // written.
        wxMemoryDC dc(picture);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxColour(10, 200, 30)));
        dc.DrawRectangle(5, 3, 10, 8);
    }
    const wxImage expected = picture.ConvertToImage();
    ASSERT_EQ(pixelAt(expected, 6, 4), wxColour(10, 200, 30));

    ASSERT_TRUE(writeBmpFile(picture, dir.file("ok.bmp")));
    const BmpFile bmp = readBmpFile(dir.file("ok.bmp"));
    ASSERT_TRUE(bmp.ok) << bmp.error;
    EXPECT_TRUE(samePixels(bmp.pixels, expected));
    EXPECT_EQ(bmp.nonZeroPadding, 0u);

    // Starts after the successful write and stays for all three failures, because the text
    // compared below must hold exactly their messages in this order.
    LogCapture log;
    EXPECT_FALSE(writeBmpFile(picture, dir.path + "/missing/ok.bmp"));
    // Uses the picture just written as if it were a folder, which gives a different cause from the
    // missing folder above.
    EXPECT_FALSE(writeBmpFile(picture, dir.file("ok.bmp") + "/inside.bmp"));

    writeBytes(dir.file("old.bmp"), "old");
    {
        FileSizeLimit limit(1000); // the picture needs about 2.6 kB
        EXPECT_FALSE(writeBmpFile(picture, dir.file("old.bmp")));
    }
    EXPECT_EQ(fileText(dir.file("old.bmp")), "old");
    // One message for each failure, each with the system's words for its cause.
    EXPECT_EQ(log.text(), "Could not save the picture to \"" + dir.path +
                              "/missing/ok.bmp\": No such file or directory\n"
                              "Could not save the picture to \"" +
                              dir.path +
                              "/ok.bmp/inside.bmp\": Not a directory\n"
                              "Could not save the picture to \"" +
                              dir.path + "/old.bmp\": File too large\n");
    // An exact list, so a temporary file left by one of the failed writes would show, and ok.bmp
    // must have outlived its use as a folder.
    EXPECT_EQ(dir.entries(), (std::vector<wxString>{dir.file("ok.bmp"), dir.file("old.bmp")}));
}

// A new picture gets the usual permissions of a new file; a replaced one keeps
// the permissions it had.
TEST(WriteBmpFile, NewFilesAreReadableAndReplacedFilesKeepTheirPermissions) {
    ScratchDir dir;
    wxBitmap picture(9, 7);
    {
        wxMemoryDC dc(picture);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
    }
    // Fixes the mask so that the result does not depend on the user's settings: a new file asked
    // for with 0666 ends up as 0666 & ~022 = 0644. The mask belongs to the process, so the old one
    // is put back at the end.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(writeBmpFile(picture, dir.file("new.bmp")));
    struct stat written;
    ASSERT_EQ(::stat(dir.file("new.bmp").fn_str(), &written), 0);
    // st_mode also carries the file type, and 07777 leaves just the permission bits.
    EXPECT_EQ(written.st_mode & 07777, 0644u);

    writeBytes(dir.file("kept.bmp"), "old");
    // 0640 differs from the 0644 that a new file gets under this mask, so a replacement that took
    // the default permissions would be noticed.
    ASSERT_EQ(::chmod(dir.file("kept.bmp").fn_str(), 0640), 0);
    ASSERT_TRUE(writeBmpFile(picture, dir.file("kept.bmp")));
    ASSERT_EQ(::stat(dir.file("kept.bmp").fn_str(), &written), 0);
    EXPECT_EQ(written.st_mode & 07777, 0640u);
    // Proves that the content was really replaced. Unchanged permissions alone would also be seen
    // if nothing had been written.
    EXPECT_NE(fileText(dir.file("kept.bmp")), "old");
    ::umask(mask);
}

} // namespace
