// The drawing's text: written field by field from the shapes, read back in
// one pass with every field checked before anything is built from it.
#include "files/DrawingText.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <wx/defs.h>

#include "files/ReaderText.h"
#include "shapes/ShapeFactory.h"

namespace {

const char* const formatName = "ombrel-drawing";

// The pen and fill styles a shape can hold, by the names the text gives them
// (the style menus' choices, see Object::ReturnStyle).
struct StyleName {
    int code;
    const char* name;
    bool pen;  // offered by the "Pen style" menu
    bool fill; // offered by the "Object Fill" menu
};
const StyleName styleNames[] = {
    {wxSOLID, "solid", true, true},
    {wxTRANSPARENT, "transparent", true, true},
    {wxDOT, "dot", true, false},
    {wxLONG_DASH, "long-dash", true, false},
    {wxDOT_DASH, "dot-dash", true, false},
    {wxSTIPPLE, "stipple", true, true},
    {wxCROSS_HATCH, "cross-hatch", true, true},
    {wxHORIZONTAL_HATCH, "horizontal-hatch", true, true},
    {wxVERTICAL_HATCH, "vertical-hatch", true, true},
};

// The shortest line a shape can have ("line 0 0 0 0 1 dot #000000 solid
// #000000 0" and its newline is 43 bytes), and the shortest point (" 0 0").
constexpr std::size_t shortestShapeLine = 40;
constexpr std::size_t shortestPoint = 4;

// --- Writing -------------------------------------------------------------

void appendNumber(std::string& text, long long value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.push_back(' ');
    text.append(digits, end);
}

void appendStyle(std::string& text, int code) {
    for (const StyleName& style : styleNames)
        if (style.code == code) {
            text.push_back(' ');
            text += style.name;
            return;
        }
    appendNumber(text, code); // no style the program can hold; readers refuse it
}

void appendColour(std::string& text, const wxColour& colour) {
    static const char hex[] = "0123456789abcdef";
    // Every shape gets its colours when it is made; a colour never set is black.
    const unsigned char channels[4] = {
        colour.IsOk() ? colour.Red() : static_cast<unsigned char>(0),
        colour.IsOk() ? colour.Green() : static_cast<unsigned char>(0),
        colour.IsOk() ? colour.Blue() : static_cast<unsigned char>(0),
        colour.IsOk() ? colour.Alpha() : static_cast<unsigned char>(wxALPHA_OPAQUE)};
    const int count = channels[3] == wxALPHA_OPAQUE ? 3 : 4;
    text += " #";
    for (int i = 0; i < count; ++i) {
        text.push_back(hex[channels[i] >> 4]);
        text.push_back(hex[channels[i] & 15]);
    }
}

void appendPoint(std::string& text, Point p) {
    appendNumber(text, p.x);
    appendNumber(text, p.y);
}

// A polyline's points; one that has none yet paints to its first slot, so
// that slot is written as its one point and the picture stays the same.
void appendPointList(std::string& text, const Poly& line) {
    const int count = line.count() > 0 ? line.count() : 1;
    appendNumber(text, count);
    for (int i = 0; i < count; ++i)
        appendPoint(text, line.at(i));
}

void appendShape(std::string& text, const Object& shape) {
    const ShapeKindInfo* kind = kindOf(shape);
    if (!kind)
        return; // every shape the program makes is of a known kind
    text += kind->name;
    appendPoint(text, shape.startPoint);
    appendPoint(text, shape.nextPoint);
    appendNumber(text, shape.width);
    appendStyle(text, shape.style);
    appendColour(text, shape.fgcol);
    appendStyle(text, shape.bgstyle);
    appendColour(text, shape.bgcol);
    appendNumber(text, shape.r);
    if (kind->pointList)
        appendPointList(text, dynamic_cast<const Poly&>(shape));
    text.push_back('\n');
}

// --- Reading -------------------------------------------------------------

// A field as a message shows it: short, printable. The sentence around it
// carries the quotation marks, so that each language writes its own.
std::string shownField(std::string_view field) {
    std::string shown;
    for (std::size_t i = 0; i < field.size() && i < 24; ++i)
        shown.push_back(field[i] >= ' ' && field[i] <= '~' ? field[i] : '?');
    if (field.size() > 24)
        shown += "...";
    return shown;
}

// A field whose value lies outside [lowest, highest].
std::string outOfRange(const char* what, const std::string& shown, long long lowest,
                       long long highest) {
    // TRANSLATORS: a field's name, its value in the language's quotation
    // marks, then the lowest and highest numbers it may hold:
    // its pen width "0" is out of range (1 to 100).
    return problemSentence(_("its %s \"%s\" is out of range (%s to %s)"), _(what), shown,
                           std::to_string(lowest), std::to_string(highest));
}

// A drawing saved in a format version newer than this program reads.
std::string newerVersion(const std::string& version) {
    // TRANSLATORS: the version the drawing was saved in, then the newest this
    // program reads.
    return problemSentence(_("it was saved by a newer Ombrel (drawing format version %s); this one "
                             "reads up to version %s"),
                           version, std::to_string(drawingFormatVersion));
}

// Walks the text line by line and each line field by field, keeping the
// first problem met.
class TextReader {
public:
    explicit TextReader(std::string_view text) : text(text) {}

