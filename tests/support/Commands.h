// Command ids the tests send in bulk.
#pragma once

#include "frame/CommandIds.h"

// The File menu's items, top to bottom, for the tests that click them on
// screen.
inline const int fileMenuItems[] = {ID_MNU_NEW_1006,  ID_MNU_OPEN_1086,  ID_MNU_RECOVER_1088,
                                    ID_MNU_SAVE_1007, ID_MNU_PRINT_1089, ID_MNU_EXIT_1008};
inline constexpr int fileMenuCount = sizeof fileMenuItems / sizeof fileMenuItems[0];

// Where the File menu holds `id`, from 1 (0: not there).
inline int fileMenuPlace(int id) {
    for (int i = 0; i < fileMenuCount; ++i)
        if (fileMenuItems[i] == id)
            return i + 1;
    return 0;
}

// The middle of the File menu's item `id`, as a fraction of the open menu's
// height: its items are plain text, all of one height.
inline double fileMenuMiddle(int id) {
    return (2.0 * fileMenuPlace(id) - 1) / (2.0 * fileMenuCount);
}

// One tool command for each kind of shape: line, rectangle, circle, pen
// (polyline), round rectangle, ellipse.
inline const int drawingTools[] = {ID_TOOL_LINE_1040,           ID_TOOL_RECTANGLE_1043,
                                   ID_TOOL_CIRCLE_1044,         ID_TOOL_PEN_1045,
                                   ID_TOOL_ROUNDRECTANGLE_1042, ID_MNU_ELLIPSA_1072};

// The pen and fill style commands (menu ids) and the style code each one
// stores on the selected shape.
struct StyleCommand {
    int id;
    bool pen; // pen style; otherwise fill style
    int code;
};

inline const StyleCommand styleCommands[] = {
    {ID_MNU_SOLID_1013, true, 100},
    {ID_MNU_DOT_1062, true, 106},
    {ID_MNU_SHORTDASH_1063, true, 101},
    {ID_MNU_DASH_1064, true, 102},
    {ID_MNU_LONGDASH_1065, true, 104},
    {ID_MNU_DOTDASH_1066, true, 104},
    {ID_MNU_STIPPLE_1067, true, 110},
    {ID_MNU_CROSSHATCH_1068, true, 114},
    {ID_MNU_HORIZONTALHATCH_1069, true, 115},
    {ID_MNU_VERTICALHATCH_1070, true, 116},
    {ID_MNU_FILLSOLID_1077, false, 100},
    {ID_MNU_FILLTRANSPARENT_1078, false, 106},
    {ID_MNU_FILLSTIPPLE_1079, false, 110},
    {ID_MNU_FILLCROSSHATCH_1080, false, 114},
    {ID_MNU_FILLHORIZONTALHATCH_1081, false, 115},
    {ID_MNU_FILLVERTICALHATCH_1082, false, 116},
};
