// The main window's command and window ids and its window style. Menu items,
// toolbar tools and embedded controls are created with these ids and the event
// table routes them; the values are fixed, so other programs' input (and the
// tests) may rely on them.
#pragma once

#include "about/AboutIds.h"

enum CommandId : int {
    // The main window itself.
    ID_OMBRELFRM = 1,

    // File menu and its tools.
    ID_MNU_NEW_1006 = 1006,
    ID_MNU_OPEN_1086 = 1086,
    ID_MNU_SAVE_1007 = 1007,
    ID_MNU_PRINT_1089 = 1089,
    ID_MNU_EXIT_1008 = 1008,
    // File > Recover: its items are the kept drawings, newest first, or the
    // one disabled item when there is none.
    ID_MNU_RECOVER_1088 = 1088,
    ID_MNU_RECOVERITEM_1090 = 1090,
    ID_MNU_RECOVERITEM_LAST_1099 = 1099,
    ID_MNU_NOTHINGTORECOVER_1100 = 1100,
    ID_TOOL_NEW_1029 = 1029,
    ID_TOOL_SAVE_1030 = 1030,
    ID_TOOL_CLOSE_1032 = 1032,

    // Edit menu (the step-back history and copying the picture) and its tools.
    ID_MNU_BACK_1084 = 1084,
    ID_MNU_UNDO_1085 = 1085,
    ID_MNU_COPYPICTURE_1087 = 1087,
    ID_TOOL_BACK_1036 = 1036,
    ID_TOOL_UNDO_1038 = 1038,

    // Add menu (shape tools) and its tools.
    ID_MNU_LINE_1016 = 1016,
    ID_MNU_RECTANGLE_1017 = 1017,
    ID_MNU_CIRCLE_1018 = 1018,
    ID_MNU_POLYLINE_1019 = 1019,
    ID_MNU_ROUNDRECTANGLE_1071 = 1071,
    ID_MNU_ELLIPSA_1072 = 1072,
    ID_TOOL_LINE_1040 = 1040,
    ID_TOOL_ROUNDRECTANGLE_1042 = 1042,
    ID_TOOL_RECTANGLE_1043 = 1043,
    ID_TOOL_CIRCLE_1044 = 1044,
    ID_TOOL_PEN_1045 = 1045,

    // Set > Colors, and the two colour tools. The tool "Background" runs the
    // same command as "Set Foreground", the tool "Foreground" as "Set Background".
    ID_MNU_COLORS_1009 = 1009,
    ID_MNU_SETFOREGROUND_1010 = 1010,
    ID_MNU_SETBACKGROUND_1011 = 1011,
    ID_TOOL_BACKGROUND_1053 = 1053,
    ID_TOOL_FOREGROUND_1058 = 1058,

    // Set > Pen style.
    ID_MNU_PENSTYLE_1012 = 1012,
    ID_MNU_SOLID_1013 = 1013,
    ID_MNU_DOT_1062 = 1062,
    ID_MNU_SHORTDASH_1063 = 1063,
    ID_MNU_DASH_1064 = 1064,
    ID_MNU_LONGDASH_1065 = 1065,
    ID_MNU_DOTDASH_1066 = 1066,
    ID_MNU_STIPPLE_1067 = 1067,
    ID_MNU_CROSSHATCH_1068 = 1068,
    ID_MNU_HORIZONTALHATCH_1069 = 1069,
    ID_MNU_VERTICALHATCH_1070 = 1070,

    // Set > Object Fill.
    ID_MNU_OBJECTFILL_1076 = 1076,
    ID_MNU_FILLSOLID_1077 = 1077,
    ID_MNU_FILLTRANSPARENT_1078 = 1078,
    ID_MNU_FILLSTIPPLE_1079 = 1079,
    ID_MNU_FILLCROSSHATCH_1080 = 1080,
    ID_MNU_FILLHORIZONTALHATCH_1081 = 1081,
    ID_MNU_FILLVERTICALHATCH_1082 = 1082,

    // Help menu.
    ID_MNU_ABOUTOMBREL_1005 = 1005,

    // Controls on the toolbar.
    ID_WXTOGGLEBUTTON1_1047 = 1047,
    ID_PENWIDTH_1050 = 1050,
    ID_BGCOL_1051 = 1051,
    ID_FGCOL_1057 = 1057,
    ID_ROUNDSPIN_1061 = 1061,

    // The main window's children.
    ID_PAINTSPACE_1020 = 1020,
    ID_WXTOOLBAR1_1023 = 1023,
    ID_SB_1041 = 1041,
};

// wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxMAXIMIZE_BOX |
// wxRESIZE_BORDER: the toolkit's default frame style without wxCLIP_CHILDREN.
constexpr long ombrelWindowStyle = 0x20001E40;
