// The main window: the whole editor, its controls, the drawing store and
// every command handler.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <wx/frame.h>

#include "files/Formats.h"
#include "frame/CommandIds.h"
#include "frame/PictureCache.h"
#include "shapes/Objects.h"

class wxFileDialog;
class wxColourDialog;
class wxDPIChangedEvent;
class wxSizeEvent;
class wxMenuBar;
class wxStatusBar;
class wxSpinCtrl;
class wxSpinEvent;
class wxTextCtrl;
class wxToggleButton;
class wxToolBar;
class DrawingArea;
class WorkerPool;
class wxMenu;
class wxMenuEvent;
struct Recovery;

class OmbrelFrm : public wxFrame {
public:
    enum toolList {
        line = 0,
        rrect = 1,
        rectangle = 2,
        circle = 3,
        polygon = 4,
        selector = 5,
        ellipse = 6,
    };

    // How many shapes Back can take away in a row.
    static constexpr int backLimit = 10;

    OmbrelFrm(wxWindow* parent, wxWindowID id = ID_OMBRELFRM, const wxString& title = "Ombrel",
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = ombrelWindowStyle);
    ~OmbrelFrm() override;

    wxFileDialog* svDialog;
    // The open dialog, made once and kept, so it opens where the last open happened.
    wxFileDialog* opDialog;
    wxMenuBar* WxMenuBar1;
    wxColourDialog* dgBgcol;
    wxColourDialog* dgFgcol;
    wxStatusBar* SB;
    wxSpinCtrl* RoundSpin;
    wxTextCtrl* FGCOL;
    wxTextCtrl* BGCOL;
    wxSpinCtrl* penWidth;
    wxToggleButton* WxToggleButton1;
    wxToolBar* WxToolBar1;
    DrawingArea* paintspace;
    bool nowDraw;
    std::unique_ptr<Object*[]> arrBack;
    std::unique_ptr<Object*[]> arrObj;
    toolList tool;

    static int select;
    static int arrSize;
    static int itemsCount;
    static int backCount;
    static int selObj;
    static int lastSelObj;

    // Lifecycle.
    void OnClose(wxCloseEvent& event);
    void CloseBtnClick(wxCommandEvent& event);
    void OmbrelFrmActivate(wxActivateEvent& event);

    // Store and rendering.
    void paint(bool repaint);
    void paint();
    // Puts the shape at index itemsCount, which the caller has already advanced.
    void addObj(Object* res);
    // Adds the shape at the end of the drawing; the store owns it from here.
    void appendShape(Object* shape);
    void delBack();
    // Empties the drawing and the step-back stack; a shape being drawn or
    // dragged ends first. New and Open start from here.
    void clearDrawing();
    void setEditButtons();
    void WxToolButton4Click1(wxCommandEvent& event);
    void WxToolButton3Click(wxCommandEvent& event);
    void WxToolButton1Click(wxCommandEvent& event);

    // Renders the whole drawing on white into a bitmap of the bitmap's size,
    // on this thread alone: the rendering every other one must equal.
    void renderDrawing(wxBitmap& picture, int anchors) const;
    // The same pixels, on the render threads when they gain (saving, copying).
    void renderPicture(wxBitmap& picture, int anchors) const;
    // Full renderings are shared out over this many threads from now on
    // (0: painted on the window's thread alone). At first, one per core.
    void renderOnThreads(unsigned threads);
    unsigned renderThreads() const;
    // The whole drawing as an SVG document of `size` pixels, without anchors.
    std::string drawingAsSvg(wxSize size) const;

    // Mouse.
    void OmbrelFrmMouseMotion(wxMouseEvent& event);

    // Tools and edit mode.
    void WxToolButton5Click(wxCommandEvent& event);
    void WxToolButton6Click(wxCommandEvent& event);
    void WxToolButton7Click(wxCommandEvent& event);
    void WxToolButton8Click(wxCommandEvent& event);
    void RoundBtnClick(wxCommandEvent& event);
    void DotMenu(wxCommandEvent& event);
    void WxToggleButton1Click(wxCommandEvent& event);

    // Attributes.
    void setForegroundClick(wxCommandEvent& event);
    void setBackgroundClick(wxCommandEvent& event);
    void penWidthUpdated(wxSpinEvent& event);
    void RoundSpinUpdated(wxSpinEvent& event);
    void SolidMenu(wxCommandEvent& event);
    void DotMenu1(wxCommandEvent& event);
    void SDMenu(wxCommandEvent& event);
    void DMenu(wxCommandEvent& event);
    void LDMenu(wxCommandEvent& event);
    void DDMenu(wxCommandEvent& event);
    void STMenu(wxCommandEvent& event);
    void CHMenu(wxCommandEvent& event);
    void HHMenu(wxCommandEvent& event);
    void VHMenu(wxCommandEvent& event);
    void BgSolid(wxCommandEvent& event);
    void BgTrans(wxCommandEvent& event);
    void BgStip(wxCommandEvent& event);
    void BgCH(wxCommandEvent& event);
    void BgHH(wxCommandEvent& event);
    void BgVH(wxCommandEvent& event);

