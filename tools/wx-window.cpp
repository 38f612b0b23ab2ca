// The floor of any wxWidgets program's start: the window of
// tools/bare-window.c, built through wxWidgets instead of straight on GTK 3.
// A menu bar with the same five menus, a toolbar of the same five themed
// icons, a white drawing area and a status bar, 800 by 600 pixels, centred,
// titled as given (default "Toolkit window"). tools/start-time.sh starts it
// beside Ombrel and the bare window: what it costs over the bare window is
// the toolkit's own (its libraries' loading and its way of making controls),
// which no program built on it avoids.
#include <wx/artprov.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/toolbar.h>
#include <wx/wx.h>

namespace {

wxMenu* menuOf(std::initializer_list<const char*> items) {
    auto* menu = new wxMenu;
    for (const char* item : items)
        menu->Append(wxID_ANY, item);
    return menu;
}

wxMenuBar* menuBar() {
    auto* bar = new wxMenuBar;
    bar->Append(menuOf({"New", "Open", "Save", "Exit"}), "File");
    bar->Append(menuOf({"Back", "Undo", "Copy picture"}), "Edit");
    bar->Append(menuOf({"Line", "Rectangle", "Circle", "Polyline", "Round Rectangle", "Ellipse"}),
                "Add");
    bar->Append(menuOf({"Colors", "Pen style", "Object Fill"}), "Set");
    bar->Append(menuOf({"About Ombrel"}), "Help");
    return bar;
}

void addThemedTools(wxToolBar* bar) {
    for (const char* icon :
         {"document-new", "document-save", "window-close", "go-previous", "go-next"})
        bar->AddTool(wxID_ANY, icon, wxArtProvider::GetBitmapBundle(icon, wxART_TOOLBAR));
    bar->Realize();
}

class WhiteArea : public wxWindow {
public:
    explicit WhiteArea(wxWindow* parent) : wxWindow(parent, wxID_ANY) {
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
        });
    }
};

} // namespace

class ToolkitWindowApp : public wxApp {
public:
    bool OnInit() override {
        const wxString title = argc > 1 ? argv[1] : wxString("Toolkit window");
        auto* frame = new wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxSize(800, 600));
        frame->SetMenuBar(menuBar());
        addThemedTools(frame->CreateToolBar());
        new WhiteArea(frame);
        frame->CreateStatusBar();
        frame->Centre();
        frame->Show();
        return true;
    }
};

wxIMPLEMENT_APP(ToolkitWindowApp);
