#include "tests/support/Screen.h"
#include "framework/GdiPlus.h"
#include <cstdlib>
#include <ostream>
#include <sstream>

namespace testsupport {

Rgb ToRgb(COLORREF c) { return Rgb{ GetRValue(c), GetGValue(c), GetBValue(c) }; }

// The limit is inclusive: with tolerance 10, a channel of 200 matches 210 but not 211.
bool Near(const Rgb& a, const Rgb& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << "," << c.g << "," << c.b << ")";
}

ScreenGrab::ScreenGrab(HDC source, int x, int y, int w, int h) {
    if (!source || w <= 0 || h <= 0) return;
    HDC mem = ::CreateCompatibleDC(source);
    HBITMAP bmp = ::CreateCompatibleBitmap(source, w, h);
    HGDIOBJ old = ::SelectObject(mem, bmp);
    // The result is only noted here, so that cleanup runs either way. GetDIBits needs the bitmap
    // out of the DC, hence the deselection before it.
    const bool copied = ::BitBlt(mem, 0, 0, w, h, source, x, y, SRCCOPY) != FALSE;
    ::SelectObject(mem, old);
    // 32 bits a pixel, rows top-down.
    BITMAPINFO bi = { { sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB } };
    std::vector<DWORD> px(static_cast<size_t>(w) * h);
    // The size is set only when all h rows arrived, so m_px holds exactly m_w * m_h pixels or
    // nothing.
    if (copied && ::GetDIBits(mem, bmp, 0, h, px.data(), &bi, DIB_RGB_COLORS) == h) {
        m_w = w;
        m_h = h;
        m_px.swap(px);
    }
    ::DeleteObject(bmp);
    ::DeleteDC(mem);
}

ScreenGrab::ScreenGrab(const RECT& r) {
    HDC screen = ::GetDC(nullptr);
    *this = ScreenGrab(screen, r.left, r.top, r.right - r.left, r.bottom - r.top);
    ::ReleaseDC(nullptr, screen);
}

ScreenGrab::ScreenGrab() : ScreenGrab(RECT{ 0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN) }) {}

ScreenGrab ScreenGrab::Client(HWND hwnd) {
    RECT c = { 0, 0, 0, 0 };
    ::GetClientRect(hwnd, &c);
    HDC dc = ::GetDC(hwnd);
    ScreenGrab grab(dc, 0, 0, c.right, c.bottom);
    ::ReleaseDC(hwnd, dc);
    return grab;
}

Rgb ScreenGrab::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_w || y >= m_h) return Rgb{ -1, -1, -1 };
    // Red lies above blue here, unlike in a COLORREF, so ToRgb does not fit: 0x00FF8000 gives
    // (255,128,0).
    const DWORD c = m_px[static_cast<size_t>(y) * m_w + x];
    return Rgb{ static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF) };
}

// step must be at least 1. The result counts samples and is not scaled up: step 2 on a 5 by 3 grab
// looks at 6 pixels.
int ScreenGrab::Count(const std::function<bool(const Rgb&)>& pred, int step) const {
    int n = 0;
    for (int y = 0; y < m_h; y += step)
        for (int x = 0; x < m_w; x += step) n += pred(At(x, y));
    return n;
}

int ScreenGrab::CountNear(const Rgb& colour, int tolerance, int step) const {
    return Count([&](const Rgb& c) { return Near(c, colour, tolerance); }, step);
}

bool ScreenGrab::SavePng(const std::wstring& path) const {
    if (!Valid()) return false;
    // The rows as they are: 0x00RRGGBB is GDI+'s 32 bpp RGB layout.
    Gdiplus::Bitmap image(m_w, m_h, m_w * 4, PixelFormat32bppRGB,
                          reinterpret_cast<BYTE*>(const_cast<DWORD*>(m_px.data())));
    return testsupport::SavePng(image, path);
}

namespace {
const int kPictureTolerance = 27;

int Sampled(const ScreenGrab& grab, int step) { return ((grab.Width() + step - 1) / step) * ((grab.Height() + step - 1) / step); }

std::string Counts(const ScreenGrab& grab, const Rgb& colour, int n, int step) {
    std::ostringstream out;
    out << colour << ": " << n << " of " << Sampled(grab, step) << " pixels; ";
    return out.str();
}
}  // namespace

