// File names are bytes: a name given on the command line, dropped on the
// window or chosen in a dialog reaches the file system as the bytes given, in
// UTF-8 or not, with spaces, a leading dash or a newline, under the C locale
// as under a UTF-8 one; messages and the status bar show it by GLib's
// display-name rules (bytes that are not UTF-8 as replacement characters).
#include <gtest/gtest.h>

#include <clocale>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <wx/dnd.h>
#include <wx/statusbr.h>
#include <wx/strconv.h>

#include "files/DrawingFile.h"
#include "frame/DrawingArea.h"
#include "platform/FileNames.h"
#include "shapes/ShapeFactory.h"
#include "tests/support/FrameDriver.h"
#include "tests/support/Processes.h"
#include "tests/support/RealProgram.h"
#include "tests/support/Scratch.h"
#include "tests/support/Screen.h"

namespace {

// A name as bytes, and as the status bar and messages show it (UTF-8).
struct Name {
    std::string bytes;
    std::string shown;
};
const Name names[] = {
    {"zeichnung-\xc3\xa4.png", "zeichnung-\xc3\xa4.png"}, // UTF-8
    {"zeichnung-\xe4.png", "zeichnung-\xef\xbf\xbd.png"}, // Latin-1: a replacement character
    {"my drawing.svg", "my drawing.svg"},
    {"-start drawing.png", "-start drawing.png"},
    {"two\nlines.png", "two\nlines.png"},
};
const char* const locales[] = {"C", "de_DE.UTF-8"};

// A canvas larger than the window's first size: a program that opens the
// drawing grows its window to show it.
const wxSize drawingCanvas(1000, 700);

bool fileExists(const std::string& bytes) {
    struct stat info;
    return ::stat(bytes.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A drawing saved by the program's window in this process under that name.
bool saveADrawing(const std::string& path) {
    FrameDriver ui;
    Object* shape = makeShape(ShapeKind::Rectangle, Point(40, 60)).release();
    shape->setParams(3, wxColour(250, 180, 20), wxColour(20, 40, 200));
    shape->setPoint(Point(300, 200));
    ui->appendShape(shape);
    LogCapture log;
    const bool saved = ui->savePicture(drawingCanvas, fileNameFromBytes(path));
    EXPECT_EQ(log.text(), "");
    return saved && fileExists(path);
}

class InLocales : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        ASSERT_NE(std::setlocale(LC_ALL, GetParam()), nullptr) << "no locale " << GetParam();
        ASSERT_FALSE(dir.path.empty());
        folder = fileNameBytes(dir.path);
    }
    void TearDown() override { std::setlocale(LC_ALL, "C"); }

    std::string pathOf(const std::string& name) const { return folder + "/" + name; }
    std::string shownPath(const Name& name) const { return folder + "/" + name.shown; }

    ScratchDir dir;
    std::string folder;
};

// The toolkit's drop of a file list (GTK gives it file names, the toolkit
// keeps them through its file-name conversion).
bool drop(FrameDriver& ui, const std::string& path) {
    auto* target = dynamic_cast<wxFileDropTarget*>(ui->paintspace->GetDropTarget());
    if (!target)
        return false;
    wxArrayString files;
    files.Add(wxString(path.c_str(), *wxConvFileName));
    return target->OnDropFiles(10, 10, files);
}

} // namespace

TEST(FileNameBytes, EveryByteComesBackAsGiven) {
    std::mt19937 random(20260118);
    std::vector<std::string> all;
    for (int byte = 1; byte < 256; ++byte)
        all.push_back("a" + std::string(1, char(byte)) + "b");
    for (int i = 0; i < 2000; ++i) {
        std::string bytes(1 + random() % 24, ' ');
        for (char& c : bytes)
            c = char(1 + random() % 255);
        all.push_back(bytes);
    }
    for (const char* locale : locales) {
        std::setlocale(LC_ALL, locale);
        for (const std::string& bytes : all)
            ASSERT_EQ(fileNameBytes(fileNameFromBytes(bytes)), bytes) << locale;
    }
    std::setlocale(LC_ALL, "C");
}

TEST_P(InLocales, DroppedFilesOpenAndShowTheirNames) {
    for (const Name& name : names) {
        SCOPED_TRACE(name.shown);
        ASSERT_TRUE(saveADrawing(pathOf(name.bytes)));
        FrameDriver ui;
        LogCapture log;
        EXPECT_TRUE(drop(ui, pathOf(name.bytes)));
        EXPECT_EQ(log.text(), "");
        EXPECT_EQ(ui->itemsCount + 1, 1);
        EXPECT_EQ(ui->SB->GetStatusText(0).utf8_string(), "Opened: " + shownPath(name));
    }
}