    // Export and About.
    void SaveBtnClick(wxCommandEvent& event);
    // Writes the drawing at `size` to path, in the format its extension names.
    bool savePicture(wxSize size, const wxString& path) const;
    // The drawing at `size` encoded as a file of that format holds it, without
    // anchors; false when it could not be encoded.
    bool pictureBytes(PictureFormat format, wxSize size, std::vector<unsigned char>& bytes) const;
    void ShowAbout(wxCommandEvent& event);

    // Print: the drawing through the desktop's print dialog.
    void PrintBtnClick(wxCommandEvent& event);
    // The file the drawing was last saved to or opened from; empty for a
    // drawing that has none (at start and after New).
    wxString drawingFile;

    // Open: the drawing in a PNG or SVG file Ombrel saved replaces this one.
    void OpenBtnClick(wxCommandEvent& event);
    // Opens the drawing at path, as given (the menu, the command line and a
    // drop come here). A file that gives no drawing logs one error naming it
    // and changes nothing; false then.
    bool openDrawing(const wxString& path);
    // Recovery copies and File > Recover (frame/Recovery.cpp).
    // A change of the drawing ended: its recovery copy is brought up to date.
    void keepChange();
    // The drawing is about to be replaced or closed: its copy, up to date,
    // stays for File > Recover.
    void keepReplacedDrawing();
    // The drawing was saved as a file it can be opened from: no copy of it stays.
    void drawingSaved();
    // Waits until the last change's copy is on disk.
    void flushRecoveryCopy();
    // The kept drawings File > Recover offers now, newest first.
    std::vector<wxString> recoverableDrawings();
    // Opens the kept drawing at that place of File > Recover, as Open does;
    // false when it is no longer there.
    bool recoverDrawing(std::size_t index);
    void RecoverItemClick(wxCommandEvent& event);
    // Clipboard.
    void CopyPictureClick(wxCommandEvent& event);
    // Puts the drawing at `size` on the desktop's clipboard as the PNG and SVG
    // files Save writes; false when it could not.
    bool copyPicture(wxSize size) const;

    // The shape the attribute commands act on, or null when none is selected.
    Object* selectedShape() const;

    // What the canvas's picture keeps and how it was kept up to date.
    const PictureCache& pictureCache() const { return pictures; }
    // The store was filled or changed from outside the commands (tests, the
    // benchmark): the next rendering paints everything.
    void drawingChanged();
    // The display's scale changed: everything is drawn again for its pixels.
    void scaleChanged();

private:
    void CreateGUIControls();
    void createToolBar();
    void createMenuBar();
    void createRecoverMenu(wxMenu* file);
    void fileMenuOpened(wxMenuEvent& event);
    void updateRecoverMenu();
    void updateRecoverable();
    void nameControls();
    void initStore();
    void releaseStore();

    void chooseShapeTool(toolList chosen, const wxString& name);
    void pickColour(wxColourDialog* dialog, wxTextCtrl* swatch, void (Object::*apply)(wxColour));
    void applySpin(wxSpinCtrl* control, void (Object::*apply)(int));
    void applyStyle(void (Object::*apply)(int), StyleChoice choice);

    void beginShape(Point bod);
    void editStep(Point bod, bool dragging);
    std::unique_ptr<Object> createShape(Point bod) const;

    std::unique_ptr<Recovery> recovery;
    // Pictures kept between renderings, told every change of the drawing.
    PictureCache pictures;
    // The threads full renderings are shared out over (none: one thread).
    std::unique_ptr<WorkerPool> renderWorkers;
    // GTK's handler of the canvas's scale factor (0: none).
    unsigned long scaleWatch = 0;
    // The drawing as it is, on the canvas at its size and display scale.
    PictureCache::Scene scene() const;
    // Paints what changed since the last time into the canvas and shows it.
    void showChanges();
    // A shape being drawn, if any, is finished.
    void endDrawing();
    // Shape n follows the pointer while it is being drawn.
    void stretchShape(int n, Point p);
    // Changes shape n through `change`, tells the canvas where the shape
    // painted before and after, and shows the change: how the commands and
    // the mouse change a shape.
    void changeShape(int n, const std::function<void(Object&)>& change);
    void canvasResized(wxSizeEvent& event);
    void watchCanvas();
    void stopWatchingCanvas();
    // Files dropped on the window are opened.
    void acceptDroppedFiles();
    // The window grows, within the screen's work area, so that a canvas of
    // this size shows whole; it never shrinks.
    void growToShow(wxSize canvas);
    void displayScaleChanged(wxDPIChangedEvent& event);

    wxDECLARE_EVENT_TABLE();
};
