// Opening files that are not a sound drawing: each is refused with one
// sentence that says what is wrong, and nothing is read past what is allowed.
// The drawings' own texts are wrapped in PNG and SVG files by the program's
// writers; damaged, foreign and hostile files are made byte by byte.
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "files/DrawingFile.h"
#include "files/DrawingText.h"
#include "files/PngDrawing.h"
#include "shapes/Svg.h"
#include "tests/support/Processes.h"
#include "tests/support/Scratch.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The canvas size here has nothing to do with the 4 x 3 picture that pngWith and svgWith make, so
// a reader that took the size from the picture would fail the 640 x 480 check further down.
const std::string header = "ombrel-drawing 1\ncanvas 640 480\n";
// The fields run in this order: kind, start point, second point, pen width, pen style, pen colour,
// fill style, fill colour, corner radius. For a polyline, a point count and the points follow the
// radius.
const std::string oneLine = "line 1 2 3 4 1 solid #000000 solid #ffffff 0\n";
// Joined from the two strings above, which must stay above it because constants in one file are
// initialised in the order they are written. Its last byte is the line end that the cut_short row
// removes.
const std::string goodText = header + "shapes 1\n" + oneLine;

// The picture is 4 x 3 white pixels of three bytes, 36 bytes in all. The check is an EXPECT
// because GoogleTest's ASSERT macros work only in functions that return void.
Bytes pngWith(const std::string& text) {
    const std::vector<unsigned char> white(4 * 3 * 3, 255);
    Bytes png;
    EXPECT_TRUE(encodePngPicture(white.data(), 4, 3, text, png));
    return png;
}

// No shape is drawn into the SVG, so the text handed to setDrawingText is all it carries of the
// drawing.
Bytes svgWith(const std::string& text) {
    SvgDrawing svg(4, 3);
    svg.setDrawingText(text);
    const std::string document = svg.document();
    return Bytes(document.begin(), document.end());
}

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// A failed ASSERT here returns from this helper alone; the calling test carries on, with the
// failure recorded.
void writeFile(const wxString& path, const Bytes& bytes) {
    FILE* f = fopen(path.utf8_str(), "wb");
    ASSERT_NE(f, nullptr);
    // An empty vector may hand out a null pointer, so the write is skipped. Opening with "wb" has
    // already made the file, which is how the empty-file case gets its zero bytes.
    if (!bytes.empty()) {
        EXPECT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    }
    fclose(f);
}

// The count claimed and the number of lines agree, so a row built with this is spoilt only by its
// line: shapes(2, x) gives "shapes 2" and then x twice. Rows whose count must be wrong join their
// text by hand. The line must bring its own line end.
std::string shapes(int count, const std::string& line) {
    std::string text = header + "shapes " + std::to_string(count) + "\n";
    for (int i = 0; i < count; ++i)
        text += line;
    return text;
}

// A drawing text and the words its refusal must hold.
struct BadText {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    std::string name;
    std::string text;
    // Each entry is looked for as a plain substring, with case counting and in no set order.
    std::vector<std::string> words;
};

// GoogleTest finds this through the type's namespace and uses it when it prints a parameter, so a
// failure shows the row's name and not the whole text. It must stay in the same namespace as
// BadText.
void PrintTo(const BadText& bad, std::ostream* os) {
    *os << bad.name;
}

