// The program in the user's language: every text of its own (menus, tools
// and their accessible names, tooltips, status texts, messages, the save
// dialog and the About window) comes from the catalog of the language, the
// toolkit's and GTK's own texts follow it, the toolbar still fits the window,
// and under C and English locales every text is the program's own English.
// Opening and copying show theirs too, and so does a drawing the reader refuses.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/toolbar.h>
#include <wx/translation.h>

#include "about/About1Frm.h"
#include "files/DrawingFile.h"
#include "files/PngDrawing.h"
#include "frame/DrawingArea.h"
#include "platform/Language.h"
#include "tests/support/FrameDriver.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/Scratch.h"
#include "tests/support/Screen.h"
#include "tests/support/Toolbar.h"

namespace {

// OMBREL_CATALOG_DIR and OMBREL_SOURCE_DIR are macros that must expand to string literals when the
// tests are compiled. Nearly every test hands kCatalogs to useLanguageOfEnvironment or useLocale,
// so its texts come from that folder. The installed-prefix test only copies one catalog out of it.
const wxString kCatalogs = OMBREL_CATALOG_DIR;
const std::string kSourceDir = OMBREL_SOURCE_DIR;

// The languages the program ships, as po/LINGUAS lists them.
std::vector<std::string> shippedLanguages() {
    // Reads the list at run time, so a language added to po/LINGUAS is tested without touching
    // this file. Empty lines and lines starting with '#' are skipped, and any other line is taken
    // whole, as one language. If the list cannot be opened, the result is an empty vector.
    std::ifstream list(kSourceDir + "/po/LINGUAS");
    std::vector<std::string> languages;
    for (std::string line; std::getline(list, line);)
        if (!line.empty() && line[0] != '#')
            languages.push_back(line);
    return languages;
}

// The environment the program reads its language from, set for one test.
void setLanguageEnvironment(const char* lang) {
    // These three come before LANG when the language is picked, so one inherited from the shell
    // would decide the result. With LC_ALL=C left in place, LANG=de_DE.UTF-8 would still give
    // English.
    for (const char* other : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        unsetenv(other);
    // The last argument makes setenv replace a LANG that is already set. The fixtures' TearDown
    // does not put these variables back, so a test that reads its language from the environment
    // has to call this first.
    setenv("LANG", lang, 1);
}

// The name a screen reader would be given. ATK hands it out as UTF-8, or null when none is set. A
// null widget, a missing accessible object and a missing name all give an empty string, so callers
// can pass the result of a GTK lookup unchecked.
wxString accessibleName(GtkWidget* widget) {
    AtkObject* accessible = widget ? gtk_widget_get_accessible(widget) : nullptr;
    const char* name = accessible ? atk_object_get_name(accessible) : nullptr;
    return name ? wxString::FromUTF8(name) : wxString();
}

// The wxToolBar's handle is a container around the real GtkToolbar, hence the first
// gtk_bin_get_child. The second goes from the tool item to the button inside it, which carries the
// accessible name. The tool's id is turned into a position first, because GTK finds items only by
// position. A position without an item gives an empty name.
wxString toolButtonName(wxToolBar* bar, int id) {
    GtkToolbar* items = GTK_TOOLBAR(gtk_bin_get_child(GTK_BIN(bar->GetHandle())));
    GtkToolItem* item = gtk_toolbar_get_nth_item(items, bar->GetToolPos(id));
    return item ? accessibleName(gtk_bin_get_child(GTK_BIN(item))) : wxString();
}

// The text of the first label inside a widget, as it shows (without the
// mnemonic's underscore): a button's picture and label lie in boxes of their own.
std::string shownLabel(GtkWidget* widget) {
    // Searches depth first and stops at the first label with text. The three early results differ:
    // "(none)" when there is no widget at all, the text for a label, and an empty string for a
    // widget that neither is a label nor can hold one, which lets the caller's loop go on to the
    // next child.
    if (!widget)
        return "(none)";
    if (GTK_IS_LABEL(widget))
        return gtk_label_get_text(GTK_LABEL(widget));
    if (!GTK_IS_CONTAINER(widget))
        return "";
    // gtk_container_get_children returns a new list that the caller has to free, while the widgets
    // in it still belong to the container. So only the list is freed, after the loop has stopped
    // using it.
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    std::string text;
    for (GList* child = children; child && text.empty(); child = child->next)
        text = shownLabel(GTK_WIDGET(child->data));
    g_list_free(children);
    return text;
}

// Destroy on a top-level window only schedules its deletion, so a window closed by an earlier
// reading can still be in wxTopLevelWindows. Skipping windows scheduled for destruction keeps the
// caller from reading the old one. Null means that no About window is open.
AboutFrm* openAboutWindow() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* about = dynamic_cast<AboutFrm*>(w))
            if (!wxTheApp->IsScheduledForDestruction(about))
                return about;
    return nullptr;
}

// Every text of the program's own as the window shows it, by where it shows.
using Shown = std::map<std::string, wxString>;

// Walks the submenus recursively. An item that opens a submenu is recorded too, under its own id.
// The keys hold only the id, not the path, so the ids have to be unique across the whole menu bar
// or a later item would overwrite an earlier one. GetItemLabelText leaves out mnemonics and
// accelerators, so the plain words can be compared.
void readMenu(wxMenu* menu, Shown& shown) {
    for (wxMenuItem* item : menu->GetMenuItems()) {
        shown["menu item " + std::to_string(item->GetId())] = item->GetItemLabelText();
        if (item->GetSubMenu())
            readMenu(item->GetSubMenu(), shown);
    }
}

