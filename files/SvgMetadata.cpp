/*
 * Hands a whole SVG document to expat in one call and collects the text of one element, found only
 * at root svg, then metadata, then the drawing element. The callbacks share one SvgReading, passed
 * to them as user data. The first callback that objects records a sentence and stops the parser,
 * so XML_Parse fails and the caller gets a refusal with that sentence. Without a recorded
 * sentence, the refusal is built from expat's own error. A sound document without a drawing gives
 * an empty answer, not a refusal.
 */
#include "files/SvgMetadata.h"

#include <climits>
#include <cstring>
#include <expat.h>
#include <string>
#include <string_view>

#include "files/DrawingText.h"
#include "files/ReaderText.h"
#include "shapes/Svg.h"

namespace {

// The root element counts as depth 1, so 256 nested elements pass and the 257th stops the parse.
constexpr int maxDepth = 256;
const std::string svgNamespace = "http://www.w3.org/2000/svg";
const char separator = ' '; // between an element's namespace and its name

struct SvgReading {
    XML_Parser parser = nullptr;
    int depth = 0;
    bool inMetadata = false;
    bool inDrawing = false;
    int drawings = 0;
    std::string text;
    std::string problem;
    std::string drawingName = std::string(svgDrawingNamespace) + separator + svgDrawingElement;

    // Keeps the first reason, because expat may still make a few callbacks after a stop. XML_FALSE
    // makes the stop final: the parse cannot be resumed.
    void stop(const std::string& why) {
        if (problem.empty())
            problem = why;
        XML_StopParser(parser, XML_FALSE);
    }
};

SvgReading& reading(void* data) {
    return *static_cast<SvgReading*>(data);
}

void XMLCALL elementStarts(void* data, const XML_Char* name, const XML_Char**) {
    SvgReading& r = reading(data);
    ++r.depth;
    if (r.depth > maxDepth)
        // TRANSLATORS: %s is the deepest nesting allowed, a number.
        return r.stop(problemSentence(_("its elements are nested more deeply than the limit of %s"),
                                      std::to_string(maxDepth)));
    if (r.depth == 1 && name != svgNamespace + separator + "svg")
        return r.stop(problemSentence(_("it is an XML document but not an SVG drawing")));
    if (r.inDrawing)
        return r.stop(problemSentence(_("its drawing is damaged: it holds an element")));
    // Depth is checked along with the name, so a metadata element deeper in the picture, or a
    // drawing element outside metadata, is passed over.
    if (r.depth == 2 && name == svgNamespace + separator + "metadata")
        r.inMetadata = true;
    else if (r.depth == 3 && r.inMetadata && name == r.drawingName) {
        // The count runs over the whole document, so a second drawing is refused even when it sits
        // in another metadata element.
        if (++r.drawings > 1)
            return r.stop(problemSentence(_("it holds more than one drawing")));
        r.inDrawing = true;
    }
}

void XMLCALL elementEnds(void* data, const XML_Char*) {
    SvgReading& r = reading(data);
    // Here depth is still that of the element being closed, so it is lowered only after these
    // tests.
    if (r.depth == 3)
        r.inDrawing = false;
    else if (r.depth == 2)
        r.inMetadata = false;
    --r.depth;
}

// Expat may deliver one run of text in several calls, so each piece is appended.
void XMLCALL characters(void* data, const XML_Char* text, int length) {
    SvgReading& r = reading(data);
    if (r.inDrawing)
        r.text.append(text, static_cast<std::size_t>(length));
}

std::string noDoctype() {
    return problemSentence(_("it holds a DOCTYPE or an entity declaration, which an Ombrel "
                             "drawing never has (entities are not allowed)"));
}

void XMLCALL doctypeStarts(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    reading(data).stop(noDoctype());
}

void XMLCALL entityDeclared(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                            const XML_Char*, const XML_Char*, const XML_Char*) {
    reading(data).stop(noDoctype());
}

// The parser, freed on every path.
struct Parser {
    XML_Parser p;
    // The document is read as UTF-8 whatever it declares.
    Parser() : p(XML_ParserCreateNS("UTF-8", separator)) {}
    ~Parser() {
        if (p)
            XML_ParserFree(p);
    }
};

std::string xmlProblem(XML_Parser parser, const unsigned char* bytes, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    if (!isUtf8(text))
        return problemSentence(_("the SVG drawing is damaged: it is not UTF-8 text"));
    // TRANSLATORS: the XML reader's own words (in English), then a line number.
    return problemSentence(_("the SVG drawing is damaged (%s at line %s)"),
                           XML_ErrorString(XML_GetErrorCode(parser)),
                           std::to_string(XML_GetCurrentLineNumber(parser)));
}

} // namespace

// strchr also finds the terminating zero of its list, so a zero byte needs its own test to end the
// skipping. For " \n<svg" the loop stops at index 2 and the answer is true; empty input gives
// false.
bool looksLikeXml(const unsigned char* bytes, std::size_t size) {
    std::size_t i = 0;
    if (size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
        i = 3;
    while (i < size && std::strchr(" \t\r\n", bytes[i]) && bytes[i] != '\0')
        ++i;
    return i < size && bytes[i] == '<';
}

CarriedText readSvgDrawingText(const unsigned char* bytes, std::size_t size) {
    // XML_Parse takes the length as an int, so this must come before the cast below.
    if (size > INT_MAX) {
        return refused(problemSentence(_("it is too large to read")));
    }
    Parser parser;
    if (!parser.p) {
        return refused(problemSentence(_("there was not enough memory to read it")));
    }
    SvgReading r;
    r.parser = parser.p;
    XML_SetUserData(parser.p, &r);
    XML_SetParamEntityParsing(parser.p, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetStartDoctypeDeclHandler(parser.p, doctypeStarts);
    XML_SetEntityDeclHandler(parser.p, entityDeclared);
    XML_SetElementHandler(parser.p, elementStarts, elementEnds);
    XML_SetCharacterDataHandler(parser.p, characters);
    // XML_TRUE marks this as the last piece, so an element left open at the end is an error.
    const auto parsed =
        XML_Parse(parser.p, reinterpret_cast<const char*>(bytes), static_cast<int>(size), XML_TRUE);
    if (parsed != XML_STATUS_OK) {
        // The recorded reason goes first: after a stop, expat itself reports only that parsing was
        // aborted.
        return refused(!r.problem.empty() ? r.problem : xmlProblem(parser.p, bytes, size));
    }
    // An empty drawing element still counts as one, so it yields an empty string rather than no
    // text.
    if (r.drawings == 0)
        return CarriedText(std::nullopt);
    return CarriedText(std::move(r.text));
}