// Numeric rows sit one step past a bound, such as a pen width of 101 or a coordinate of 1000001;
// the sound polyline further down uses 100 and 1000000, so together they pin the bound from both
// sides. Large counts come in two sorts: 100000000 shapes is over the limit of 1000000, while
// 1000000 is within it and must be refused because so few bytes follow. Newlines added at the end
// of a row lengthen the text without adding a field or a shape.
std::vector<BadText> badTexts() {
    // Ends after the coordinates, so a row that uses it goes on with the pen width and spoils that
    // or a later field.
    const std::string start = "line 1 2 3 4 ";
    return {
        {"not_ours", "hello\n", {"damaged", "ombrel-drawing"}},
        {"newer_version", "ombrel-drawing 2\ncanvas 640 480\nshapes 0\n", {"newer", "version 2"}},
        {"far_newer_version", "ombrel-drawing 99999999999999999999999\n", {"newer"}},
        {"version_not_a_number", "ombrel-drawing one\n", {"damaged", "version"}},
        {"version_zero", "ombrel-drawing 0\n", {"damaged", "version"}},
        {"no_canvas", "ombrel-drawing 1\nshapes 0\n", {"damaged", "canvas"}},
        {"canvas_zero", "ombrel-drawing 1\ncanvas 0 480\nshapes 0\n", {"canvas width", "range"}},
        {"canvas_huge", "ombrel-drawing 1\ncanvas 640 100001\nshapes 0\n", {"canvas height"}},
        {"unknown_kind",
         shapes(1, "triangle 1 2 3 4 1 solid #000000 solid #ffffff 0\n"),
         {"kind \"triangle\" is not"}},
        {"unknown_pen_style",
         shapes(1, start + "1 wavy #000000 solid #ffffff 0\n"),
         {"pen style \"wavy\" is not one"}},
        {"pen_only_style_as_fill",
         shapes(1, start + "1 solid #000000 dot #ffffff 0\n"),
         {"fill style", "dot"}},
        {"short_dash_no_menu_gives",
         shapes(1, start + "1 short-dash #000000 solid #ffffff 0\n"),
         {"pen style"}},
        {"style_code_number", shapes(1, start + "1 100 #000000 solid #ffffff 0\n"), {"pen style"}},
        {"width_zero",
         shapes(1, start + "0 solid #000000 solid #ffffff 0\n"),
         {"pen width", "range"}},
        {"width_negative",
         shapes(1, start + "-3 solid #000000 solid #ffffff 0\n"),
         {"pen width", "range"}},
        {"width_over_100",
         shapes(1, start + "101 solid #000000 solid #ffffff 0\n"),
         {"pen width", "range"}},
        {"radius_over_100",
         shapes(1, start + "1 solid #000000 solid #ffffff 101\n"),
         {"corner radius", "range"}},
        {"radius_negative",
         shapes(1, start + "1 solid #000000 solid #ffffff -1\n"),
         {"corner radius", "range"}},
        {"coordinate_past_a_million",
         shapes(1, "line 1000001 2 3 4 1 solid #000000 solid #ffffff 0\n"),
         {"start point", "range"}},
        {"coordinate_past_minus_a_million",
         shapes(1, "line 1 2 3 -1000001 1 solid #000000 solid #ffffff 0\n"),
         {"second point", "range"}},
        {"coordinate_past_64_bits",
         shapes(1, "line 1 2 3 99999999999999999999999 1 solid #000000 solid #ffffff 0\n"),
         {"range"}},
        {"nan",
         shapes(1, "line NaN 2 3 4 1 solid #000000 solid #ffffff 0\n"),
         {"not a whole number"}},
        {"1e400",
         shapes(1, "line 1e400 2 3 4 1 solid #000000 solid #ffffff 0\n"),
         {"not a whole number"}},
        {"fraction",
         shapes(1, "line 1.5 2 3 4 1 solid #000000 solid #ffffff 0\n"),
         {"whole number"}},
        {"plus_sign",
         shapes(1, "line +1 2 3 4 1 solid #000000 solid #ffffff 0\n"),
         {"whole number"}},
        {"text_for_width",
         shapes(1, start + "wide solid #000000 solid #ffffff 0\n"),
         {"pen width", "not a whole number"}},
        {"bad_colour", shapes(1, start + "1 solid #00000g solid #ffffff 0\n"), {"pen colour"}},
        {"short_colour", shapes(1, start + "1 solid #000 solid #ffffff 0\n"), {"pen colour"}},
        {"named_colour", shapes(1, start + "1 solid black solid #ffffff 0\n"), {"pen colour"}},
        {"polyline_without_points",
         shapes(1, "polyline 1 2 0 0 1 solid #000000 solid #ffffff 0 0\n"),
         {"at least one point"}},
        {"polyline_without_count",
         shapes(1, "polyline 1 2 0 0 1 solid #000000 solid #ffffff 0\n"),
         {"point count"}},
        {"polyline_missing_points",
         shapes(1, "polyline 1 2 0 0 1 solid #000000 solid #ffffff 0 3 5 5 6 6\n"),
         {"point"}},
        {"polyline_extra_points",
         shapes(1, "polyline 1 2 0 0 1 solid #000000 solid #ffffff 0 1 5 5 6 6\n"),
         {"more on the line"}},
        {"too_few_fields",
         shapes(1, "line 1 2 3 4 1 solid #000000\n") + std::string(40, '\n'),
         {"fill style"}},
        {"too_many_fields", shapes(1, start + "1 solid #000000 solid #ffffff 0 9\n"), {"more"}},
        {"two_spaces", shapes(1, "line 1  2 3 4 1 solid #000000 solid #ffffff 0\n"), {"missing"}},
        {"fewer_shapes_than_claimed",
         header + "shapes 2\n" + oneLine + std::string(60, '\n'),
         {"damaged"}},
        {"more_shapes_than_claimed", header + "shapes 1\n" + oneLine + oneLine, {"after the last"}},
        {"cut_short", goodText.substr(0, goodText.size() - 1), {"cut short"}},
        {"hundred_million_shapes_claimed",
         header + "shapes 100000000\n" + oneLine,
         {"100000000 shapes, more than Ombrel opens (at most 1000000)"}},
        {"a_million_shapes_claimed_in_a_few_bytes",
         header + "shapes 1000000\n" + oneLine,
         {"claims 1000000 shapes"}},
        {"hundred_million_points_claimed",
         shapes(1, "polyline 1 2 0 0 1 solid #000000 solid #ffffff 0 100000000 1 1\n"),
         {"more points than Ombrel opens (at most 1000000)"}},
        {"many_points_claimed_in_a_few_bytes",
         shapes(1, "polyline 1 2 0 0 1 solid #000000 solid #ffffff 0 900000 1 1\n"),
         {"claims 900000 points"}},
        {"not_utf8",
         shapes(1, "line 1 2 3 4 1 solid #000000 solid #ff\xff\xff\xff 0\n"),
         {"UTF-8"}},
        {"utf8_but_not_ascii",
         shapes(1, "line 1 2 3 4 1 solid #000000 solid #ffffff \xd9\xa0\n"),
         {"corner radius"}},
    };
}