// Reads the texts that need no command to appear. Menu titles have no id and are keyed by
// position, "menu 0" being the leftmost, while menu items and tools are keyed by id. expectedTexts
// has to build exactly the same keys.
void readMainWindow(OmbrelFrm& frame, Shown& shown) {
    wxMenuBar* menus = frame.GetMenuBar();
    for (size_t i = 0; i < menus->GetMenuCount(); ++i) {
        shown["menu " + std::to_string(i)] = menus->GetMenuLabelText(i);
        readMenu(menus->GetMenu(i), shown);
    }
    wxToolBar* bar = frame.WxToolBar1;
    for (size_t pos = 0; pos < bar->GetToolsCount(); ++pos) {
        const wxToolBarToolBase* tool = bar->GetToolByPos(int(pos));
        // Separators and embedded controls are no buttons. The toggle button, the spin controls
        // and the swatches are read by name further down instead.
        if (!tool->IsButton())
            continue;
        const std::string id = std::to_string(tool->GetId());
        shown["tool " + id] = tool->GetShortHelp();
        shown["tool name " + id] = toolButtonName(bar, tool->GetId());
    }
    shown["edit toggle"] = frame.WxToggleButton1->GetLabel();
    shown["edit toggle tooltip"] = frame.WxToggleButton1->GetToolTipText();
    shown["edit toggle name"] = accessibleName(frame.WxToggleButton1->GetHandle());
    shown["pen width tooltip"] = frame.penWidth->GetToolTipText();
    shown["pen width name"] = accessibleName(frame.penWidth->GetHandle());
    shown["round tooltip"] = frame.RoundSpin->GetToolTipText();
    shown["round name"] = accessibleName(frame.RoundSpin->GetHandle());
    shown["fill swatch name"] = accessibleName(frame.BGCOL->GetHandle());
    shown["outline swatch name"] = accessibleName(frame.FGCOL->GetHandle());
    shown["canvas name"] = accessibleName(frame.paintspace->GetHandle());
    shown["status tooltip"] = frame.SB->GetToolTipText();
    shown["save dialog"] = frame.svDialog->GetMessage();
    shown["save formats"] = frame.svDialog->GetWildcard();
    shown["open dialog"] = frame.opDialog->GetMessage();
    shown["open formats"] = frame.opDialog->GetWildcard();
}

// The strings are only the ends of keys such as "status polygon", not texts to translate. They
// have to match the first members of toolNames in expectedTexts, which pairs each with the English
// word the status bar shows.
const std::vector<std::pair<int, std::string>> toolCommands = {
    {ID_MNU_LINE_1016, "line"},
    {ID_MNU_RECTANGLE_1017, "rectangle"},
    {ID_MNU_CIRCLE_1018, "circle"},
    {ID_MNU_POLYLINE_1019, "polygon"},
    {ID_MNU_ROUNDRECTANGLE_1071, "round rectangle"},
    {ID_MNU_ELLIPSA_1072, "ellipse"}};

// The status texts of choosing each tool and of saving, and the message of a
// save that fails; files go into `folder`.
void readStatusAndMessages(FrameDriver& ui, const wxString& folder, Shown& shown) {
    // Each choice overwrites field 0 of the status bar, so the text is read right after its
    // command. The same holds for each status read below.
    for (const auto& [command, tool] : toolCommands) {
        ui.command(command);
        shown["status " + tool] = ui->SB->GetStatusText(0);
    }
    // No answer has been given yet, so the first save is cancelled and leaves the text shown while
    // saving. chooseFile then supplies a name for the next save. The order matters, because
    // picture.png has to exist before openDrawing reads it back further down.
    ModalAnswers answers;
    ui.command(ID_MNU_SAVE_1007); // cancelled
    shown["status saving"] = ui->SB->GetStatusText(0);
    answers.chooseFile(folder, "picture.png");
    ui.command(ID_MNU_SAVE_1007);
    shown["status saved"] = ui->SB->GetStatusText(0);

    // A folder takes the chosen name between the choice and the write (a
    // folder removed instead would have the file chooser, still watching it,
    // report that in a dialog of its own).
    if (wxDirExists(folder + "/taken.png"))
        wxFileName::Rmdir(folder + "/taken.png"); // from the reading before
    answers.chooseFile(folder, "taken.png");
    // Runs once the name is chosen and before the file is written. The write then meets a folder
    // and fails with EISDIR, which is the reason expectedTexts puts into "save error".
    answers.afterFileChosen = [&] { wxFileName::Mkdir(folder + "/taken.png"); };
    LogCapture log;
    ui.command(ID_MNU_SAVE_1007);
    // Cleared as soon as the failed save is over, so that no later file choice makes the folder
    // again. The lambda also refers to `folder` by reference and must not be called after this
    // function has returned.
    answers.afterFileChosen = nullptr;
    shown["save error"] = log.text().Trim();

    ui.command(ID_MNU_PRINT_1089); // cancelled
    shown["status print cancelled"] = ui->SB->GetStatusText(0);
    // The print before this was cancelled because no answer had been set. From here on the
    // printing itself fails, which takes the other path: an error in the log instead of a status
    // text.
    answers.failPrinting();
    LogCapture printLog;
    ui.command(ID_MNU_PRINT_1089);
    shown["print error"] = printLog.text().Trim();

    // A failure here returns from this function only, not from the test. everyText goes on with
    // the About window, and expectSameTexts then names a text that was never read.
    ASSERT_TRUE(ui->openDrawing(folder + "/picture.png"));
    shown["status opened"] = ui->SB->GetStatusText(0);
    ui.command(ID_MNU_COPYPICTURE_1087);
    shown["status copied"] = ui->SB->GetStatusText(0);
    // A drawing whose text says more shapes than it holds, which the
    // reader explains with numbers and a line number in the sentence.
    std::ofstream(folder.utf8_string() + "/claims.svg")
        << "<svg xmlns=\"http://www.w3.org/2000/svg\"><metadata>"
           "<drawing xmlns=\"urn:ombrel:drawing\">ombrel-drawing 1\ncanvas 10 10\nshapes 5\n"
           "</drawing></metadata></svg>";
    LogCapture refused;
    EXPECT_FALSE(ui->openDrawing(folder + "/claims.svg"));
    shown["open error"] = refused.text().Trim();
}