    // Starts the next line; false at the end of the text.
    bool nextLine() {
        if (at >= text.size())
            return false;
        const std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            line = text.substr(at);
            at = text.size();
            cutShort = true;
        } else {
            line = text.substr(at, end - at);
            at = end + 1;
        }
        ++lineNumber;
        fieldAt = 0;
        return true;
    }

    // The next field of the line, or a problem naming what is missing.
    bool field(std::string_view& out, const char* what) {
        if (fieldAt > line.size()) {
            // TRANSLATORS: %s names a field of the drawing's text, such as "pen width".
            return fail(problemSentence(_("the line ends before its %s"), _(what)));
        }
        const std::size_t space = line.find(' ', fieldAt);
        const std::size_t end = space == std::string_view::npos ? line.size() : space;
        out = line.substr(fieldAt, end - fieldAt);
        fieldAt = end + 1;
        if (out.empty())
            // TRANSLATORS: %s names a field of the drawing's text, such as "pen width".
            return fail(problemSentence(_("its %s is missing"), _(what)));
        return true;
    }

    // The line holds nothing more, and it ended as every line does.
    bool lineDone() {
        if (fieldAt <= line.size())
            // TRANSLATORS: %s is the rest of the line, in the language's quotation marks.
            return fail(problemSentence(_("there is more on the line than it should hold: \"%s\""),
                                        shownField(line.substr(fieldAt))));
        if (cutShort)
            return fail(problemSentence(_("the text is cut short")));
        return true;
    }

    bool whole(long long& value, const char* what, long long lowest, long long highest) {
        std::string_view f;
        if (!field(f, what))
            return false;
        std::size_t i = f[0] == '-' ? 1 : 0;
        const std::size_t digits = f.size() - i;
        if (digits == 0)
            return notWhole(what, f);
        for (std::size_t d = i; d < f.size(); ++d)
            if (f[d] < '0' || f[d] > '9')
                return notWhole(what, f);
        value = 0;
        bool huge = digits > 18;
        for (; i < f.size() && !huge; ++i)
            value = value * 10 + (f[i] - '0');
        if (f[0] == '-')
            value = -value;
        if (huge || value < lowest || value > highest)
            return fail(outOfRange(what, shownField(f), lowest, highest));
        return true;
    }

    bool whole(int& value, const char* what, long long lowest, long long highest) {
        long long wide = 0;
        if (!whole(wide, what, lowest, highest))
            return false;
        value = static_cast<int>(wide);
        return true;
    }

    bool coordinate(int& value, const char* what) {
        return whole(value, what, -drawingLimits::maxCoordinate, drawingLimits::maxCoordinate);
    }

    bool point(Point& p, const char* what) {
        return coordinate(p.x, what) && coordinate(p.y, what);
    }