class BadDrawingText : public testing::TestWithParam<BadText> {};

// The same text is refused alike whether a PNG or an SVG carries it.
TEST_P(BadDrawingText, IsRefusedInEitherFileWithWhatIsWrong) {
    // Both files are built before the first one is read. The texts go through the program's own
    // writers, so these must accept an unsound text and carry it unchanged.
    for (const Bytes& file : {pngWith(GetParam().text), svgWith(GetParam().text)}) {
        const DrawingRead read = readDrawing(file.data(), file.size());
        // An SVG document opens with '<' and a PNG with its signature byte, so the first byte is
        // enough to tell which one failed.
        SCOPED_TRACE(file[0] == '<' ? "SVG" : "PNG");
        // Two keys are used because recording a key again within a test replaces its earlier
        // value.
        RecordProperty(file[0] == '<' ? "svg_problem" : "png_problem", read.problem());
        EXPECT_FALSE(read.ok());
        // The value is read even though the file was refused, so a failed DrawingRead must still
        // hold a drawing, and one without shapes: no half-read drawing may come back.
        EXPECT_TRUE(read.value().shapes.empty());
        for (const std::string& word : GetParam().words)
            EXPECT_NE(read.problem().find(word), std::string::npos)
                << "\"" << word << "\" not in: " << read.problem();
    }
}

// Names each test after its row. Without the function GoogleTest would number them, and adding a
// row in the middle would shift the numbers after it.
INSTANTIATE_TEST_SUITE_P(Table, BadDrawingText, testing::ValuesIn(badTexts()),
                         [](const testing::TestParamInfo<BadText>& info) {
                             return info.param.name;
                         });

// Guards the table above: if the reader refused everything, each bad row would pass, but this test
// would fail. Writing the drawing out again must give the same bytes, so the reader may not lose
// or round a field.
TEST(DrawingFile, TheTextsTheTableSpoilsAreSoundAsWritten) {
    // Holds values at the edge of what is allowed: pen width and radius 100, a point at -1000000
    // 1000000, and a pen colour of eight hex digits beside a fill colour of six. The 3 after the
    // radius is the point count, matched by three pairs.
    const std::string polyline = "polyline -5 7 0 0 100 dot-dash #01020380 vertical-hatch "
                                 "#fefdfc 100 3 -1000000 1000000 0 0 5 5\n";
    for (const std::string& text : {goodText, shapes(2, polyline), header + "shapes 0\n"})
        for (const Bytes& file : {pngWith(text), svgWith(text)}) {
            const DrawingRead read = readDrawing(file.data(), file.size());
            ASSERT_TRUE(read.ok()) << read.problem();
            EXPECT_EQ(read.value().canvas, wxSize(640, 480));
            // Plain pointers borrowed from the drawing, which keeps ownership, so read must
            // outlive them. Within this loop the name hides the helper function shapes().
            std::vector<Object*> shapes;
            for (const auto& shape : read.value().shapes)
                shapes.push_back(shape.get());
            // For the text with "shapes 0" the vector is empty, so drawingText gets a count of 0
            // and perhaps a null pointer.
            EXPECT_EQ(
                drawingText(shapes.data(), static_cast<int>(shapes.size()), read.value().canvas),
                text);
        }
}