// If no window turns up, the function returns without adding anything, and the comparison reports
// the missing texts. Controls are looked up by id and checked by type, so one that is missing or
// of another kind leaves out its entry instead of crashing.
void readAboutWindow(FrameDriver& ui, Shown& shown) {
    ui.command(ID_MNU_ABOUTOMBREL_1005);
    FrameDriver::pump();
    AboutFrm* about = openAboutWindow();
    if (!about)
        return;
    shown["about title"] = about->GetTitle();
    // Goes through every id from the first to the last label, so it relies on the five ids being
    // consecutive.
    for (int id = ID_WXSTATICTEXT2_1003; id <= ID_WXSTATICTEXT6_1007; ++id)
        if (auto* text = dynamic_cast<wxStaticText*>(about->FindWindow(id)))
            shown["about text " + std::to_string(id)] = text->GetLabel();
    if (auto* button = dynamic_cast<wxButton*>(about->FindWindow(ID_WXBUTTON1_1001))) {
        shown["about button"] = button->GetLabel();
        shown["about button name"] = accessibleName(button->GetHandle());
    }
    if (wxWindow* picture = about->FindWindow(ID_WXSTATICBITMAP1_1009))
        shown["about picture name"] = accessibleName(picture->GetHandle());
    // Destroy only schedules the deletion, so events are pumped once more to let it happen before
    // the next reading opens an About window of its own.
    about->Destroy();
    FrameDriver::pump();
}

// The main window comes first, while no command has yet touched it. The commands of the next two
// steps write status texts, save and open files and open another window. `folder` has to be the
// one also given to expectedTexts, since its path is part of several texts.
Shown everyText(FrameDriver& ui, const wxString& folder) {
    Shown shown;
    readMainWindow(ui.frame(), shown);
    readStatusAndMessages(ui, folder, shown);
    readAboutWindow(ui, shown);
    return shown;
}

// The text each place shows, from the English texts of the program through
// `tr` (context, English) -> shown.
using Translate = std::function<wxString(const char* context, const char* english)>;

