#pragma once
// Reading back what windows show, for the window tests: a rectangle of the screen (or of a
// window's client area) copied in one piece, pixel lookups and colour counts on it, window
// geometry, and screenshots as PNG files in one folder. Under Wine each GetPixel is an X
// round trip, so anything that looks at more than a few pixels grabs them at once.
// Saving PNGs needs GDI+ running (the window suites' environments start it).
#include <windows.h>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace Gdiplus {
class Image;
}

namespace testsupport {

// A colour as its three channels.
struct Rgb {
    int r, g, b;
};
inline bool operator==(const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
inline bool operator!=(const Rgb& a, const Rgb& b) { return !(a == b); }
Rgb ToRgb(COLORREF c);
// Every channel of a within tolerance of b's.
bool Near(const Rgb& a, const Rgb& b, int tolerance);
// "(r,g,b)", for failure messages.
std::ostream& operator<<(std::ostream& out, const Rgb& c);

// The pixels of a rectangle, copied once (a BitBlt and a GetDIBits); lookups are in
// coordinates relative to the rectangle's top-left corner.
class ScreenGrab {
public:
    // What the screen shows in r (screen coordinates).
    explicit ScreenGrab(const RECT& r);
    // The whole primary screen.
    ScreenGrab();
    // What hwnd's client area holds, read through the window's own DC (client coordinates).
    static ScreenGrab Client(HWND hwnd);

    bool Valid() const { return !m_px.empty(); }
    int Width() const { return m_w; }
    int Height() const { return m_h; }
    Rgb At(int x, int y) const;
    Rgb At(POINT p) const { return At(p.x, p.y); }
    // Pixels (every step-th in each direction) that pred accepts, or that lie near colour.
    int Count(const std::function<bool(const Rgb&)>& pred, int step = 1) const;
    int CountNear(const Rgb& colour, int tolerance, int step = 1) const;
    // The grab as a PNG file; false when it could not be written.
    bool SavePng(const std::wstring& path) const;

private:
    ScreenGrab(HDC source, int x, int y, int w, int h);
    int m_w = 0, m_h = 0;
    std::vector<DWORD> m_px;   // top-down rows of 0x00RRGGBB
};

// Telling the simulated transmitters' pictures apart on screen: the lower part of each has
// a colour of its own, counted in every step-th pixel each way with JPEG's error allowed.
// ShowsPictureOf: pixels near own are at least a tenth of those sampled, and those near
// each of the others stay under a quarter of own's. ShowsNoPictureOf: every colour stays
// under a fiftieth of the pixels sampled. A grab that read nothing passes neither. why,
// when given, gets the counts for a failure message.
bool ShowsPictureOf(const ScreenGrab& grab, const Rgb& own, const std::vector<Rgb>& others, std::string* why = nullptr,
                    int step = 2);
bool ShowsNoPictureOf(const ScreenGrab& grab, const std::vector<Rgb>& colours, std::string* why = nullptr, int step = 2);

// One pixel of the screen (screen coordinates); for more than a few, use a ScreenGrab.
Rgb ScreenPixel(int x, int y);
inline Rgb ScreenPixel(POINT p) { return ScreenPixel(p.x, p.y); }

// A window's rectangle in screen coordinates, and in its parent's client coordinates.
RECT ScreenRect(HWND hwnd);
RECT RectInParent(HWND hwnd);
// A window's client area in screen coordinates.
RECT ClientRectOnScreen(HWND hwnd);
POINT CentreOf(const RECT& r);
// The centre of a window's rectangle, in screen coordinates.
POINT CentreOf(HWND hwnd);

// The screen, or the rectangle r of it, as a PNG file; false when it could not be written.
bool SaveScreenPng(const std::wstring& path);
bool SaveScreenPng(const std::wstring& path, const RECT& r);
// Any GDI+ image as a PNG file.
bool SavePng(Gdiplus::Image& image, const std::wstring& path);
// Where the tests leave their screenshots for a person to look at, with its final
// backslash: HALVANE_SCREENSHOTS when set, else "halvane-screenshots" in the temporary
// folder (kept after the run). Made on first use.
std::wstring ScreenshotDir();
std::wstring ScreenshotPath(const wchar_t* name);

}  // namespace testsupport
