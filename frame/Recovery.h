// What the main window keeps for File > Recover: its own recovery copy, the
// kept drawings the submenu offers, and what it knows of each file.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>
#include <wx/string.h>

#include "frame/RecoveryCopy.h"

class wxMenu;

// A kept drawing as File > Recover offers it.
struct KeptDrawing {
    KeptFile file;
    std::size_t shapes = 0;
    wxString label; // "Today 14:32, 37 shapes"
};

struct Recovery {
    explicit Recovery(RecoveryCopy::ProblemReport report)
        : copy(RecoveryStore::defaultFolder(), std::move(report)) {}

    RecoveryCopy copy;
    // The drawing changed since it was opened, recovered or saved where it
    // can be opened again.
    bool unsaved = false;
    wxMenu* menu = nullptr;
    wxMenu* fileMenu = nullptr;
    std::vector<KeptDrawing> offered;

    // What reading a file gave, while it stays the same file.
    struct Known {
        ino_t inode;
        std::int64_t modifiedNs;
        std::uint64_t size;
        bool drawing;
        std::size_t shapes;
    };
    std::map<std::string, Known> known;
};

// How many kept drawings File > Recover offers, and how many the folder keeps.
constexpr std::size_t keptDrawingLimit = 10;

// The item's text for a drawing last changed at that time (local), with so
// many shapes, seen at `now`: "Today 14:32, 37 shapes".
wxString keptDrawingLabel(std::int64_t changedNs, std::size_t shapes, std::int64_t nowNs);