// Builds the same map that everyText reads, but from the English texts written here. With
// `english` as `tr` it gives the program's own wording, with `fromCatalog` the translation. The
// English has to match the program's text to the letter, because it is also the key for the
// catalog lookup. A new text in the window needs a line here and one in the reading functions.
Shown expectedTexts(const Translate& tr, const wxString& folder) {
    Shown e;
    const char* menuTitles[] = {"File", "Edit", "Add", "Set", "Help"};
    for (size_t i = 0; i < std::size(menuTitles); ++i)
        e["menu " + std::to_string(i)] = tr(nullptr, menuTitles[i]);
    const std::pair<int, const char*> items[] = {
        {ID_MNU_NEW_1006, "New"},
        {ID_MNU_OPEN_1086, "Open"},
        {ID_MNU_RECOVER_1088, "Recover"},
        {ID_MNU_NOTHINGTORECOVER_1100, "Nothing to recover"},
        {ID_MNU_SAVE_1007, "Save"},
        {ID_MNU_PRINT_1089, "Print"},
        {ID_MNU_EXIT_1008, "Exit"},
        {ID_MNU_BACK_1084, "Back"},
        {ID_MNU_UNDO_1085, "Undo"},
        {ID_MNU_COPYPICTURE_1087, "Copy picture"},
        {ID_MNU_LINE_1016, "Line"},
        {ID_MNU_RECTANGLE_1017, "Rectangle"},
        {ID_MNU_CIRCLE_1018, "Circle"},
        {ID_MNU_POLYLINE_1019, "Polyline"},
        {ID_MNU_ROUNDRECTANGLE_1071, "Round Rectangle"},
        {ID_MNU_ELLIPSA_1072, "Ellipse"},
        {ID_MNU_COLORS_1009, "Colors"},
        {ID_MNU_SETFOREGROUND_1010, "Set Foreground"},
        {ID_MNU_SETBACKGROUND_1011, "Set Background"},
        {ID_MNU_PENSTYLE_1012, "Pen style"},
        {ID_MNU_DOT_1062, "Dot"},
        {ID_MNU_SHORTDASH_1063, "Short dash"},
        {ID_MNU_DASH_1064, "Dash"},
        {ID_MNU_LONGDASH_1065, "Long Dash"},
        {ID_MNU_DOTDASH_1066, "Dot Dash"},
        {ID_MNU_STIPPLE_1067, "Stipple"},
        {ID_MNU_CROSSHATCH_1068, "Cross hatch"},
        {ID_MNU_HORIZONTALHATCH_1069, "Horizontal hatch"},
        {ID_MNU_VERTICALHATCH_1070, "Vertical hatch"},
        {ID_MNU_OBJECTFILL_1076, "Object Fill"},
        {ID_MNU_FILLTRANSPARENT_1078, "Transparent"},
        {ID_MNU_FILLSTIPPLE_1079, "Stipple"},
        {ID_MNU_FILLCROSSHATCH_1080, "Cross hatch"},
        {ID_MNU_FILLHORIZONTALHATCH_1081, "Horizontal hatch"},
        {ID_MNU_FILLVERTICALHATCH_1082, "Vertical hatch"},
        {ID_MNU_ABOUTOMBREL_1005, "About Ombrel"}};
    for (const auto& [id, english] : items)
        e["menu item " + std::to_string(id)] = tr(nullptr, english);
    // The only two texts looked up with a context. Both are "Solid" in English, but a language may
    // need two words: German has "Durchgezogen" for the pen and "Vollfarbe" for the fill. Without
    // the context both would get the same translation.
    e["menu item " + std::to_string(ID_MNU_SOLID_1013)] = tr("pen style", "Solid");
    e["menu item " + std::to_string(ID_MNU_FILLSOLID_1077)] = tr("fill style", "Solid");

    const std::pair<int, const char*> tools[] = {{ID_TOOL_NEW_1029, "New document"},
                                                 {ID_TOOL_SAVE_1030, "Save to file"},
                                                 {ID_TOOL_CLOSE_1032, "Close program"},
                                                 {ID_TOOL_BACK_1036, "Back"},
                                                 {ID_TOOL_UNDO_1038, "Undo"},
                                                 {ID_TOOL_LINE_1040, "Line"},
                                                 {ID_TOOL_RECTANGLE_1043, "Rectangle"},
                                                 {ID_TOOL_ROUNDRECTANGLE_1042, "Round Rectangle"},
                                                 {ID_TOOL_CIRCLE_1044, "Circle"},
                                                 {ID_TOOL_PEN_1045, "Pen"},
                                                 {ID_TOOL_BACKGROUND_1053, "Background"},
                                                 {ID_TOOL_FOREGROUND_1058, "Foreground"}};
    // A tool's tooltip and its accessible name are expected to be the same text, so one row yields
    // two entries.
    for (const auto& [id, english] : tools) {
        e["tool " + std::to_string(id)] = tr(nullptr, english);
        e["tool name " + std::to_string(id)] = tr(nullptr, english);
    }
    e["edit toggle"] = e["edit toggle name"] = tr(nullptr, "Edit Objects");
    e["edit toggle tooltip"] = tr(nullptr, "Allow edit mode");
    e["pen width tooltip"] = e["pen width name"] = tr(nullptr, "Pen width");
    e["round tooltip"] = e["round name"] = tr(nullptr, "Round");
    e["fill swatch name"] = tr(nullptr, "Fill colour of new shapes");
    e["outline swatch name"] = tr(nullptr, "Outline colour of new shapes");
    e["canvas name"] = tr(nullptr, "Drawing");
    e["status tooltip"] = tr(nullptr, "Text");
    e["save dialog"] = tr(nullptr, "Choose a file");
    // wxWidgets takes its file filters as description and pattern in turn, separated by '|'. Only
    // the descriptions are translated. The patterns stay outside `tr`, so a translation cannot
    // change which files are matched.
    e["save formats"] = tr(nullptr, "BMP picture (*.bmp)") + "|*.bmp|" +
                        tr(nullptr, "PNG picture (*.png)") + "|*.png|" +
                        tr(nullptr, "SVG drawing (*.svg)") + "|*.svg|" +
                        tr(nullptr, "PDF document (*.pdf)") + "|*.pdf";
    e["open dialog"] = tr(nullptr, "Open a drawing");
    e["open formats"] = tr(nullptr, "Ombrel drawings (*.png, *.svg)") + "|*.png;*.svg|" +
                        tr(nullptr, "PNG picture (*.png)") + "|*.png|" +
                        tr(nullptr, "SVG drawing (*.svg)") + "|*.svg|" +
                        tr(nullptr, "All files (*)") + "|*";

    // Not quite the menu's words: the item reads "Polyline", but the status text after choosing it
    // says "Polygon". In German they are "Linienzug" and "Polygon".
    const std::pair<std::string, const char*> toolNames[] = {{"line", "Line"},
                                                             {"rectangle", "Rectangle"},
                                                             {"circle", "Circle"},
                                                             {"polygon", "Polygon"},
                                                             {"round rectangle", "Round Rectangle"},
                                                             {"ellipse", "Ellipse"}};
    // Two lookups make one text: the sentence with its %s, then the tool's name put into it. For
    // the rectangle, German gives "Gewähltes Werkzeug: " and "Rechteck".
    for (const auto& [tool, english] : toolNames)
        e["status " + tool] =
            wxString::Format(tr(nullptr, "Selected tool: %s"), tr(nullptr, english));
    e["status saving"] = tr(nullptr, "Saving...");
    e["status saved"] = wxString::Format(tr(nullptr, "Saved to: %s"), folder + "/picture.png");
    e["status opened"] = wxString::Format(tr(nullptr, "Opened: %s"), folder + "/picture.png");
    e["status copied"] = tr(nullptr, "Copied the picture to the clipboard");
    e["status print cancelled"] = tr(nullptr, "Printing cancelled");
    e["print error"] = wxString::Format(tr(nullptr, "Could not print the drawing: %s"),
                                        tr(nullptr, "The printer could not take the drawing."));
    e["open error"] = wxString::Format(
        tr(nullptr, "Could not open \"%s\": %s"), folder + "/claims.svg",
        wxString::Format(tr(nullptr, "its drawing is damaged at line %s: %s"), "3",
                         wxString::Format(tr(nullptr, "it claims %s shapes, more than the rest of "
                                                      "the text can hold"),
                                          "5")));
    // The reason is the system's own text, in the language of the C library's locale.
    e["save error"] = wxString::Format(tr(nullptr, "Could not save the picture to \"%s\": %s"),
                                       folder + "/taken.png", wxSysErrorMsgStr(EISDIR));

    e["about title"] = tr(nullptr, "About Ombrel");
    e["about text " + std::to_string(ID_WXSTATICTEXT2_1003)] = tr(nullptr, "Version: 1.0");
    e["about text " + std::to_string(ID_WXSTATICTEXT3_1004)] = tr(nullptr, "Date: 18.1.2009");
    e["about text " + std::to_string(ID_WXSTATICTEXT4_1005)] =
        tr(nullptr, "Made in 2009 as a drawing exercise");
    e["about text " + std::to_string(ID_WXSTATICTEXT5_1006)] =
        tr(nullptr, "The Ombrel team, ombrel@example.org");
    e["about text " + std::to_string(ID_WXSTATICTEXT6_1007)] = tr(nullptr, "Build: 117");
    e["about button"] = e["about button name"] = tr(nullptr, "Close");
    e["about picture name"] = tr(nullptr, "Ombrel's palette");
    return e;
}

