// Rules of the toolkit's drawing (wxWidgets 3.2 on cairo) that the shapes,
// their straight painting and the SVG writer must all follow alike.
#pragma once

#include <algorithm>
#include <optional>
#include <wx/gdicmn.h>
#include <wx/pen.h>

// A pen's dashes: lengths of dash and gap in pixels, in turn.
struct Dashes {
    double lengths[4] = {0, 0, 0, 0};
    int count = 0; // 0: an unbroken line
};

// The dashes the toolkit draws for a pen style and width (a dot is as long as
// the pen is wide); nothing for a style it does not draw as plain dashes
// (hatches, stipple, transparent).
inline std::optional<Dashes> dashesOf(int penStyle, int width) {
    const double unit = std::max(width, 1);
    switch (penStyle) {
    case wxPENSTYLE_SOLID:
        return Dashes{};
    case wxPENSTYLE_DOT:
        return Dashes{{unit, unit + 2.0}, 2};
    case wxPENSTYLE_LONG_DASH:
        return Dashes{{19.0, 9.0}, 2};
    case wxPENSTYLE_SHORT_DASH:
        return Dashes{{9.0, 6.0}, 2};
    case wxPENSTYLE_DOT_DASH:
        return Dashes{{9.0, 6.0, 3.0, 3.0}, 4};
    default:
        return std::nullopt;
    }
}

// A rounded rectangle's corner radius: a negative one is that fraction of
// the box's shorter side.
inline double cornerRadius(double radius, const wxRect& box) {
    return radius >= 0.0 ? radius : -radius * std::min(box.width, box.height);
}
