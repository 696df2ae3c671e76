#pragma once
// CPngButton: the skinned, owner-drawn push button of the main window. It owns its three
// GDI+ pictures (normal, pressed, disabled) and a snapshot of the parent's pixels behind it,
// over which the pictures are blended with their alpha; an optional Arial caption is drawn
// on top. User-interface thread only.
#include "framework/Button.h"
#include "framework/Gdi.h"
#include "framework/Image.h"
#include <memory>
#include <string>

class CPngButton : public CButton {
public:
    CPngButton();
    ~CPngButton() override;

    // Loads the pictures (ANSI code page paths, each converted to wide text), sizes the
    // button to the normal picture scaled by the layout factors and makes it transparent.
    // Without a disabled path the normal picture serves as the disabled one. A second call
    // replaces (and frees) the pictures held before.
    void LoadImages(const char* normal, const char* pressed, const char* disabled = nullptr);
    // The same for wide paths, so a file outside the ANSI code page (a logo in the user's
    // data folder) loads too.
    void LoadImages(const wchar_t* normal, const wchar_t* pressed, const wchar_t* disabled = nullptr);
    // The caption, its colour, its height in design pixels and its distance from the top.
    void SetText(const std::wstring& text, COLORREF colour, int fontSize, int textTop);

    void DrawItem(DRAWITEMSTRUCT* pDIS) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    int m_bHighlight = 0;      // set by other windows: shows the pressed picture while 1
    int m_bTracking = 0;       // 1 while a mouse-leave notification is requested
    int m_bPressed = 0;        // 1 while the left button is held down on the button
    int m_nWidth = -1;         // scaled size of the normal picture, the button's size
    int m_nHeight = -1;
    std::unique_ptr<Gdiplus::Bitmap> m_pImgNormal;
    std::unique_ptr<Gdiplus::Bitmap> m_pImgPressed;
    std::unique_ptr<Gdiplus::Bitmap> m_pImgDisabled;
    RECT m_rcPos = { 0, 0, 0, 0 };   // in the parent's client coordinates
    CDC m_dcBack;                     // snapshot of the parent behind the button
    CBitmap m_bmpBack;
    HBITMAP m_hOldBmp = nullptr;
    int m_nFontWeight = 400;
    int m_nUserFlag = 1;       // never read here; the Setting button's settings-may-open flag
    std::wstring m_strText;
    COLORREF m_crText = 0;
    int m_nTextTop = 0;
    int m_bCentreText = 1;
    int m_nFontSize;           // design pixels; drawn at m_nFontSize * sy
    int m_bImagesLoaded = 0;

    DECLARE_MESSAGE_MAP()

protected:
    void PreSubclassWindow() override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void OnMouseMove(UINT flags, POINT pt);
    LRESULT OnMouseHover(WPARAM, LPARAM);
    LRESULT OnMouseLeave(WPARAM, LPARAM);
    void OnLButtonDown(UINT flags, POINT pt);
    void OnLButtonUp(UINT flags, POINT pt);
    BOOL OnEraseBkgnd(HDC) { return TRUE; }

private:
    // The picture DrawItem shows for the given owner-draw state.
    Gdiplus::Bitmap* ChooseImage(UINT itemState) const;
    void InvalidateParentArea();
    void ReleaseSnapshot();
};