// Has the same parameters as fromCatalog, so that either can be passed as `tr`. The context is
// ignored because it only tells translations apart, and both kinds of "Solid" are the same word in
// English.
wxString english(const char*, const char* text) {
    return wxString::FromUTF8(text);
}

// The translation in the catalog of the language in use; a text the catalog
// lacks fails the test.
wxString fromCatalog(const char* context, const char* text) {
    // Asks the "ombrel" catalog directly instead of through the usual translation macros, which
    // quietly return the English for a text they lack. Here a null result tells the two cases
    // apart. wxTranslations::Get() has to give an object, so a language must have been chosen
    // first.
    const wxString* translated = wxTranslations::Get()->GetTranslatedString(
        wxString::FromUTF8(text), "ombrel", context ? wxString(context) : wxString());
    if (!translated) {
        // A non-fatal failure, and the English is returned, so one run reports all the missing
        // translations instead of stopping at the first.
        ADD_FAILURE() << "no translation of \"" << text << "\"";
        return wxString::FromUTF8(text);
    }
    return *translated;
}

void expectSameTexts(const Shown& shown, const Shown& expected) {
    // Looks up each expected text and stops at the first place that was not read, while differing
    // texts are all reported. Both sides are compared as UTF-8 strings, so that a failure prints
    // them readably.
    for (const auto& [where, text] : expected) {
        const auto found = shown.find(where);
        ASSERT_NE(found, shown.end()) << "nothing read at " << where;
        EXPECT_EQ(found->second.utf8_string(), text.utf8_string()) << "at " << where;
    }
    // The loop proves that every expected place was read. Equal sizes then prove that nothing else
    // was, so a new menu item or tool without an expectation fails here.
    EXPECT_EQ(shown.size(), expected.size()) << "texts read that no expectation names";
}

// The German texts as a German user reads them, written out.
const std::map<std::string, const char*> germanTexts = {
    {"menu 0", "Datei"},
    {"menu 1", "Bearbeiten"},
    {"menu 2", "Hinzufügen"},
    {"menu 3", "Einstellen"},
    {"menu 4", "Hilfe"},
    {"menu item 1006", "Neu"},
    {"menu item 1007", "Speichern"},
    {"menu item 1008", "Beenden"},
    {"menu item 1084", "Zurück"},
    {"menu item 1085", "Wiederherstellen"},
    {"menu item 1019", "Linienzug"},
    {"menu item 1072", "Ellipse"},
    {"menu item 1009", "Farben"},
    {"menu item 1010", "Vordergrund festlegen"},
    {"menu item 1013", "Durchgezogen"},
    {"menu item 1077", "Vollfarbe"},
    {"menu item 1068", "Kreuzschraffur"},
    {"menu item 1005", "Über Ombrel"},
    {"tool 1029", "Neues Dokument"},
    {"tool name 1043", "Rechteck"},
    {"tool 1042", "Abgerundetes Rechteck"},
    {"tool name 1045", "Stift"},
    {"edit toggle", "Bearbeiten"},
    {"edit toggle tooltip", "Bearbeitungsmodus erlauben"},
    {"pen width name", "Linienbreite"},
    {"round name", "Rundung"},
    {"fill swatch name", "Füllfarbe neuer Formen"},
    {"canvas name", "Zeichnung"},
    {"save dialog", "Datei auswählen"},
    {"save formats", "BMP-Bild (*.bmp)|*.bmp|PNG-Bild (*.png)|*.png|SVG-Zeichnung (*.svg)|*.svg|"
                     "PDF-Dokument (*.pdf)|*.pdf"},
    {"status rectangle", "Gewähltes Werkzeug: Rechteck"},
    {"status polygon", "Gewähltes Werkzeug: Polygon"},
    {"status saving", "Wird gespeichert …"},
    {"open dialog", "Zeichnung öffnen"},
    {"status copied", "Das Bild wurde in die Zwischenablage kopiert"},
    {"about title", "Über Ombrel"},
    {"about button", "Schließen"},
};

// googletest makes a new fixture object for each test, so each has a scratch folder of its own.
// Within one test, the passes of a loop share it.
class Language : public testing::Test {
protected:
    void TearDown() override {
        // The C library's locale and wxWidgets' translations belong to the whole process and would
        // otherwise carry over into the next test. Set(nullptr) deletes the current translations
        // object, so no pointer to one of its texts may be used afterwards. The font goes back to
        // the first in the list, which must not be empty.
        std::setlocale(LC_ALL, "C");
        wxTranslations::Set(nullptr);
        useFont(fontsDesktopsUse().front());
    }
    ScratchDir scratch;
};

} // namespace

