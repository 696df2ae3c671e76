#pragma once
// GDI wrappers. The owning types (CPen, CBrush, CFont, CBitmap, CRgn, CDC) are move-only
// and delete their object when they go away; the *Handle types only borrow a handle that
// someone else deletes. CScopedSelect and CScopedSaveDC put back what they changed, so a
// drawing routine keeps the order create, select, draw, restore, delete by scope alone.
// Any thread may use these on objects it created; GDI objects are not shared here.
#include <windows.h>
#include <string>
#include <utility>

template <typename H, bool Managed>
class CGdiObjectT;

// Owning: deletes the object in its destructor; move-only.
template <typename H>
class CGdiObjectT<H, true> {
public:
    CGdiObjectT() = default;
    explicit CGdiObjectT(H h) : m_h(h) {}
    ~CGdiObjectT() { DeleteObject(); }
    CGdiObjectT(const CGdiObjectT&) = delete;
    CGdiObjectT& operator=(const CGdiObjectT&) = delete;
    CGdiObjectT(CGdiObjectT&& o) noexcept : m_h(o.Detach()) {}
    CGdiObjectT& operator=(CGdiObjectT&& o) noexcept {
        if (this != &o) Attach(o.Detach());
        return *this;
    }

    operator H() const { return m_h; }
    H GetSafeHandle() const { return m_h; }
    bool IsNull() const { return m_h == nullptr; }
    // Takes ownership of h, deleting the object held before.
    void Attach(H h) {
        if (h != m_h) DeleteObject();
        m_h = h;
    }
    H Detach() { return std::exchange(m_h, nullptr); }
    BOOL DeleteObject() {
        BOOL ok = m_h ? ::DeleteObject(m_h) : FALSE;
        m_h = nullptr;
        return ok;
    }

protected:
    H m_h = nullptr;
};

// Borrowing: never deletes; copyable.
template <typename H>
class CGdiObjectT<H, false> {
public:
    CGdiObjectT() = default;
    CGdiObjectT(H h) : m_h(h) {}
    operator H() const { return m_h; }
    H GetSafeHandle() const { return m_h; }
    bool IsNull() const { return m_h == nullptr; }
    void Attach(H h) { m_h = h; }
    H Detach() { return std::exchange(m_h, nullptr); }

protected:
    H m_h = nullptr;
};

template <bool Managed>
class CPenT : public CGdiObjectT<HPEN, Managed> {
public:
    using CGdiObjectT<HPEN, Managed>::CGdiObjectT;
    BOOL CreatePen(int style, int width, COLORREF color) {
        this->Attach(::CreatePen(style, width, color));
        return !this->IsNull();
    }
};

template <bool Managed>
class CBrushT : public CGdiObjectT<HBRUSH, Managed> {
public:
    using CGdiObjectT<HBRUSH, Managed>::CGdiObjectT;
    BOOL CreateSolidBrush(COLORREF color) {
        this->Attach(::CreateSolidBrush(color));
        return !this->IsNull();
    }
};

template <bool Managed>
class CFontT : public CGdiObjectT<HFONT, Managed> {
public:
    using CGdiObjectT<HFONT, Managed>::CGdiObjectT;
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                    BYTE quality, BYTE pitchAndFamily, LPCWSTR faceName) {
        this->Attach(::CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                                   charSet, outPrecision, clipPrecision, quality, pitchAndFamily, faceName));
        return !this->IsNull();
    }
    BOOL CreateFontIndirect(const LOGFONTW* lf) {
        this->Attach(::CreateFontIndirectW(lf));
        return !this->IsNull();
    }
};

template <bool Managed>
class CBitmapT : public CGdiObjectT<HBITMAP, Managed> {
public:
    using CGdiObjectT<HBITMAP, Managed>::CGdiObjectT;
    BOOL CreateCompatibleBitmap(HDC dc, int width, int height) {
        this->Attach(::CreateCompatibleBitmap(dc, width, height));
        return !this->IsNull();
    }
    BOOL GetBitmap(BITMAP* bm) const { return ::GetObjectW(this->m_h, sizeof(BITMAP), bm) != 0; }
};

template <bool Managed>
class CRgnT : public CGdiObjectT<HRGN, Managed> {
public:
    using CGdiObjectT<HRGN, Managed>::CGdiObjectT;
    BOOL CreateRectRgn(int left, int top, int right, int bottom) {
        this->Attach(::CreateRectRgn(left, top, right, bottom));
        return !this->IsNull();
    }
    BOOL CreateRectRgnIndirect(const RECT& r) {
        this->Attach(::CreateRectRgnIndirect(&r));
        return !this->IsNull();
    }
    // This region becomes a combined with b by mode (RGN_OR, ...); returns the region type
    // or ERROR.
    int CombineRgn(HRGN a, HRGN b, int mode) { return ::CombineRgn(this->m_h, a, b, mode); }
    int GetRgnBox(RECT* r) const { return ::GetRgnBox(this->m_h, r); }
    BOOL PtInRegion(int x, int y) const { return ::PtInRegion(this->m_h, x, y); }
};

using CPen = CPenT<true>;
using CPenHandle = CPenT<false>;
using CBrush = CBrushT<true>;
using CBrushHandle = CBrushT<false>;
using CFont = CFontT<true>;
using CFontHandle = CFontT<false>;
using CBitmap = CBitmapT<true>;
using CBitmapHandle = CBitmapT<false>;
using CRgn = CRgnT<true>;
using CRgnHandle = CRgnT<false>;

