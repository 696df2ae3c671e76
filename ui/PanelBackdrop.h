#pragma once
// What the display panel and its location and single-display tiles paint where the design
// has the key colour RGB(209, 211, 212). On Windows the panel is a layered window whose
// colour key makes those pixels transparent, so the main window shows through. Wine 8 keeps
// the layered style of a child window but does not draw its colour key (the grey shows as
// it is), so there these windows paint the main window's background picture at their own
// place instead, and the panel looks the same on both. User-interface thread only.
#include <windows.h>

constexpr COLORREF kPanelKeyColour = RGB(209, 211, 212);

enum class PanelBackdrop {
    Automatic,        // the key colour where the platform draws colour keys, else the picture
    KeyColour,        // always the key colour (what Windows shows through)
    MainBackground,   // always the main window's background picture
};

// Tests choose the way; the program keeps Automatic.
void SetPanelBackdrop(PanelBackdrop mode);
// True when the windows paint the main window's picture rather than the key colour.
bool PanelPaintsMainBackground();
// True when running under Wine, whose layered child windows show their colour key.
bool IsRunningUnderWine();

// Fills r (client coordinates of wnd) with the backdrop: the key colour, or the part of
// the main window's background picture ("BG.png", stretched over the client area of wnd's
// top-level window) that lies behind r. Without the picture, the key colour.
void PaintPanelBackdrop(HWND wnd, HDC dc, const RECT& r);