// C, C.UTF-8 and English: every text as the program has always written it.
TEST_F(Language, UnderCAndEnglishLocalesEveryTextIsTheProgramsOwnEnglish) {
    for (const char* lang : {"C", "C.UTF-8", "en_US.UTF-8", "en_GB.UTF-8"}) {
        SCOPED_TRACE(lang);
        setLanguageEnvironment(lang);
        useLanguageOfEnvironment({kCatalogs});
        // The frame is made inside the loop and after the language is chosen, so each pass reads a
        // window whose labels were made under its own locale. One frame kept for all passes would
        // still show the texts of the first.
        FrameDriver ui;
        expectSameTexts(everyText(ui, scratch.path), expectedTexts(english, scratch.path));
    }
}

// The environment of a German desktop: the program's texts, the toolkit's
// own buttons and GTK's dialogs are German.
TEST_F(Language, UnderAGermanEnvironmentTheProgramTheToolkitAndGtkSpeakGerman) {
    setLanguageEnvironment("de_DE.UTF-8");
    useLanguageOfEnvironment({kCatalogs});
    // Passing null only asks which locale is in effect. Without this check, a system lacking the
    // German locale would fail on every text below, with nothing to show the reason.
    ASSERT_STREQ(std::setlocale(LC_MESSAGES, nullptr), "de_DE.UTF-8")
        << "the de_DE.UTF-8 locale is missing (localedef -i de_DE -f UTF-8 de_DE.UTF-8)";
    FrameDriver ui;
    const Shown shown = everyText(ui, scratch.path);
    // Only a selection of places is written out, so the sizes are not compared here. at() throws
    // for a place that was not read, and googletest reports that as a failure. Unlike the catalog
    // comparison, these literals also notice a wrong translation.
    for (const auto& [where, german] : germanTexts)
        EXPECT_EQ(shown.at(where).utf8_string(), german) << "at " << where;
    EXPECT_EQ(shown.at("save error").utf8_string(),
              "Das Bild konnte nicht unter „" + scratch.path.utf8_string() +
                  "/taken.png“ gespeichert werden: Ist ein Verzeichnis");
    EXPECT_EQ(shown.at("status opened").utf8_string(),
              "Geöffnet: " + scratch.path.utf8_string() + "/picture.png");
    EXPECT_EQ(shown.at("open error").utf8_string(),
              "„" + scratch.path.utf8_string() +
                  "/claims.svg“ konnte nicht geöffnet werden: ihre Zeichnung ist in Zeile 3 "
                  "beschädigt: sie gibt 5 Formen an, mehr als der restliche Text enthalten kann");

    // The save dialog's buttons are the toolkit's ("Ab&brechen" in its catalog),
    // the colour chooser's are GTK's own ("_Abbrechen", "Aus_wählen").
    auto buttonText = [](GtkWidget* dialog, int response) {
        // Goes through shownLabel because a button with a picture keeps its label deeper inside.
        // The text comes back without the mnemonic, so "Aus_wählen" is compared as "Auswählen".
        return shownLabel(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response));
    };
    EXPECT_EQ(buttonText(ui->svDialog->GetHandle(), GTK_RESPONSE_CANCEL), "Abbrechen");
    EXPECT_EQ(buttonText(ui->svDialog->GetHandle(), GTK_RESPONSE_ACCEPT), "Speichern");
    GtkWidget* chooser = gtk_color_chooser_dialog_new("", nullptr);
    EXPECT_EQ(buttonText(chooser, GTK_RESPONSE_CANCEL), "Abbrechen");
    EXPECT_EQ(buttonText(chooser, GTK_RESPONSE_OK), "Auswählen");
    // GTK keeps its own reference to a top-level window, so the dialog stays until it is destroyed
    // explicitly.
    gtk_widget_destroy(chooser);
}

// A language the system has no locale for, or no catalog for: English, and
// nothing reported.
TEST_F(Language, ALanguageWithoutLocaleOrCatalogLeavesTheProgramEnglish) {
    // Three different cases: a locale that does not exist, a language the program has no catalog
    // for, and an empty LANG, which counts as not set.
    for (const char* lang : {"xx_YY.UTF-8", "ja_JP.UTF-8", ""}) {
        SCOPED_TRACE(lang);
        setLanguageEnvironment(lang);
        LogCapture log;
        // The second folder does not exist, which must be as quiet as a missing catalog. The log
        // is checked before the frame is made, so that only messages from choosing the language
        // can fail it.
        useLanguageOfEnvironment({kCatalogs, scratch.file("nothing-here")});
        EXPECT_EQ(log.text(), "");
        FrameDriver ui;
        expectSameTexts(everyText(ui, scratch.path), expectedTexts(english, scratch.path));
    }
}

