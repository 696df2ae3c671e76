#pragma once
// Images read through GDI+. CImage holds a picture as a 32-bit DIB section that GDI can
// stretch or alpha-blend; LoadGdiplusBitmap gives a GDI+ bitmap for GDI+ drawing. Both read
// the whole file into memory first, so no file stays open or locked behind a picture (a
// logo file can be replaced while its old picture is shown). GDI+ must be running
// (CGdiplusSession, or the application's start-up) while a GDI+ bitmap exists or a file
// is loaded. An object is used by one thread at a time.
#include "framework/GdiPlus.h"
#include <cstddef>
#include <memory>

// GDI+ for the scope of the object: the program starts it once; tests and tools use this.
class CGdiplusSession {
public:
    CGdiplusSession();
    ~CGdiplusSession();
    CGdiplusSession(const CGdiplusSession&) = delete;
    CGdiplusSession& operator=(const CGdiplusSession&) = delete;
    bool IsRunning() const { return m_token != 0; }

private:
    ULONG_PTR m_token = 0;
};

// The largest picture taken: a small file can declare any size, and none of the program's
// skins, logos or pictures comes near these. Larger ones are refused, and said so through
// the image log below.
constexpr int kMaxImageSide = 16384;
constexpr long long kMaxImagePixels = 64LL * 1024 * 1024;
// Where refusals are reported, one line each; the program points it at its log at start-up.
// Null (the default) drops the lines. Set it before pictures are loaded.
void SetImageLog(void (*log)(const char* line));

// Decodes an image file into a GDI+ bitmap of its own (32 bits with straight alpha, no
// tie to the file); null when the file cannot be read or is no image.
std::unique_ptr<Gdiplus::Bitmap> LoadGdiplusBitmap(const wchar_t* path);

// Unlike the ATL class of the same name, rows are always top-down (GetPitch is positive)
// and the pixels are 32-bit BGRA with the file's alpha as it is, not premultiplied until
// Premultiply is called.
class CImage {
public:
    CImage() = default;
    ~CImage() { Destroy(); }
    CImage(const CImage&) = delete;
    CImage& operator=(const CImage&) = delete;
    CImage(CImage&& o) noexcept;
    CImage& operator=(CImage&& o) noexcept;

    // Replaces the held picture by the file's; S_OK, or E_FAIL with the object empty.
    HRESULT Load(const wchar_t* path);
    // An empty picture of the given size, every pixel zero; FALSE beyond the largest
    // picture taken.
    BOOL Create(int width, int height);
    void Destroy();

    bool IsNull() const { return m_hBitmap == nullptr; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    int GetBPP() const { return 32; }
    // First byte of the top row; row y starts GetPitch() * y bytes later.
    void* GetBits() const { return m_pBits; }
    int GetPitch() const { return m_nWidth * 4; }
    BYTE* GetPixelAddress(int x, int y) const {
        return static_cast<BYTE*>(m_pBits) + static_cast<ptrdiff_t>(y) * GetPitch() + static_cast<ptrdiff_t>(x) * 4;
    }
    operator HBITMAP() const { return m_hBitmap; }

    // Each colour value becomes value * alpha / 255 (integer division), as AlphaBlend needs.
    void Premultiply();

    // Plain copy (no blending), scaled from src of the image to dst of dc.
    BOOL StretchBlt(HDC dc, const RECT& dst, const RECT& src, DWORD rop = SRCCOPY) const;
    BOOL StretchBlt(HDC dc, const RECT& dst, DWORD rop = SRCCOPY) const;
    // Per-pixel alpha blending of src onto dc's dst, times the constant alpha; the picture
    // must be premultiplied.
    BOOL AlphaBlend(HDC dc, const RECT& dst, const RECT& src, BYTE constAlpha = 0xFF) const;
    BOOL AlphaBlend(HDC dc, const RECT& dst, BYTE constAlpha = 0xFF) const;

private:
    HBITMAP m_hBitmap = nullptr;
    void* m_pBits = nullptr;
    int m_nWidth = 0;
    int m_nHeight = 0;
};