    bool style(int& code, const char* what, bool pen) {
        std::string_view f;
        if (!field(f, what))
            return false;
        for (const StyleName& s : styleNames)
            if (f == s.name && (pen ? s.pen : s.fill)) {
                code = s.code;
                return true;
            }
        return fail(
            // TRANSLATORS: a field's name, then its value in the language's quotation marks.
            problemSentence(_("its %s \"%s\" is not one Ombrel knows"), _(what), shownField(f)));
    }

    bool colour(wxColour& colour, const char* what) {
        std::string_view f;
        if (!field(f, what))
            return false;
        unsigned char channels[4] = {0, 0, 0, wxALPHA_OPAQUE};
        const bool shaped = (f.size() == 7 || f.size() == 9) && f[0] == '#';
        for (std::size_t i = 1; shaped && i < f.size(); i += 2) {
            const int high = hexDigit(f[i]), low = hexDigit(f[i + 1]);
            if (high < 0 || low < 0)
                return notColour(what, f);
            channels[i / 2] = static_cast<unsigned char>(high * 16 + low);
        }
        if (!shaped)
            return notColour(what, f);
        colour.Set(channels[0], channels[1], channels[2], channels[3]);
        return true;
    }

    bool notWhole(const char* what, std::string_view f) {
        return fail(
            // TRANSLATORS: a field's name, then its value in the language's quotation marks.
            problemSentence(_("its %s \"%s\" is not a whole number"), _(what), shownField(f)));
    }

    bool notColour(const char* what, std::string_view f) {
        // TRANSLATORS: a field's name, then its value in the language's quotation marks.
        return fail(problemSentence(_("its %s \"%s\" is not a colour (#rrggbb or #rrggbbaa)"),
                                    _(what), shownField(f)));
    }

    // What the rest of the text can hold, for counts it declares.
    std::size_t bytesLeft() const { return text.size() - at + (line.size() - fieldAt + 1); }

    bool fail(const std::string& what) {
        if (problem.empty())
            // TRANSLATORS: a line number, then what is wrong on that line.
            problem = problemSentence(_("its drawing is damaged at line %s: %s"),
                                      std::to_string(lineNumber), what);
        return false;
    }
    // A problem that is not about one line.
    bool failWhole(const std::string& what) {
        if (problem.empty())
            problem = what;
        return false;
    }