// An installed program finds its catalogs in share/locale beside its bin folder.
TEST_F(Language, AnInstalledProgramReadsTheCatalogsOfItsPrefix) {
    // The file's name and its bin folder are dropped and share/locale is added, so
    // "/usr/bin/ombrel" gives "/usr" and then "/usr/share/locale".
    EXPECT_EQ(installedCatalogFolder("/usr/bin/ombrel"), "/usr/share/locale");
    EXPECT_EQ(installedCatalogFolder("/home/me/.local/bin/ombrel"), "/home/me/.local/share/locale");

    const wxString messages = scratch.path + "/share/locale/de/LC_MESSAGES";
    ASSERT_TRUE(wxFileName::Mkdir(messages, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(
        wxCopyFile(kCatalogs + "/de/LC_MESSAGES/ombrel.mo", messages + "/ombrel.mo", false));
    setLanguageEnvironment("de_DE.UTF-8");
    // No file exists at this bin/ombrel; the folder is worked out from the path alone. kCatalogs
    // is left out on purpose: the German tooltip below can then come only from the copy under the
    // scratch prefix.
    useLanguageOfEnvironment({installedCatalogFolder(scratch.path + "/bin/ombrel")});
    FrameDriver ui;
    EXPECT_EQ(ui->WxToggleButton1->GetToolTipText().utf8_string(), "Bearbeitungsmodus erlauben");
}

// Numbers in saved drawings are the same whatever the locale's decimal sign.
TEST_F(Language, SavedDrawingsWriteNumbersAlikeInEveryLocale) {
    FrameDriver ui;
    ui.command(ID_MNU_ELLIPSA_1072);
    // From (10, 10) to (41, 26) the centre is at x = (10 + 41) / 2 = 25.5 and y = 18, and half the
    // width is 15.5. A locale with a decimal comma would write 25,5, which is no valid number in
    // an SVG attribute.
    ui.drag({{10, 10}, {41, 26}}); // a centre on half pixels
    const std::string before = ui->drawingAsSvg(wxSize(100, 80));
    // Makes sure the drawing holds a fraction at all. With whole numbers only, the comparison
    // below would succeed in every locale and prove nothing.
    ASSERT_NE(before.find(".5\""), std::string::npos) << before;
    for (const std::string& language : shippedLanguages()) {
        SCOPED_TRACE(language);
        // Here the frame stays the same while the locale changes under it. Only the writing of the
        // numbers is tested, so the labels need not follow.
        useLocale(language + ".UTF-8", {kCatalogs});
        EXPECT_EQ(ui->drawingAsSvg(wxSize(100, 80)), before);
    }
}

class EveryLanguage : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        useLocale(GetParam() + ".UTF-8", {kCatalogs});
        // GetBestTranslation returns an empty string when no catalog fits. A fatal failure in
        // SetUp skips the test's body, so a missing catalog is reported once instead of for every
        // text. TearDown still runs.
        ASSERT_NE(wxTranslations::Get()->GetBestTranslation("ombrel"), "")
            << "no catalog for " << GetParam();
    }
    void TearDown() override {
        std::setlocale(LC_ALL, "C");
        wxTranslations::Set(nullptr);
        useFont(fontsDesktopsUse().front());
    }
    ScratchDir scratch;
};

// Every text of the program's own is its catalog's translation, and most of
// them read differently from the English.
TEST_P(EveryLanguage, EveryTextComesFromTheCatalog) {
    FrameDriver ui;
    const Shown shown = everyText(ui, scratch.path);
    expectSameTexts(shown, expectedTexts(fromCatalog, scratch.path));
    const Shown inEnglish = expectedTexts(english, scratch.path);
    int differ = 0;
    for (const auto& [where, text] : shown)
        differ += inEnglish.count(where) && inEnglish.at(where) != text;
    // Guards against a catalog that merely repeats the English, which the comparison above would
    // accept. Some words may well be the same in both, hence the margin: expectedTexts names 105
    // places, and 105 * 3 / 4 is 78 in whole numbers, so at least 79 have to differ.
    EXPECT_GT(differ, int(shown.size()) * 3 / 4);
}

// The longer labels of a language still leave every toolbar item inside the
// 800-pixel window, with the fonts desktops use.
TEST_P(EveryLanguage, EveryToolbarItemFitsTheWindowWithTheFontsDesktopsUse) {
    expectEveryToolbarItemFits();
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryLanguage, testing::ValuesIn(shippedLanguages()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             // The language becomes part of the test's name, where googletest
                             // accepts only letters, digits and underscores. Names like "pt_BR"
                             // fit as they are.
                             return info.param;
                         });

