// The drawing's text as a picture file carries it, or why it does not.
#pragma once

#include <string>

struct CarriedText {
    enum class Result {
        Found,     // `text` is the drawing's text
        NoDrawing, // a sound file that holds no drawing
        Refused,   // `problem` says why
    };
    Result result = Result::Refused;
    std::string text;
    std::string problem;
};