// A PNG of the drawing with one byte changed or the end cut off.
struct Damage {
    // Shown only in the failure trace, so unlike a BadText name it may hold spaces and commas.
    std::string name;
    // Takes the file by value, so each case changes its own copy and the sound PNG stays whole for
    // the next one.
    std::function<Bytes(Bytes)> spoil;
    std::vector<std::string> words;
};

// The checksum a PNG chunk ends with, over its type and data.
std::uint32_t crc32(const unsigned char* bytes, size_t size) {
    std::uint32_t crc = 0xffffffffu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        // Each round shifts out the lowest bit. When that bit is 1, 0u - 1u is all ones and the
        // polynomial is mixed in; when it is 0, the mask is 0 and only the shift remains.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    // The closing inversion undoes the starting value for empty input, whose checksum is therefore
    // 0.
    return crc ^ 0xffffffffu;
}

// Overwrites four bytes in place and does not grow the vector, so at + 4 must not pass its end.
// 200000 is 0x00030d40 and is written as 00 03 0d 40.
void putBigEndian(Bytes& bytes, size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

// Returns where the chunk starts, so its type is at + 4, its data at + 8 and its checksum at + 8 +
// length. The search takes the first place the four letters occur and does not walk the chunks, so
// they must not occur earlier in the file.
size_t chunkAt(const Bytes& png, const char* type) {
    const std::string bytes(png.begin(), png.end());
    const size_t at = bytes.find(type);
    EXPECT_NE(at, std::string::npos) << type;
    return at - 4; // the chunk's length comes first
}

TEST(DrawingFile, DamagedPngsAreRefusedAsDamaged) {
    const Bytes good = pngWith(goodText);
    const std::vector<Damage> damages = {
        {"a byte of the drawing's chunk",
         [](Bytes png) {
             // Skips the length and type, then flips one bit 20 bytes into the data. The stored
             // checksum stays as it was and no longer fits.
             png[chunkAt(png, "iTXt") + 8 + 20] ^= 0x40;
             return png;
         },
         {"damaged", "CRC"}},
        {"the drawing chunk's checksum",
         [](Bytes png) {
             const size_t at = chunkAt(png, "iTXt");
             // PNG lengths are big-endian: the bytes 0 0 1 2 give 258. The count covers the data
             // alone, not the type or the checksum.
             const size_t length =
                 (png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
             // Here the data is sound and the first byte of the stored checksum is wrong, the
             // other way round from the case above.
             png[at + 8 + length] ^= 1;
             return png;
         },
         {"damaged", "CRC"}},
        // Found by fuzzing: libpng took the claim at its word and asked for 2 GB.
        {"the drawing's chunk claiming 2 GB",
         [](Bytes png) {
             // Sets the top byte of the length to 0x7a, a claim of at least 2046820352 bytes. That
             // is still under the 2^31 - 1 that PNG allows, so the length must be held against
             // something tighter than the format's own bound.
             png[chunkAt(png, "iTXt")] = 'z';
             return png;
         },
         {"damaged", "length"}},
        // Found by fuzzing: libpng names the chunk by its bytes, and the
        // toolkit's decoder let these through only to refuse them later.
        {"the drawing chunk's name, bytes past the end of Unicode",
         [](Bytes png) {
             // The checksum covers the type as well as the data, so new type bytes break it. The
             // words wanted show each of the four bytes as a question mark.
             const size_t at = chunkAt(png, "iTXt");
             for (size_t i = 0; i < 4; ++i)
                 png[at + 4 + i] = "\xf4\x96\xba\x96"[i];
             return png;
         },
         {"damaged", "????: CRC"}},
        {"a byte of the image data",
         [](Bytes png) {
             // Changes the second byte of the image data and leaves the checksum alone. The
             // drawing's chunk is untouched, yet the file must still be refused.
             png[chunkAt(png, "IDAT") + 9] ^= 0x10;
             return png;
         },
         {"damaged"}},
        {"cut in the image data",
         [](Bytes png) {
             // Keeps the chunk's length and type and four bytes of its data.
             png.resize(chunkAt(png, "IDAT") + 12);
             return png;
         },
         {"damaged"}},
        {"cut before the end chunk",
         [](Bytes png) {
             // Cuts exactly between two chunks, so each chunk that remains is complete and only
             // the missing end gives the damage away.
             png.resize(chunkAt(png, "IEND"));
             return png;
         },
         {"damaged"}},
        {"cut in the drawing's chunk",
         [](Bytes png) {
             // Leaves 22 bytes of the chunk's data, fewer than its length claims.
             png.resize(chunkAt(png, "iTXt") + 30);
             return png;
         },
         {"damaged"}},
        {"only the signature",
         [](Bytes png) {
             // A PNG signature is 8 bytes long, so the file is known for a PNG but has no chunk at
             // all.
             png.resize(8);
             return png;
         },
         {"damaged"}},
        {"a header of 200000 x 3, its checksum right",
         [](Bytes png) {
             // The header chunk follows the 8-byte signature: its type is at 12, the width at 16
             // and the checksum at 29. The checksum runs over 17 bytes, 4 of type and 13 of data,
             // and is made right again so that the width itself is what gets refused.
             putBigEndian(png, 16, 200000);
             putBigEndian(png, 29, crc32(png.data() + 12, 17));
             return png;
         },
         {"damaged", "width"}},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        const Bytes spoilt = damage.spoil(good);
        const DrawingRead read = readDrawing(spoilt.data(), spoilt.size());
        RecordProperty("problem", read.problem());
        EXPECT_FALSE(read.ok());
        for (const std::string& word : damage.words)
            EXPECT_NE(read.problem().find(word), std::string::npos)
                << "\"" << word << "\" not in: " << read.problem();
    }
}

// Another program may keep the drawing's chunk but write it after the image
// data, where the rows must be decoded to reach it.
TEST(DrawingFile, ADrawingAfterTheImageDataIsReadToo) {
    const Bytes png = pngWith(goodText);
    const size_t text = chunkAt(png, "iTXt"), end = chunkAt(png, "IEND");
    const size_t length =
        (png[text] << 24) | (png[text + 1] << 16) | (png[text + 2] << 8) | png[text + 3];
    // A whole chunk is its data plus 12 bytes: 4 of length, 4 of type and 4 of checksum. Since it
    // moves in one piece, its checksum stays right.
    const Bytes chunk(png.begin() + text, png.begin() + text + 12 + length);
    // The new order is what stood before the drawing, what stood between it and the end chunk, the
    // drawing, and the end chunk last.
    Bytes moved(png.begin(), png.begin() + text);
    moved.insert(moved.end(), png.begin() + text + 12 + length, png.begin() + end);
    moved.insert(moved.end(), chunk.begin(), chunk.end());
    moved.insert(moved.end(), png.begin() + end, png.end());
    // These two checks prove the move itself: no byte lost or doubled, and the drawing now behind
    // the image data. Otherwise the read below would test nothing new.
    ASSERT_EQ(moved.size(), png.size());
    ASSERT_GT(chunkAt(moved, "iTXt"), chunkAt(moved, "IDAT"));
    const DrawingRead read = readDrawing(moved.data(), moved.size());
    ASSERT_TRUE(read.ok()) << read.problem();
    EXPECT_EQ(read.value().shapes.size(), 1u);

    // There the image data is decoded, and damage in it is found.
    Bytes spoilt = moved;
    const size_t data = chunkAt(spoilt, "IDAT");
    spoilt[data + 8] ^= 0xff; // the deflate stream's header, its checksum made right again
    const size_t dataLength = (spoilt[data] << 24) | (spoilt[data + 1] << 16) |
                              (spoilt[data + 2] << 8) | spoilt[data + 3];
    // The sum starts at the type, 4 bytes into the chunk, and so covers dataLength + 4 bytes. With
    // it right, only decoding the image data can bring the damage to light.
    putBigEndian(spoilt, data + 8 + dataLength, crc32(spoilt.data() + data + 4, dataLength + 4));
    const DrawingRead damagedRead = readDrawing(spoilt.data(), spoilt.size());
    EXPECT_FALSE(damagedRead.ok());
    EXPECT_NE(damagedRead.problem().find("damaged"), std::string::npos) << damagedRead.problem();
}

// Checks that the bytes are refused and give no shapes, then returns the sentence for the caller
// to search. If the file is accepted the failure is recorded and the caller still goes on.
std::string problemOf(const Bytes& bytes) {
    const DrawingRead read = readDrawing(bytes.data(), bytes.size());
    EXPECT_FALSE(read.ok());
    EXPECT_TRUE(read.value().shapes.empty());
    return read.problem();
}

// Written by hand so that a case can break the XML around the text, which the program's writer
// would not do. The text goes in unescaped, which works because goodText holds no '<' or '&'.
const std::string svgStart = "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\">"
                             "<metadata><o:drawing xmlns:o=\"urn:ombrel:drawing\">";
const std::string svgEnd = "</o:drawing></metadata></svg>\n";

TEST(DrawingFile, SvgsThatAreNotSoundXmlOrNotOursAreRefused) {
    // The unspoilt document must open, or the refusals below would prove nothing. The vector from
    // bytesOf lives until the end of the whole expression, long enough to be read; having no name,
    // its size is added up from the parts.
    EXPECT_TRUE(readDrawing(bytesOf(svgStart + goodText + svgEnd).data(),
                            svgStart.size() + goodText.size() + svgEnd.size())
                    .ok())
        << "a document the cases below spoil";
    // Some of these are well-formed XML and fail on meaning. An svg or drawing element without its
    // namespace does not count, nor does metadata inside a <g>. The byte \xe9 is sound in the
    // ISO-8859-1 its document declares, but the file must be refused all the same. "&amp;" is
    // sound too, but puts a character ahead of the drawing's first word.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {svgStart + goodText + "</metadata></o:drawing></svg>", "damaged"},
        {svgStart + goodText + svgEnd + "<svg/>", "damaged"},
        {svgStart + goodText, "damaged"},
        {svgStart + "\xff\xfe" + goodText + svgEnd, "damaged"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><svg "
         "xmlns=\"http://www.w3.org/2000/svg\"><title>\xe9</title></svg>",
         "damaged"},
        {svgStart + goodText + "<g/>" + svgEnd, "element"},
        {svgStart + goodText + "</o:drawing><o:drawing xmlns:o=\"urn:ombrel:drawing\">" + goodText +
             svgEnd,
         "more than one drawing"},
        {"<html><metadata/></html>", "not an SVG"},
        {"<svg><metadata><o:drawing xmlns:o=\"urn:ombrel:drawing\">" + goodText + svgEnd,
         "not an SVG"},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"4\" height=\"3\"/></svg>",
         "no Ombrel drawing inside"},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\"><metadata><drawing>" + goodText +
             "</drawing></metadata></svg>",
         "no Ombrel drawing inside"},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\"><g><metadata><o:drawing "
         "xmlns:o=\"urn:ombrel:drawing\">" +
             goodText + "</o:drawing></metadata></g></svg>",
         "no Ombrel drawing inside"},
        {svgStart + "&amp;" + goodText + svgEnd, "damaged"},
        {svgStart + "&undefined;" + goodText + svgEnd, "damaged"},
    };
    for (const auto& [document, word] : cases) {
        SCOPED_TRACE(document.substr(0, 120));
        const std::string problem = problemOf(bytesOf(document));
        EXPECT_NE(problem.find(word), std::string::npos) << problem;
    }
    // The groups are left open on purpose. The refusal must speak of nesting, so the reader has to
    // stop at its depth limit, somewhere within these 301 levels, before it can complain of
    // missing end tags.
    std::string deep = "<svg xmlns=\"http://www.w3.org/2000/svg\">";
    for (int i = 0; i < 300; ++i)
        deep += "<g>";
    EXPECT_NE(problemOf(bytesOf(deep)).find("nested"), std::string::npos);
}