    std::string problem;
    int lineNumber = 0;

private:
    static int hexDigit(char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    std::string_view text;
    std::size_t at = 0;
    std::string_view line;
    std::size_t fieldAt = 0;
    bool cutShort = false;
};

bool readHeader(TextReader& in, Drawing& drawing, std::size_t& shapeCount) {
    std::string_view name;
    if (!in.nextLine() || !in.field(name, N_("format name")) || name != formatName)
        // TRANSLATORS: %s is the name the drawing's text starts with.
        return in.failWhole(problemSentence(
            _("its drawing is damaged: it does not start with \"%s\""), formatName));
    std::string_view versionField;
    if (!in.field(versionField, N_("version")))
        return false;
    long long version = 0;
    const bool digitsOnly = versionField.find_first_not_of("0123456789") == std::string::npos;
    if (digitsOnly && versionField.size() <= 18) {
        for (char c : versionField)
            version = version * 10 + (c - '0');
        if (version > drawingFormatVersion)
            return in.failWhole(newerVersion(std::string(versionField)));
    } else if (digitsOnly) {
        return in.failWhole(newerVersion(shownField(versionField)));
    }
    if (version < 1)
        // TRANSLATORS: %s is the version field, in the language's quotation marks.
        return in.fail(problemSentence(_("its version \"%s\" is not a version number"),
                                       shownField(versionField)));
    if (!in.lineDone())
        return false;

    std::string_view word;
    int width = 0, height = 0;
    if (!in.nextLine() || !in.field(word, N_("canvas")) || word != "canvas")
        return in.fail(problemSentence(_("the canvas's size should be here")));
    if (!in.whole(width, N_("canvas width"), 1, drawingLimits::maxCanvasSide) ||
        !in.whole(height, N_("canvas height"), 1, drawingLimits::maxCanvasSide) || !in.lineDone())
        return false;
    drawing.canvas = wxSize(width, height);

    long long count = 0;
    if (!in.nextLine() || !in.field(word, N_("shape count")) || word != "shapes")
        return in.fail(problemSentence(_("the number of shapes should be here")));
    if (!in.whole(count, N_("shape count"), 0, INT64_MAX / 2) || !in.lineDone())
        return false;
    if (static_cast<unsigned long long>(count) > drawingLimits::maxShapes)
        return in.failWhole(limitSentence({LimitBreach::Kind::TooManyShapes, count}));
    if (static_cast<unsigned long long>(count) > in.bytesLeft() / shortestShapeLine)
        return in.fail(
            problemSentence(_("it claims %s shapes, more than the rest of the text can hold"),
                            std::to_string(count)));
    shapeCount = static_cast<std::size_t>(count);
    return true;
}

bool readPointList(TextReader& in, Poly& line, std::size_t& pointsRead) {
    long long count = 0;
    if (!in.whole(count, N_("point count"), 0, INT64_MAX / 2))
        return false;
    if (count == 0)
        return in.fail(problemSentence(_("a polyline needs at least one point")));
    if (static_cast<unsigned long long>(count) > drawingLimits::maxPoints - pointsRead)
        return in.failWhole(limitSentence({LimitBreach::Kind::TooManyPoints, count}));
    if (static_cast<unsigned long long>(count) > in.bytesLeft() / shortestPoint)
        return in.fail(
            problemSentence(_("it claims %s points, more than the rest of the text can hold"),
                            std::to_string(count)));
    for (long long i = 0; i < count; ++i) {
        Point p;
        if (!in.point(p, N_("point")))
            return false;
        line.setPoint(p);
    }
    pointsRead += static_cast<std::size_t>(count);
    return true;
}

std::unique_ptr<Object> readShape(TextReader& in, std::size_t& pointsRead) {
    std::string_view name;
    if (!in.nextLine()) {
        in.failWhole(problemSentence(_("its drawing is damaged: it ends before its last shape")));
        return nullptr;
    }
    if (!in.field(name, N_("kind")))
        return nullptr;
    const ShapeKindInfo* kind = kindNamed(name);
    if (!kind) {
        in.fail(
            // TRANSLATORS: %s is the name of a kind of shape, in the language's quotation marks.
            problemSentence(_("the shape kind \"%s\" is not one Ombrel knows"), shownField(name)));
        return nullptr;
    }
    Point start, next;
    int width = 0, style = 0, bgstyle = 0, radius = 0;
    wxColour fgcol, bgcol;
    if (!in.point(start, N_("start point")) || !in.point(next, N_("second point")) ||
        !in.whole(width, N_("pen width"), drawingLimits::minPenWidth, drawingLimits::maxPenWidth) ||
        !in.style(style, N_("pen style"), true) || !in.colour(fgcol, N_("pen colour")) ||
        !in.style(bgstyle, N_("fill style"), false) || !in.colour(bgcol, N_("fill colour")) ||
        !in.whole(radius, N_("corner radius"), 0, drawingLimits::maxRadius))
        return nullptr;
    std::unique_ptr<Object> shape = makeShape(kind->kind, start, radius);
    shape->startPoint = start;
    shape->nextPoint = next;
    shape->width = width;
    shape->style = style;
    shape->bgstyle = bgstyle;
    shape->fgcol = fgcol;
    shape->bgcol = bgcol;
    shape->r = radius;
    if (kind->pointList && !readPointList(in, dynamic_cast<Poly&>(*shape), pointsRead))
        return nullptr;
    if (!in.lineDone())
        return nullptr;
    return shape;
}

} // namespace

std::string drawingText(Object* const* shapes, int count, wxSize canvas) {
    std::string text = std::string(formatName) + " " + std::to_string(drawingFormatVersion) + "\n";
    text += "canvas";
    appendNumber(text, canvas.x);
    appendNumber(text, canvas.y);
    text += "\nshapes";
    appendNumber(text, count > 0 ? count : 0);
    text.push_back('\n');
    for (int i = 0; i < count; ++i)
        appendShape(text, *shapes[i]);
    return text;
}

