// Reading the drawing's text out of an SVG document's metadata, with expat:
// the whole document is parsed (so wrong nesting and bytes that are not
// UTF-8 are refused), no DOCTYPE and no entity declaration is accepted, so
// no entity is ever expanded and nothing outside the bytes is read.
#pragma once

#include <cstddef>

#include "files/CarriedText.h"

CarriedText readSvgDrawingText(const unsigned char* bytes, std::size_t size);

// Whether the bytes may be an XML document: after an optional byte order
// mark and white space, the first character is '<'.
bool looksLikeXml(const unsigned char* bytes, std::size_t size);
