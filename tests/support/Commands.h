// Command ids the tests send in bulk.
#pragma once

// One tool command for each kind of shape: line, rectangle, circle, pen
// (polyline), round rectangle, ellipse.
inline const int drawingTools[] = {1040, 1043, 1044, 1045, 1042, 1072};

// The pen and fill style commands (menu ids) and the style code each one
// stores on the selected shape.
struct StyleCommand {
    int id;
    bool pen; // pen style; otherwise fill style
    int code;
};

inline const StyleCommand styleCommands[] = {
    {1013, true, 100},  {1062, true, 106},  {1063, true, 101},  {1064, true, 102},
    {1065, true, 104},  {1066, true, 104},  {1067, true, 110},  {1068, true, 114},
    {1069, true, 115},  {1070, true, 116},  {1077, false, 100}, {1078, false, 106},
    {1079, false, 110}, {1080, false, 114}, {1081, false, 115}, {1082, false, 116},
};