bool isUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        std::uint32_t value = 0, lowest = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xe0) == 0xc0) {
            extra = 1, value = lead & 0x1f, lowest = 0x80;
        } else if ((lead & 0xf0) == 0xe0) {
            extra = 2, value = lead & 0x0f, lowest = 0x800;
        } else if ((lead & 0xf8) == 0xf0) {
            extra = 3, value = lead & 0x07, lowest = 0x10000;
        } else {
            return false;
        }
        if (text.size() - i - 1 < extra)
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80)
                return false;
            value = (value << 6) | (next & 0x3f);
        }
        // No overlong forms, no surrogates, nothing past U+10FFFF.
        if (value < lowest || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return false;
        i += extra + 1;
    }
    return true;
}

ReadResult<Drawing> parseDrawingText(std::string_view text) {
    if (!isUtf8(text))
        return refused(problemSentence(_("its drawing is damaged: it is not UTF-8 text")));
    TextReader in(text);
    Drawing drawing;
    std::size_t shapeCount = 0, pointsRead = 0;
    if (!readHeader(in, drawing, shapeCount))
        return refused(in.problem);
    drawing.shapes.clear();
    drawing.shapes.reserve(shapeCount);
    for (std::size_t i = 0; i < shapeCount; ++i) {
        std::unique_ptr<Object> shape = readShape(in, pointsRead);
        if (!shape)
            return refused(in.problem);
        drawing.shapes.push_back(std::move(shape));
    }
    if (in.nextLine()) {
        in.fail(problemSentence(_("there is more text after the last shape")));
        return refused(in.problem);
    }
    return ReadResult<Drawing>(std::move(drawing));
}

// --- Limits --------------------------------------------------------------

std::optional<LimitBreach> countsBeyondLimits(std::size_t shapes, std::size_t points,
                                              wxSize canvas) {
    using Kind = LimitBreach::Kind;
    if (shapes > drawingLimits::maxShapes)
        return LimitBreach{Kind::TooManyShapes, static_cast<long long>(shapes)};
    if (points > drawingLimits::maxPoints)
        return LimitBreach{Kind::TooManyPoints, static_cast<long long>(points)};
    const std::pair<int, const char*> sides[] = {{canvas.x, N_("canvas width")},
                                                 {canvas.y, N_("canvas height")}};
    for (const auto& [side, field] : sides)
        if (side < 1 || side > drawingLimits::maxCanvasSide)
            return LimitBreach{Kind::OutOfRange, side, field, 1, drawingLimits::maxCanvasSide};
    return std::nullopt;
}

std::optional<LimitBreach> pointBeyondLimits(Point p, const char* field) {
    for (int coordinate : {p.x, p.y})
        if (std::abs(static_cast<long long>(coordinate)) > drawingLimits::maxCoordinate)
            return LimitBreach{LimitBreach::Kind::OutOfRange, coordinate, field,
                               -drawingLimits::maxCoordinate, drawingLimits::maxCoordinate};
    return std::nullopt;
}

std::string limitSentence(const LimitBreach& breach) {
    switch (breach.kind) {
    case LimitBreach::Kind::TooManyShapes:
        // TRANSLATORS: the number of shapes the drawing holds, then the most
        // this program opens.
        return problemSentence(_("it holds %s shapes, more than Ombrel opens (at most %s)"),
                               std::to_string(breach.value),
                               std::to_string(drawingLimits::maxShapes));
    case LimitBreach::Kind::TooManyPoints:
        // TRANSLATORS: %s is the most points this program opens, all polylines together.
        return problemSentence(_("its polylines hold more points than Ombrel opens (at most %s)"),
                               std::to_string(drawingLimits::maxPoints));
    case LimitBreach::Kind::OutOfRange:
        break;
    }
    return outOfRange(breach.field ? breach.field : N_("point"), std::to_string(breach.value),
                      breach.lowest, breach.highest);
}