// Device contexts. CDC owns a memory context (DeleteDC); CDCHandle borrows one, as in a
// WM_DRAWITEM record or WM_ERASEBKGND. The drawing calls are the Win32 calls of the same name.
template <bool Managed>
class CDCT {
public:
    CDCT() = default;
    CDCT(HDC h) : m_hDC(h) {}
    ~CDCT() {
        if (Managed) DeleteDC();
    }
    CDCT(const CDCT& o) : m_hDC(o.m_hDC) { static_assert(!Managed, "an owning CDC cannot be copied"); }
    CDCT& operator=(const CDCT& o) {
        static_assert(!Managed, "an owning CDC cannot be copied");
        m_hDC = o.m_hDC;
        return *this;
    }
    CDCT(CDCT&& o) noexcept : m_hDC(std::exchange(o.m_hDC, nullptr)) {}
    CDCT& operator=(CDCT&& o) noexcept {
        if (this != &o) {
            if (Managed) DeleteDC();
            m_hDC = std::exchange(o.m_hDC, nullptr);
        }
        return *this;
    }

    HDC m_hDC = nullptr;
    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }
    bool IsNull() const { return m_hDC == nullptr; }

    BOOL CreateCompatibleDC(HDC dc) {
        static_assert(Managed, "a borrowed CDCHandle does not create contexts");
        DeleteDC();
        m_hDC = ::CreateCompatibleDC(dc);
        return m_hDC != nullptr;
    }
    BOOL DeleteDC() {
        if (!Managed || !m_hDC) return FALSE;
        BOOL ok = ::DeleteDC(m_hDC);
        m_hDC = nullptr;
        return ok;
    }

    int SaveDC() { return ::SaveDC(m_hDC); }
    BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
    HGDIOBJ SelectObject(HGDIOBJ obj) { return ::SelectObject(m_hDC, obj); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
    COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
    int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
    int DrawText(const std::wstring& text, RECT* r, UINT format) {
        return ::DrawTextW(m_hDC, text.c_str(), static_cast<int>(text.size()), r, format);
    }
    BOOL MoveTo(int x, int y) { return ::MoveToEx(m_hDC, x, y, nullptr); }
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL Polyline(const POINT* pts, int n) { return ::Polyline(m_hDC, pts, n); }
    int FillRect(const RECT& r, HBRUSH brush) { return ::FillRect(m_hDC, &r, brush); }
    // Fills r with one colour without a brush object (ExtTextOut's opaque rectangle).
    void FillSolidRect(const RECT& r, COLORREF c) {
        COLORREF old = ::SetBkColor(m_hDC, c);
        ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
        ::SetBkColor(m_hDC, old);
    }
    BOOL BitBlt(int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
        return ::BitBlt(m_hDC, x, y, w, h, src, sx, sy, rop);
    }
    BOOL StretchBlt(int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
        return ::StretchBlt(m_hDC, x, y, w, h, src, sx, sy, sw, sh, rop);
    }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    int GetClipBox(RECT* r) const { return ::GetClipBox(m_hDC, r); }

private:
    template <bool>
    friend class CDCT;
};

using CDC = CDCT<true>;
using CDCHandle = CDCT<false>;

// The context of one WM_PAINT: BeginPaint in the constructor, EndPaint in the destructor.
class CPaintDC : public CDCHandle {
public:
    explicit CPaintDC(HWND hWnd) : m_hWnd(hWnd) { m_hDC = ::BeginPaint(hWnd, &m_ps); }
    ~CPaintDC() { ::EndPaint(m_hWnd, &m_ps); }
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;
    PAINTSTRUCT m_ps = {};

private:
    HWND m_hWnd;
};

// A window's client-area context (GetDC / ReleaseDC).
class CClientDC : public CDCHandle {
public:
    explicit CClientDC(HWND hWnd) : m_hWnd(hWnd) { m_hDC = ::GetDC(hWnd); }
    ~CClientDC() {
        if (m_hDC) ::ReleaseDC(m_hWnd, m_hDC);
    }
    CClientDC(const CClientDC&) = delete;
    CClientDC& operator=(const CClientDC&) = delete;

private:
    HWND m_hWnd;
};

// A whole-window context (GetWindowDC / ReleaseDC).
class CWindowDC : public CDCHandle {
public:
    explicit CWindowDC(HWND hWnd) : m_hWnd(hWnd) { m_hDC = ::GetWindowDC(hWnd); }
    ~CWindowDC() {
        if (m_hDC) ::ReleaseDC(m_hWnd, m_hDC);
    }
    CWindowDC(const CWindowDC&) = delete;
    CWindowDC& operator=(const CWindowDC&) = delete;

private:
    HWND m_hWnd;
};

// Selects obj into dc for the scope and selects the previous object back at its end.
class CScopedSelect {
public:
    CScopedSelect(HDC dc, HGDIOBJ obj) : m_dc(dc), m_old(obj ? ::SelectObject(dc, obj) : nullptr) {}
    ~CScopedSelect() {
        if (m_old) ::SelectObject(m_dc, m_old);
    }
    CScopedSelect(const CScopedSelect&) = delete;
    CScopedSelect& operator=(const CScopedSelect&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

// SaveDC for the scope, RestoreDC at its end.
class CScopedSaveDC {
public:
    explicit CScopedSaveDC(HDC dc) : m_dc(dc), m_saved(::SaveDC(dc)) {}
    ~CScopedSaveDC() {
        if (m_saved) ::RestoreDC(m_dc, m_saved);
    }
    CScopedSaveDC(const CScopedSaveDC&) = delete;
    CScopedSaveDC& operator=(const CScopedSaveDC&) = delete;

private:
    HDC m_dc;
    int m_saved;
};
