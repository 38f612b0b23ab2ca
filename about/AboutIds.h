// The About window's window ids and its window style.
#pragma once

enum AboutId : int {
    ID_ABOUTFRM = 1,
    ID_WXBUTTON1_1001 = 1001,
    ID_WXSTATICTEXT1_1002 = 1002,
    ID_WXSTATICTEXT2_1003 = 1003,
    ID_WXSTATICTEXT3_1004 = 1004,
    ID_WXSTATICTEXT4_1005 = 1005,
    ID_WXSTATICTEXT5_1006 = 1006,
    ID_WXSTATICTEXT6_1007 = 1007,
    ID_WXSTATICTEXT7_1008 = 1008,
    ID_WXSTATICBITMAP1_1009 = 1009,
};

// wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxMINIMIZE_BOX: a caption with
// close and minimise buttons and a system menu, no resizing, no maximising.
constexpr long aboutWindowStyle = 0x20001C00;