namespace {

// Where a translation once said the opposite of what the program does, or
// read wrong, as a user of each language reads it: Undo steps forward, the
// Dash pen is named like the short and long dashes, the titles' mood, the
// About window's date, and the reader's sentences with the language's own
// quotation marks, the picture's gender and whole limits.
struct WrittenOut {
    // Passed to useLocale as it stands. Its first five characters also name the test, so they have
    // to be different in each row.
    std::string locale;
    const char* redo;        // tool 1038 and Edit > Undo
    const char* dash;        // Set > Pen style > Dash
    const char* saveTitle;   // the save dialog's title
    const char* date;        // the About window's date
    const char* cutShort;    // a PNG cut short
    const char* tooMany;     // a drawing claiming 100000000 shapes
    const char* unknownKind; // a drawing with a shape kind "triangle" on line 4
};

// googletest finds this through the type's namespace and uses it to print the parameter. Without
// it, the struct would be shown as raw bytes.
void PrintTo(const WrittenOut& texts, std::ostream* os) {
    *os << texts.locale;
}

const WrittenOut writtenOut[] = {
    {"C", "Undo", "Dash", "Choose a file", "Date: 18.1.2009",
     "the PNG picture is damaged (it is cut short, or a chunk's length is wrong)",
     "it holds 100000000 shapes, more than Ombrel opens (at most 1000000)",
     "its drawing is damaged at line 4: the shape kind \"triangle\" is not one Ombrel knows"},
    {"de_DE.UTF-8", "Wiederherstellen", "Gestrichelt", "Datei auswählen", "Datum: 18.01.2009",
     "das PNG-Bild ist beschädigt (es bricht vorzeitig ab, oder die Länge eines Blocks ist "
     "falsch)",
     "sie enthält 100000000 Formen und damit mehr, als Ombrel öffnet (höchstens 1000000)",
     "ihre Zeichnung ist in Zeile 4 beschädigt: Ombrel kennt die Formart „triangle“ nicht"},
    {"fr_FR.UTF-8", "Rétablir", "Tirets", "Choisir un fichier", "Date\u00a0: 18/01/2009",
     "l’image PNG est endommagée (elle est tronquée, ou la longueur d’un bloc est fausse)",
     "il contient 100000000 formes, plus qu’Ombrel n’en ouvre (1000000 au plus)",
     "son dessin est endommagé à la ligne 4\u00a0: le type de forme «\u00a0triangle\u00a0» est "
     "inconnu d’Ombrel"},
    {"es_ES.UTF-8", "Rehacer", "Guiones", "Elegir un archivo", "Fecha: 18/01/2009",
     "la imagen PNG está dañada (está cortada, o la longitud de un bloque es incorrecta)",
     "contiene 100000000 formas, más de las que abre Ombrel (como máximo 1000000)",
     "su dibujo está dañado en la línea 4: Ombrel no conoce el tipo de forma «triangle»"},
    {"it_IT.UTF-8", "Ripristina", "Trattini", "Scegli un file", "Data: 18/01/2009",
     "l'immagine PNG è danneggiata (è troncata, oppure la lunghezza di un blocco è errata)",
     "contiene 100000000 forme, più di quante Ombrel ne apra (al massimo 1000000)",
     "il suo disegno è danneggiato alla riga 4: Ombrel non conosce il tipo di forma «triangle»"},
    {"pt_BR.UTF-8", "Refazer", "Tracejado", "Escolher um arquivo", "Data: 18/01/2009",
     "a imagem PNG está danificada (ela está cortada, ou o tamanho de um bloco está errado)",
     "ele contém 100000000 formas, mais do que o Ombrel abre (no máximo 1000000)",
     "o desenho dele está danificado na linha 4: o Ombrel não conhece o tipo de forma "
     "“triangle”"},
};

// What the reader says of `bytes`.
std::string problemOf(const std::string& bytes) {
    // The cast is needed because the reader takes unsigned bytes. The text is returned by value,
    // so it outlives the temporary result it is taken from.
    return readDrawing(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size())
        .problem();
}

// An SVG file carrying the drawing text `text`.
std::string svgCarrying(const std::string& text) {
    // The text goes in unescaped, so it must not contain '<' or '&', which would change the XML
    // around it.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\"><metadata>"
           "<drawing xmlns=\"urn:ombrel:drawing\">" +
           text + "</drawing></metadata></svg>";
}

// A PNG drawing with its last half cut off.
std::string pngCutShort() {
    // 4 pixels by 3 with 3 bytes each makes 36 bytes, all 255 for white. The size has to agree
    // with the arguments below and with "canvas 4 3".
    const std::vector<unsigned char> white(4 * 3 * 3, 255);
    std::vector<unsigned char> png;
    // EXPECT rather than ASSERT, because the fatal kind can only be used in a function that
    // returns void. Half of a whole PNG still starts with the right signature, so the reader takes
    // it for a PNG and complains about its length rather than its kind.
    EXPECT_TRUE(
        encodePngPicture(white.data(), 4, 3, "ombrel-drawing 1\ncanvas 4 3\nshapes 0\n", png));
    return std::string(png.begin(), png.begin() + png.size() / 2);
}

class EveryLanguageWritesOut : public testing::TestWithParam<WrittenOut> {
protected:
    // Has no check for a catalog as EveryLanguage does, because the C row has none and is meant to
    // show English.
    void SetUp() override { useLocale(GetParam().locale, {kCatalogs}); }
    void TearDown() override {
        std::setlocale(LC_ALL, "C");
        wxTranslations::Set(nullptr);
    }
};

} // namespace

TEST_P(EveryLanguageWritesOut, WhatTheWindowSays) {
    FrameDriver ui;
    Shown shown;
    // Only the main window and the About window are read. The saving, opening and printing of
    // everyText are left out, so this fixture needs no scratch folder.
    readMainWindow(ui.frame(), shown);
    readAboutWindow(ui, shown);
    const WrittenOut& texts = GetParam();
    EXPECT_EQ(shown.at("tool " + std::to_string(ID_TOOL_UNDO_1038)).utf8_string(), texts.redo);
    EXPECT_EQ(shown.at("menu item " + std::to_string(ID_MNU_UNDO_1085)).utf8_string(), texts.redo);
    EXPECT_EQ(shown.at("menu item " + std::to_string(ID_MNU_DASH_1064)).utf8_string(), texts.dash);
    EXPECT_EQ(shown.at("save dialog").utf8_string(), texts.saveTitle);
    EXPECT_EQ(shown.at("about text " + std::to_string(ID_WXSTATICTEXT3_1004)).utf8_string(),
              texts.date);
}

TEST_P(EveryLanguageWritesOut, WhatTheReaderSays) {
    const WrittenOut& texts = GetParam();
    EXPECT_EQ(problemOf(pngCutShort()), texts.cutShort);
    // No shapes follow here either, yet the expected sentence is about the limit of 1000000 and
    // not about the rest of the text, as it is for 5 shapes in claims.svg. So the limit has to be
    // checked first.
    EXPECT_EQ(problemOf(svgCarrying("ombrel-drawing 1\ncanvas 10 10\nshapes 100000000\n")),
              texts.tooMany);
    EXPECT_EQ(problemOf(svgCarrying("ombrel-drawing 1\ncanvas 10 10\nshapes 1\n"
                                    "triangle 1 2 3 4 1 solid #000000 solid #ffffff 0\n")),
              texts.unknownKind);
}

INSTANTIATE_TEST_SUITE_P(Table, EveryLanguageWritesOut, testing::ValuesIn(writtenOut),
                         [](const testing::TestParamInfo<WrittenOut>& info) {
                             // "de_DE.UTF-8" becomes "de_DE", since the dot and hyphen of the rest
                             // are not allowed in a test's name. substr stops at the end of a
                             // shorter string, so "C" stays "C". The loop turns any other
                             // character that is not allowed into an underscore, and the cast is
                             // there because isalnum is undefined for negative values.
                             std::string name = info.param.locale.substr(0, 5);
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });
