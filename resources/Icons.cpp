#include "resources/Icons.h"

#include <array>

#include "resources/IconData.inc"

namespace {
constexpr size_t kIconCount = static_cast<size_t>(Icon::Print) + 1;
}

wxSize iconSize(Icon icon) {
    if (icon == Icon::Palette)
        return wxSize(32, 32);
    return wxSize(22, 22);
}

const char* iconSvg(Icon icon) {
    switch (icon) {
    case Icon::NewDocument:
        return kSvgNewDocument;
    case Icon::OpenFolder:
        return kSvgOpenFolder;
    case Icon::Save:
        return kSvgSave;
    case Icon::Close:
        return kSvgClose;
    case Icon::Back:
        return kSvgBack;
    case Icon::Forward:
        return kSvgForward;
    case Icon::Line:
        return kSvgLine;
    case Icon::Rectangle:
        return kSvgRectangle;
    case Icon::RoundRectangle:
        return kSvgRoundRectangle;
    case Icon::Circle:
        return kSvgCircle;
    case Icon::Polyline:
        return kSvgPolyline;
    case Icon::Brush:
        return kSvgBrush;
    case Icon::Ellipse:
        return kSvgEllipse;
    case Icon::Palette:
        return kSvgPalette;
    case Icon::Copy:
        return kSvgCopy;
    case Icon::Print:
        return kSvgPrint;
    }
    return kSvgNewDocument;
}

wxBitmapBundle iconBundle(Icon icon) {
    // One bundle per picture, shared by the toolbar and the menus: a bundle
    // keeps the picture it drew last, so each is parsed and drawn once at
    // start, not once per tool and menu item. Never freed, as the toolkit may
    // still hold the pictures while it shuts down.
    static auto* const bundles = new std::array<wxBitmapBundle, kIconCount>;
    wxBitmapBundle& bundle = (*bundles)[static_cast<size_t>(icon)];
    if (!bundle.IsOk())
        // The const char* overload copies the text, since the parser modifies its input.
        bundle = wxBitmapBundle::FromSVG(iconSvg(icon), iconSize(icon));
    return bundle;
}