// A name that leads nowhere, and one with no drawing in it: the message shows
// the name.
TEST_P(InLocales, MessagesShowTheNamesOfFilesThatDoNotOpen) {
    for (const Name& name : names) {
        SCOPED_TRACE(name.shown);
        FrameDriver ui;
        {
            LogCapture log;
            EXPECT_FALSE(ui->openDrawing(fileNameFromBytes(pathOf("missing-" + name.bytes))));
            EXPECT_NE(
                log.text().utf8_string().find("\"" + folder + "/missing-" + name.shown + "\""),
                std::string::npos)
                << log.text();
        }
        FILE* notes = std::fopen(pathOf(name.bytes).c_str(), "w");
        ASSERT_NE(notes, nullptr);
        std::fputs("not a picture\n", notes);
        std::fclose(notes);
        LogCapture log;
        EXPECT_FALSE(ui->openDrawing(fileNameFromBytes(pathOf(name.bytes))));
        EXPECT_NE(log.text().utf8_string().find("\"" + shownPath(name) + "\""), std::string::npos)
            << log.text();
    }
}

// Saving writes the file of those very bytes, which opens again; a save that
// fails names the file as it shows.
TEST_P(InLocales, SavingWritesTheNameGiven) {
    for (const Name& name : names) {
        SCOPED_TRACE(name.shown);
        ASSERT_TRUE(saveADrawing(pathOf(name.bytes)));
        const DrawingRead read = readDrawingFile(fileNameFromBytes(pathOf(name.bytes)));
        ASSERT_TRUE(read.ok()) << read.problem();
        EXPECT_EQ(read.value().canvas, drawingCanvas);

        FrameDriver ui;
        LogCapture log;
        EXPECT_FALSE(
            ui->savePicture(wxSize(50, 40), fileNameFromBytes(pathOf(name.bytes + "/inside.png"))));
        EXPECT_NE(log.text().utf8_string().find("\"" + shownPath(name) + "/inside.png\""),
                  std::string::npos)
            << log.text();
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, InLocales, testing::ValuesIn(locales),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "C" ? std::string("C")
                                                                   : std::string("German");
                         });

namespace {

// The real program under a locale, with these arguments, in `folder`.
ChildProcess startInLocale(const std::vector<std::string>& args, const std::string& folder,
                           const char* locale) {
    ProcessSetup setup(environmentWith({std::string("LANG=") + locale}));
    setup.directory = folder;
    return startProgram(args, setup);
}

} // namespace

// Each name given to the real program, by its whole path or after "--" in
// its folder: the window grows to the drawing's canvas, and no message shows.
TEST(CommandLineFileNames, TheProgramOpensEachNameInEachLocale) {
    if (rerunOnOwnDisplay())
        return;
    ScratchDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::string folder = fileNameBytes(dir.path);
    for (const Name& name : names)
        ASSERT_TRUE(saveADrawing(folder + "/" + name.bytes)) << name.shown;
    for (const char* locale : locales) {
        for (const Name& name : names) {
            SCOPED_TRACE(std::string(locale) + ": " + name.shown);
            const std::vector<std::string> args =
                name.bytes[0] == '-' ? std::vector<std::string>{"--", name.bytes}
                                     : std::vector<std::string>{folder + "/" + name.bytes};
            ChildProcess program = startInLocale(args, folder, locale);
            ASSERT_TRUE(program.started());
            wxRect window;
            bool refused = false;
            waitUntil(
                [&] {
                    refused = !visibleWindow("Error$").empty();
                    const std::string main = visibleWindow("^Ombrel 1.0$");
                    if (!main.empty())
                        window = geometryOf(main);
                    return refused || window.width >= drawingCanvas.x;
                },
                30000);
            EXPECT_FALSE(refused) << "the program showed a message";
            EXPECT_GE(window.width, drawingCanvas.x) << "the drawing did not open";
            EXPECT_TRUE(program.running());
            program.stop();
            waitUntil([&] { return visibleWindow("^Ombrel").empty(); }, 10000);
        }
    }
}

// An option it does not know is named as typed, in the user's language.
TEST(CommandLineFileNames, AnUnknownOptionIsNamedAsTyped) {
    const std::pair<std::string, std::string> options[] = {
        {"-x-\xc3\xa4.png", "-x-\xc3\xa4.png"},
        {"-x-\xe4.png", "-x-\xef\xbf\xbd.png"},
    };
    for (const char* locale : locales)
        for (const auto& [option, shown] : options) {
            SCOPED_TRACE(std::string(locale) + ": " + shown);
            ProcessSetup setup(environmentWith({std::string("LANG=") + locale}));
            const RunResult run = runProgram({OMBREL_BINARY, option}, setup, 60000);
            EXPECT_EQ(run.status, 2) << run.output;
            const std::string named = std::string(locale) == "C"
                                          ? "'" + shown + "'"
                                          : "\xe2\x80\x9e" + shown + "\xe2\x80\x9c";
            EXPECT_NE(run.output.find("ombrel: "), std::string::npos) << run.output;
            EXPECT_NE(run.output.find(named), std::string::npos) << run.output;
            EXPECT_EQ(run.output.find("Warning"), std::string::npos) << run.output;
        }
}