TEST(DrawingFile, NoEntityIsEverExpandedOrRead) {
    ScratchDir dir;
    // A file an external entity names, and a pipe: opening the pipe would
    // wait for a writer forever, so a reader that returns never opened it.
    const wxString secret = dir.file("secret.txt"), pipe = dir.file("pipe");
    writeFile(secret, bytesOf("SECRET-WORDS"));
    ASSERT_EQ(mkfifo(pipe.utf8_str(), 0600), 0);
    // Each entity names the one before it three times, so lol9 stands for 3^9 = 19683 copies of
    // "lol", 59049 characters out of a few hundred bytes. More levels would multiply that by three
    // each time.
    std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [\n<!ENTITY lol \"lol\">\n";
    for (int i = 1; i <= 9; ++i)
        laughs += "<!ENTITY lol" + std::to_string(i) + " \"" + std::string("&lol") +
                  (i > 1 ? std::to_string(i - 1) : "") + ";" + "&lol" +
                  (i > 1 ? std::to_string(i - 1) : "") + ";" + "&lol" +
                  (i > 1 ? std::to_string(i - 1) : "") + ";\">\n";
    laughs += "]>\n<svg xmlns=\"http://www.w3.org/2000/svg\"><metadata><o:drawing "
              "xmlns:o=\"urn:ombrel:drawing\">&lol9;</o:drawing></metadata></svg>\n";
    // The documents try an entity defined in place, outside entities naming the file and the pipe,
    // an outside DTD, and a parameter entity used within the DTD. The last has a bare DOCTYPE and
    // no entity, so the declaration alone must be enough for a refusal.
    const std::vector<std::string> hostile = {
        laughs,
        "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [<!ENTITY x SYSTEM \"file://" +
            secret.utf8_string() + "\">]>\n<svg xmlns=\"http://www.w3.org/2000/svg\">" +
            "<metadata><o:drawing xmlns:o=\"urn:ombrel:drawing\">&x;</o:drawing></metadata></svg>",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [<!ENTITY x SYSTEM \"" + pipe.utf8_string() +
            "\">]>\n<svg xmlns=\"http://www.w3.org/2000/svg\"><metadata><o:drawing "
            "xmlns:o=\"urn:ombrel:drawing\">&x;</o:drawing></metadata></svg>",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE svg SYSTEM \"" + pipe.utf8_string() +
            "\">\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>",
        "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [<!ENTITY % p SYSTEM \"" + pipe.utf8_string() +
            "\"> %p;]>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>",
        "<!DOCTYPE svg><svg xmlns=\"http://www.w3.org/2000/svg\"/>",
    };
    for (const std::string& document : hostile) {
        SCOPED_TRACE(document.substr(0, 160));
        const std::string problem = problemOf(bytesOf(document));
        EXPECT_NE(problem.find("DOCTYPE"), std::string::npos) << problem;
        EXPECT_NE(problem.find("entities are not allowed"), std::string::npos) << problem;
        // The sentence shown to the user must not carry the other file's contents, nor, in the
        // next check, any expanded text.
        EXPECT_EQ(problem.find("SECRET"), std::string::npos) << problem;
        EXPECT_EQ(problem.find("lollol"), std::string::npos) << problem;
    }
}

// Files as the Open command meets them: named by a path.
struct FileCase {
    std::string name;
    // Makes the file inside the folder it is given and returns the path to open. For the missing
    // files it only names a path and creates nothing.
    std::function<wxString(const ScratchDir&)> make;
    std::vector<std::string> words;
};

RunResult run(const std::vector<std::string>& argv) {
    return runProgram(argv, {}, 120000);
}

TEST(DrawingFile, FilesThatHoldNoDrawingAreRefusedWithWhatTheyAre) {
    const std::vector<FileCase> files = {
        {"missing",
         [](const ScratchDir& d) { return d.file("nothing-here.png"); },
         {"no such file"}},
        {"missing folder on the path",
         [](const ScratchDir& d) { return d.file("no-folder/drawing.png"); },
         {"no such file"}},
        {"a folder",
         [](const ScratchDir& d) {
             // The folder is named like a picture, so the refusal has to come from what the path
             // is and not from its ending.
             const wxString folder = d.file("folder.png");
             wxFileName::Mkdir(folder);
             return folder;
         },
         {"folder"}},
        {"a pipe",
         [](const ScratchDir& d) {
             // Nothing ever writes to this pipe, so a plain blocking open for reading would hang
             // the test.
             const wxString pipe = d.file("pipe.svg");
             EXPECT_EQ(mkfifo(pipe.utf8_str(), 0600), 0);
             return pipe;
         },
         {"not an ordinary file"}},
        {"empty",
         [](const ScratchDir& d) {
             writeFile(d.file("empty.png"), {});
             return d.file("empty.png");
         },
         {"empty"}},
        {"text named .png",
         [](const ScratchDir& d) {
             // The ending says PNG and the bytes do not; the refusal must go by the bytes.
             writeFile(d.file("notes.png"), bytesOf("shopping: bread, milk\n"));
             return d.file("notes.png");
         },
         {"neither a PNG picture nor an SVG drawing"}},
        {"a PNG from another program",
         [](const ScratchDir& d) {
             const wxString png = d.file("other.png");
             // Needs ImageMagick's convert command on the machine; if it fails, its output is
             // shown with the failed check.
             const RunResult made = run({"convert", "-size", "20x10", "xc:red", png.utf8_string()});
             EXPECT_EQ(made.status, 0) << made.output;
             return png;
         },
         {"a PNG picture", "no Ombrel drawing inside"}},
        {"an SVG from another program",
         [](const ScratchDir& d) {
             // It has a metadata element, as an Ombrel SVG does, but with another program's
             // content, so finding metadata is not enough.
             writeFile(d.file("other.svg"),
                       bytesOf("<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
                               "width=\"10\" height=\"10\"><metadata><rdf:RDF "
                               "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/>"
                               "</metadata><circle r=\"4\"/></svg>\n"));
             return d.file("other.svg");
         },
         {"an SVG drawing", "no Ombrel drawing inside"}},
        {"a BMP",
         [](const ScratchDir& d) {
             const wxString bmp = d.file("picture.bmp");
             const RunResult made = run({"convert", "-size", "20x10", "xc:red", bmp.utf8_string()});
             EXPECT_EQ(made.status, 0) << made.output;
             return bmp;
         },
         {"only pixels", "BMP"}},
        {"1 GB",
         [](const ScratchDir& d) {
             const wxString huge = d.file("huge.png");
             const int fd = ::open(huge.utf8_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
             EXPECT_GE(fd, 0);
             // The file starts with a sound drawing, so nothing but its size can be the reason for
             // refusing it.
             const Bytes start = pngWith(goodText);
             EXPECT_EQ(::write(fd, start.data(), start.size()), static_cast<ssize_t>(start.size()));
             // Stretches the file to 1 GB without writing the rest, which reads as zeros and takes
             // next to no disk space where sparse files are supported.
             EXPECT_EQ(::ftruncate(fd, 1024L * 1024 * 1024), 0);
             ::close(fd);
             return huge;
         },
         {"too large", "limit", "256 MB"}},
        {"just past the limit",
         [](const ScratchDir& d) {
             const wxString big = d.file("big.svg");
             const int fd = ::open(big.utf8_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
             // One byte over the limit, and all of it zeros. Going by the contents the answer
             // would be that it is neither PNG nor SVG, so the size must be checked first.
             EXPECT_EQ(::ftruncate(fd, drawingLimits::maxFileBytes + 1), 0);
             ::close(fd);
             return big;
         },
         {"too large", "limit"}},
        {"a drawing that unpacks far past the file's size",
         [](const ScratchDir& d) {
             // 40 MB of the same line packs into a file of some 40 kB.
             std::string text = header + "shapes 900000\n";
             // A line is 45 bytes, so this adds some 932000 of them. The 900000 shapes claimed are
             // under the million allowed, which leaves the unpacked size as the reason for
             // refusal; a check of the file's own size would not notice it.
             while (text.size() < 40u * 1024 * 1024)
                 text += oneLine;
             writeFile(d.file("bomb.png"), pngWith(text));
             return d.file("bomb.png");
         },
         {"too large", "limit"}},
    };
    for (const FileCase& c : files) {
        SCOPED_TRACE(c.name);
        // A folder for each case, declared inside the loop so that it outlasts the read and no
        // case meets another's files.
        ScratchDir dir;
        const wxString path = c.make(dir);
        const DrawingRead read = readDrawingFile(path);
        RecordProperty("problem", read.problem());
        EXPECT_FALSE(read.ok());
        EXPECT_TRUE(read.value().shapes.empty());
        for (const std::string& word : c.words)
            EXPECT_NE(read.problem().find(word), std::string::npos)
                << "\"" << word << "\" not in: " << read.problem();
        // The sentence names no file: the Open command names it.
        EXPECT_EQ(read.problem().find(dir.path.utf8_string()), std::string::npos) << read.problem();
    }
}

TEST(DrawingFile, ASavedDrawingOpensThroughASymbolicLink) {
    ScratchDir dir;
    writeFile(dir.file("drawing.svg"), svgWith(goodText));
    // The check that refuses pipes and folders must look at what a link points to; judged as a
    // link, this file would not be an ordinary one and would be refused.
    ASSERT_EQ(symlink(dir.file("drawing.svg").utf8_str(), dir.file("link.svg").utf8_str()), 0);
    const DrawingRead read = readDrawingFile(dir.file("link.svg"));
    ASSERT_TRUE(read.ok()) << read.problem();
    EXPECT_EQ(read.value().shapes.size(), 1u);
}

} // namespace
