// The one place where the ids' numbers are written out a second time: every
// name must keep the value that menus, tools, controls and other programs'
// input rely on.
#include <gtest/gtest.h>
#include <set>
#include <wx/defs.h>
#include <wx/toplevel.h>

#include "about/AboutIds.h"
#include "frame/CommandIds.h"

namespace {

// One row of a table: the name's spelling for failure messages, the value the headers give it, and
// the number written out here by hand. Both numbers are long so that the same row type holds
// command ids and window style bits.
struct Named {
    const char* name;
    long value;
    long number;
};

// The # takes the argument's spelling, so NAMED(ID_SB_1041, 1041) becomes { "ID_SB_1041",
// ID_SB_1041, 1041 } and the text cannot drift from the constant it describes.
#define NAMED(id, number)                                                                          \
    { #id, id, number }

// The tests see only what is listed, so a new id needs a row here. Of the recover items just the
// ends, 1090 and 1099, have rows; 1091 to 1098 are unknown to expectDistinct.
const Named mainWindowIds[] = {
    NAMED(ID_OMBRELFRM, 1),
    NAMED(ID_MNU_NEW_1006, 1006),
    NAMED(ID_MNU_OPEN_1086, 1086),
    NAMED(ID_MNU_RECOVER_1088, 1088),
    NAMED(ID_MNU_RECOVERITEM_1090, 1090),
    NAMED(ID_MNU_RECOVERITEM_LAST_1099, 1099),
    NAMED(ID_MNU_NOTHINGTORECOVER_1100, 1100),
    NAMED(ID_MNU_SAVE_1007, 1007),
    NAMED(ID_MNU_PRINT_1089, 1089),
    NAMED(ID_MNU_EXIT_1008, 1008),
    NAMED(ID_TOOL_NEW_1029, 1029),
    NAMED(ID_TOOL_SAVE_1030, 1030),
    NAMED(ID_TOOL_CLOSE_1032, 1032),
    NAMED(ID_MNU_BACK_1084, 1084),
    NAMED(ID_MNU_UNDO_1085, 1085),
    NAMED(ID_MNU_COPYPICTURE_1087, 1087),
    NAMED(ID_TOOL_BACK_1036, 1036),
    NAMED(ID_TOOL_UNDO_1038, 1038),
    NAMED(ID_MNU_LINE_1016, 1016),
    NAMED(ID_MNU_RECTANGLE_1017, 1017),
    NAMED(ID_MNU_CIRCLE_1018, 1018),
    NAMED(ID_MNU_POLYLINE_1019, 1019),
    NAMED(ID_MNU_ROUNDRECTANGLE_1071, 1071),
    NAMED(ID_MNU_ELLIPSA_1072, 1072),
    NAMED(ID_TOOL_LINE_1040, 1040),
    NAMED(ID_TOOL_ROUNDRECTANGLE_1042, 1042),
    NAMED(ID_TOOL_RECTANGLE_1043, 1043),
    NAMED(ID_TOOL_CIRCLE_1044, 1044),
    NAMED(ID_TOOL_PEN_1045, 1045),
    NAMED(ID_MNU_COLORS_1009, 1009),
    NAMED(ID_MNU_SETFOREGROUND_1010, 1010),
    NAMED(ID_MNU_SETBACKGROUND_1011, 1011),
    NAMED(ID_TOOL_BACKGROUND_1053, 1053),
    NAMED(ID_TOOL_FOREGROUND_1058, 1058),
    NAMED(ID_MNU_PENSTYLE_1012, 1012),
    NAMED(ID_MNU_SOLID_1013, 1013),
    NAMED(ID_MNU_DOT_1062, 1062),
    NAMED(ID_MNU_SHORTDASH_1063, 1063),
    NAMED(ID_MNU_DASH_1064, 1064),
    NAMED(ID_MNU_LONGDASH_1065, 1065),
    NAMED(ID_MNU_DOTDASH_1066, 1066),
    NAMED(ID_MNU_STIPPLE_1067, 1067),
    NAMED(ID_MNU_CROSSHATCH_1068, 1068),
    NAMED(ID_MNU_HORIZONTALHATCH_1069, 1069),
    NAMED(ID_MNU_VERTICALHATCH_1070, 1070),
    NAMED(ID_MNU_OBJECTFILL_1076, 1076),
    NAMED(ID_MNU_FILLSOLID_1077, 1077),
    NAMED(ID_MNU_FILLTRANSPARENT_1078, 1078),
    NAMED(ID_MNU_FILLSTIPPLE_1079, 1079),
    NAMED(ID_MNU_FILLCROSSHATCH_1080, 1080),
    NAMED(ID_MNU_FILLHORIZONTALHATCH_1081, 1081),
    NAMED(ID_MNU_FILLVERTICALHATCH_1082, 1082),
    NAMED(ID_MNU_ABOUTOMBREL_1005, 1005),
    NAMED(ID_WXTOGGLEBUTTON1_1047, 1047),
    NAMED(ID_PENWIDTH_1050, 1050),
    NAMED(ID_BGCOL_1051, 1051),
    NAMED(ID_FGCOL_1057, 1057),
    NAMED(ID_ROUNDSPIN_1061, 1061),
    NAMED(ID_PAINTSPACE_1020, 1020),
    NAMED(ID_WXTOOLBAR1_1023, 1023),
    NAMED(ID_SB_1041, 1041),
};

// Kept apart from the main window's table because the two reuse numbers: 1005 is a static text
// here and ID_MNU_ABOUTOMBREL_1005 there, which expectDistinct would report in a joint table.
const Named aboutWindowIds[] = {
    NAMED(ID_ABOUTFRM, 1),
    NAMED(ID_WXBUTTON1_1001, 1001),
    NAMED(ID_WXSTATICTEXT1_1002, 1002),
    NAMED(ID_WXSTATICTEXT2_1003, 1003),
    NAMED(ID_WXSTATICTEXT3_1004, 1004),
    NAMED(ID_WXSTATICTEXT4_1005, 1005),
    NAMED(ID_WXSTATICTEXT5_1006, 1006),
    NAMED(ID_WXSTATICTEXT6_1007, 1007),
    NAMED(ID_WXSTATICTEXT7_1008, 1008),
    NAMED(ID_WXSTATICBITMAP1_1009, 1009),
};

// The two values differ by 0x240, the bits of the maximize box and the resize border.
const Named windowStyles[] = {
    NAMED(ombrelWindowStyle, 0x20001E40),
    NAMED(aboutWindowStyle, 0x20001C00),
};

#undef NAMED

// Taking the array by reference lets N be deduced, so the loop covers the whole table however many
// rows it gains.
template <size_t N> void expectNumbers(const Named (&table)[N]) {
    for (const Named& entry : table)
        EXPECT_EQ(entry.value, entry.number) << entry.name;
}

// Within one window no two names may share a number: an id reaches one handler.
template <size_t N> void expectDistinct(const Named (&table)[N]) {
    // Holds the headers' values, not the handwritten numbers. insert() yields false for a value
    // already present, so of two rows with 1007 the later one is named.
    std::set<long> seen;
    for (const Named& entry : table)
        EXPECT_TRUE(seen.insert(entry.value).second) << entry.name << " repeats a number";
}

} // namespace

TEST(CommandIds, EveryNameKeepsItsNumber) {
    expectNumbers(mainWindowIds);
    expectNumbers(aboutWindowIds);
    expectNumbers(windowStyles);
}

// The styles are left out: they are flag sets, and two windows may well have equal ones.
TEST(CommandIds, NoTwoNamesOfAWindowShareANumber) {
    expectDistinct(mainWindowIds);
    expectDistinct(aboutWindowIds);
}

TEST(CommandIds, WindowStylesAreTheToolkitFlagsTheyStandFor) {
    EXPECT_EQ(ombrelWindowStyle, wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxMINIMIZE_BOX |
                                     wxMAXIMIZE_BOX | wxRESIZE_BORDER);
    // Ties the style to the toolkit's default as well, so a toolkit with another default frame
    // style fails here even if the flags above still match.
    EXPECT_EQ(ombrelWindowStyle, wxDEFAULT_FRAME_STYLE & ~wxCLIP_CHILDREN);
    EXPECT_EQ(aboutWindowStyle, wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxMINIMIZE_BOX);
}