bool ShowsPictureOf(const ScreenGrab& grab, const Rgb& own, const std::vector<Rgb>& others, std::string* why, int step) {
    if (!grab.Valid()) {
        if (why) *why = "nothing could be read from the screen";
        return false;
    }
    const int mine = grab.CountNear(own, kPictureTolerance, step);
    bool ok = mine * 10 >= Sampled(grab, step);
    std::string text = "own " + Counts(grab, own, mine, step);
    for (const Rgb& other : others) {
        const int n = grab.CountNear(other, kPictureTolerance, step);
        ok = ok && n * 4 < mine;
        text += "other " + Counts(grab, other, n, step);
    }
    if (why) *why = text;
    return ok;
}

bool ShowsNoPictureOf(const ScreenGrab& grab, const std::vector<Rgb>& colours, std::string* why, int step) {
    if (!grab.Valid()) {
        if (why) *why = "nothing could be read from the screen";
        return false;
    }
    bool ok = true;
    std::string text;
    for (const Rgb& c : colours) {
        const int n = grab.CountNear(c, kPictureTolerance, step);
        ok = ok && n * 50 < Sampled(grab, step);
        text += Counts(grab, c, n, step);
    }
    if (why) *why = text;
    return ok;
}

Rgb ScreenPixel(int x, int y) {
    HDC screen = ::GetDC(nullptr);
    const COLORREF c = ::GetPixel(screen, x, y);
    ::ReleaseDC(nullptr, screen);
    return ToRgb(c);
}

RECT ScreenRect(HWND hwnd) {
    RECT r = { 0, 0, 0, 0 };
    ::GetWindowRect(hwnd, &r);
    return r;
}

RECT RectInParent(HWND hwnd) {
    // For a window with no parent or owner GetParent gives null, and the rectangle stays in screen
    // coordinates.
    RECT r = ScreenRect(hwnd);
    ::MapWindowPoints(nullptr, ::GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

RECT ClientRectOnScreen(HWND hwnd) {
    RECT r = { 0, 0, 0, 0 };
    ::GetClientRect(hwnd, &r);
    ::MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

POINT CentreOf(const RECT& r) { return POINT{ (r.left + r.right) / 2, (r.top + r.bottom) / 2 }; }

POINT CentreOf(HWND hwnd) { return CentreOf(ScreenRect(hwnd)); }

bool SaveScreenPng(const std::wstring& path) { return ScreenGrab().SavePng(path); }

bool SaveScreenPng(const std::wstring& path, const RECT& r) { return ScreenGrab(r).SavePng(path); }

bool SavePng(Gdiplus::Image& image, const std::wstring& path) {
    UINT count = 0, size = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || !size) return false;
    std::vector<BYTE> buf(size);
    // The encoder records are followed by the strings they point to, so the buffer is sized in
    // bytes and must live while MimeType is read.
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buf.data());
    if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok) return false;
    for (UINT i = 0; i < count; ++i)
        if (wcscmp(codecs[i].MimeType, L"image/png") == 0) return image.Save(path.c_str(), &codecs[i].Clsid, nullptr) == Gdiplus::Ok;
    return false;
}

std::wstring ScreenshotDir() {
    wchar_t buf[MAX_PATH] = { 0 };
    DWORD n = ::GetEnvironmentVariableW(L"HALVANE_SCREENSHOTS", buf, MAX_PATH);
    std::wstring dir;
    // n is 0 when the variable is unset and at least MAX_PATH when its value does not fit; both
    // fall back to the temporary folder.
    if (n && n < MAX_PATH) {
        dir = buf;
    } else {
        ::GetTempPathW(MAX_PATH, buf);
        dir = std::wstring(buf) + L"halvane-screenshots";
    }
    if (dir.back() != L'\\' && dir.back() != L'/') dir += L'\\';
    ::CreateDirectoryW(dir.c_str(), nullptr);
    return dir;
}

std::wstring ScreenshotPath(const wchar_t* name) { return ScreenshotDir() + name; }

}  // namespace testsupport
