// The drawing's text as a picture file carries it: the text, no text when the
// file is sound but holds no drawing, or why the file was refused.
#pragma once

#include <optional>
#include <string>

#include "files/ReadResult.h"

using CarriedText = ReadResult<std::optional<std::string>>;
