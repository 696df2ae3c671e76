#include "ui/PanelBackdrop.h"
#include "app/Helpers.h"
#include "app/PexoraApp.h"
#include "framework/Gdi.h"
#include "framework/Image.h"

namespace {
PanelBackdrop g_mode = PanelBackdrop::Automatic;
}  // namespace

void SetPanelBackdrop(PanelBackdrop mode) { g_mode = mode; }

bool IsRunningUnderWine() {
    static const bool wine = [] {
        HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
        return ntdll && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
    }();
    return wine;
}

bool PanelPaintsMainBackground() {
    switch (g_mode) {
    case PanelBackdrop::KeyColour: return false;
    case PanelBackdrop::MainBackground: return true;
    default: return IsRunningUnderWine();
    }
}

void PaintPanelBackdrop(HWND wnd, HDC dc, const RECT& r) {
    CDCHandle out(dc);
    if (!PanelPaintsMainBackground()) {
        out.FillSolidRect(r, kPanelKeyColour);
        return;
    }
    // The main window's picture, shared by every window that paints it; a failed load is
    // tried again at the next paint.
    static CImage s_background;
    if (s_background.IsNull()) s_background.Load(AnsiToWString(theApp.m_strSkinDir + "BG.png").c_str());
    HWND root = ::GetAncestor(wnd, GA_ROOT);
    RECT main;
    if (s_background.IsNull() || !root || !::GetClientRect(root, &main) || main.right <= main.left ||
        main.bottom <= main.top) {
        out.FillSolidRect(r, kPanelKeyColour);
        return;
    }
    // The main window stretches the picture over its whole client area; take the part of
    // the picture that lands behind r. Only what lies inside that area can be seen at all.
    RECT inMain = r;
    ::MapWindowPoints(wnd, root, reinterpret_cast<POINT*>(&inMain), 2);
    RECT seen;
    if (!::IntersectRect(&seen, &inMain, &main)) return;
    RECT dst = seen;
    ::MapWindowPoints(root, wnd, reinterpret_cast<POINT*>(&dst), 2);
    const double fx = static_cast<double>(s_background.GetWidth()) / (main.right - main.left);
    const double fy = static_cast<double>(s_background.GetHeight()) / (main.bottom - main.top);
    RECT src = { static_cast<LONG>((seen.left - main.left) * fx), static_cast<LONG>((seen.top - main.top) * fy),
                 static_cast<LONG>((seen.right - main.left) * fx + 0.5),
                 static_cast<LONG>((seen.bottom - main.top) * fy + 0.5) };
    if (src.right > s_background.GetWidth()) src.right = s_background.GetWidth();
    if (src.bottom > s_background.GetHeight()) src.bottom = s_background.GetHeight();
    if (src.right <= src.left || src.bottom <= src.top) return;
    CScopedSaveDC keep(dc);
    out.SetStretchBltMode(HALFTONE);
    ::SetBrushOrgEx(dc, 0, 0, nullptr);
    s_background.StretchBlt(dc, dst, src);
}
