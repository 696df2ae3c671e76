/*
 * Draws a picture button that seems to float over its parent. Loading the pictures fixes the
 * button's size; the first draw after that copies the parent's pixels behind the button into a
 * memory bitmap, and each draw lays down that copy, then the picture for the current state, then
 * the caption. The mouse handlers only change flags and invalidate, leaving the choice of picture
 * to the next draw. Sizes pass through the shared layout factors.
 */
#include "ui/PngButton.h"
#include "app/Helpers.h"
#include "ui/LayoutMetrics.h"

namespace {

float ScaleX() { return GetLayoutMetrics()->m_fScaleX; }
float ScaleY() { return GetLayoutMetrics()->m_fScaleY; }

// A window rectangle in its parent's client coordinates.
RECT RectInParent(HWND hwnd) {
    // Without a parent the rectangle stays in screen coordinates.
    RECT r;
    ::GetWindowRect(hwnd, &r);
    HWND parent = ::GetParent(hwnd);
    if (parent) ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

}  // namespace

BEGIN_MESSAGE_MAP(CPngButton, CButton)
    ON_WM_MOUSEMOVE()
    ON_MESSAGE(WM_MOUSEHOVER, OnMouseHover)
    ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CPngButton::CPngButton() : m_nFontSize(static_cast<int>(18 * ScaleY())) {}

CPngButton::~CPngButton() { ReleaseSnapshot(); }

// The order matters: GDI does not delete a bitmap that is still selected into a device context, so
// the old one is put back first, then the bitmap and the context go.
void CPngButton::ReleaseSnapshot() {
    if (!m_dcBack.IsNull() && m_hOldBmp) ::SelectObject(m_dcBack, m_hOldBmp);
    m_hOldBmp = nullptr;
    m_bmpBack.DeleteObject();
    m_dcBack.DeleteDC();
}

// Windows asks for DrawItem only when the button has the owner-draw style, so it is added as soon
// as the window is attached.
void CPngButton::PreSubclassWindow() {
    ModifyStyle(0, BS_OWNERDRAW);
    CButton::PreSubclassWindow();
}

BOOL CPngButton::PreTranslateMessage(MSG* pMsg) { return CButton::PreTranslateMessage(pMsg); }

LRESULT CPngButton::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // An owner-drawn button reports a fast second click as a double click; taken as a
    // press, every click of a quick series counts.
    if (message == WM_LBUTTONDBLCLK) message = WM_LBUTTONDOWN;
    return CButton::DefWindowProc(message, wParam, lParam);
}

void CPngButton::LoadImages(const char* normal, const char* pressed, const char* disabled) {
    std::wstring n = AnsiToWString(normal), p = AnsiToWString(pressed), d = disabled ? AnsiToWString(disabled) : std::wstring();
    // A missing disabled path is passed on as null, not as an empty string, so that the wide
    // version falls back to the normal picture.
    LoadImages(n.c_str(), p.c_str(), disabled ? d.c_str() : nullptr);
}

void CPngButton::LoadImages(const wchar_t* normal, const wchar_t* pressed, const wchar_t* disabled) {
    m_bImagesLoaded = 1;
    // Assigning frees the pictures of an earlier call (the logo is reloaded per connection).
    m_pImgNormal = LoadGdiplusBitmap(normal);
    m_pImgPressed = LoadGdiplusBitmap(pressed);
    // The fallback loads the file a second time, because each pointer owns its own bitmap.
    m_pImgDisabled = LoadGdiplusBitmap(disabled ? disabled : normal);
    // Only the normal picture sets the size: 200 by 80 at a scale of 0.5 gives 100 by 40. If it
    // fails to load, both sizes are 0.
    int w = m_pImgNormal ? static_cast<int>(m_pImgNormal->GetWidth()) : 0;
    int h = m_pImgNormal ? static_cast<int>(m_pImgNormal->GetHeight()) : 0;
    m_nWidth = static_cast<int>(ScaleX() * w);
    m_nHeight = static_cast<int>(ScaleY() * h);
    // Before the window exists, only the pictures and the size are kept; nothing is moved.
    if (!m_hWnd) return;
    m_rcPos = RectInParent(m_hWnd);
    m_rcPos.right = m_rcPos.left + m_nWidth;
    m_rcPos.bottom = m_rcPos.top + m_nHeight;
    MoveWindow(m_rcPos, TRUE);
    ModifyStyleEx(0, WS_EX_TRANSPARENT);
}

void CPngButton::SetText(const std::wstring& text, COLORREF colour, int fontSize, int textTop) {
    m_strText = text;
    m_crText = colour;
    m_nFontSize = fontSize;
    m_nTextTop = textTop;
    // From here on DrawItem applies textTop; until the first call the caption starts at the top of
    // the button.
    m_bCentreText = 0;
    if (m_hWnd) Invalidate(TRUE);
}

// Disabled is tested first, so a held button that is disabled does not look pressed; only the
// highlight overrides it. The result is null when that picture failed to load, and DrawItem then
// draws none.
Gdiplus::Bitmap* CPngButton::ChooseImage(UINT state) const {
    if (state & ODS_DISABLED) return m_bHighlight ? m_pImgPressed.get() : m_pImgDisabled.get();
    if ((state & ODS_SELECTED) || m_bHighlight || m_bPressed) return m_pImgPressed.get();
    return m_pImgNormal.get();
}

void CPngButton::DrawItem(DRAWITEMSTRUCT* pDIS) {
    CDCHandle dc(pDIS->hDC);
    CScopedSaveDC saved(dc);
    RECT client;
    GetClientRect(&client);
    const int cw = client.right - client.left, ch = client.bottom - client.top;

    if (m_bImagesLoaded) {
        // The snapshot is taken once, at the first draw with pictures loaded, and reused
        // afterwards.
        if (m_dcBack.IsNull()) {
            HWND parent = ::GetParent(m_hWnd);
            // The parent's pending paint first, so the snapshot holds its background and
            // not what the screen showed before. Only the parent: painting this button
            // from here would take the snapshot inside this call.
            ::RedrawWindow(parent, nullptr, nullptr, RDW_UPDATENOW | RDW_NOCHILDREN);
            CClientDC parentDC(parent);
            RECT at = RectInParent(m_hWnd);
            if (m_dcBack.CreateCompatibleDC(parentDC) && m_bmpBack.CreateCompatibleBitmap(parentDC, cw, ch)) {
                // Kept so that ReleaseSnapshot can select it back.
                m_hOldBmp = static_cast<HBITMAP>(m_dcBack.SelectObject(m_bmpBack));
                m_dcBack.BitBlt(0, 0, cw, ch, parentDC, at.left, at.top, SRCCOPY);
            }
        }
        if (!m_bmpBack.IsNull()) dc.BitBlt(0, 0, cw, ch, m_dcBack, 0, 0, SRCCOPY);
    }

    if (Gdiplus::Bitmap* img = ChooseImage(pDIS->itemState)) {
        float sx = ScaleX(), sy = ScaleY();
        // Undoes the scaling to get the source area: a width of 201 at 0.5 is stored as 100 and
        // read back as 200. The normal picture's size is used for all three states, and a factor
        // of 0 takes the picture's own size instead of dividing.
        int srcW = sx > 0 ? static_cast<int>(m_nWidth / sx) : static_cast<int>(img->GetWidth());
        int srcH = sy > 0 ? static_cast<int>(m_nHeight / sy) : static_cast<int>(img->GetHeight());
        Gdiplus::Graphics g(dc);
        // Clamped edges keep the scaled picture's border from fading into its surroundings.
        Gdiplus::ImageAttributes edges;
        edges.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
        g.DrawImage(img, Gdiplus::Rect(0, 0, m_nWidth, m_nHeight), 0, 0, srcW, srcH, Gdiplus::UnitPixel, &edges);
    }

    // Declared before useFont, so the font is deselected before it is destroyed.
    CFont font;
    font.CreateFont(static_cast<int>(m_nFontSize * ScaleY()), 0, 0, 0, m_nFontWeight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                    L"Arial");
    CScopedSelect useFont(dc, font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(m_crText);
    RECT r = pDIS->rcItem;
    if (!m_bCentreText) r.top += m_nTextTop;
    // No single-line flag: the text starts at the rectangle's top, centred across it.
    if (!m_strText.empty()) dc.DrawText(m_strText, &r, DT_CENTER | DT_VCENTER);
}

void CPngButton::InvalidateParentArea() {
    HWND parent = ::GetParent(m_hWnd);
    if (!parent) return;
    RECT r = RectInParent(m_hWnd);
    ::InvalidateRect(parent, &r, TRUE);
}

void CPngButton::OnMouseMove(UINT, POINT) {
    // One request lasts until the mouse leaves, so it is not repeated for each move. If it fails
    // the flag stays 0 and the next move tries again.
    if (!m_bTracking) {
        TRACKMOUSEEVENT tme = { sizeof(tme), TME_HOVER | TME_LEAVE, m_hWnd, 1 };
        m_bTracking = ::TrackMouseEvent(&tme) ? 1 : 0;
    }
    Default();
}

LRESULT CPngButton::OnMouseHover(WPARAM, LPARAM) {
    m_bPressed = 0;
    Invalidate(TRUE);
    return 0;
}

LRESULT CPngButton::OnMouseLeave(WPARAM, LPARAM) {
    // Windows drops the request once it has reported the leave; without this reset the next entry
    // would not be tracked.
    m_bTracking = 0;
    m_bPressed = 0;
    Invalidate(TRUE);
    InvalidateParentArea();
    return 0;
}

void CPngButton::OnLButtonDown(UINT, POINT) {
    m_bPressed = 1;
    Invalidate(TRUE);
    InvalidateParentArea();
    // The default handling still has to see the press, or the button would produce no click.
    Default();
}

void CPngButton::OnLButtonUp(UINT, POINT) {
    // Cleared before the default handling, which sends the click to the parent: a handler that
    // opens a dialog would otherwise leave the button looking pressed.
    m_bPressed = 0;
    Invalidate(TRUE);
    Default();
}
