/*
 * Turns image files into pixels and draws them with GDI. LoadGdiplusBitmap and CImage::Load both
 * go through DecodeFile, which reads the file, decodes it from memory, checks its size and hands
 * the locked pixels to the caller's sink; the sinks copy them row by row into storage of their
 * own. A loaded CImage needs one Premultiply before AlphaBlend, while StretchBlt takes the pixels
 * as they are. Each blit selects the bitmap into a memory context that lasts for that call.
 */
#include "framework/Image.h"
#include "framework/ScopedHandle.h"
#include <cassert>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Larger files are no skin, logo or picture this program shows.
const DWORD kMaxImageFile = 64u * 1024u * 1024u;

// Read by every size check without a lock, so set it before other threads load or create pictures.
void (*g_imageLog)(const char*) = nullptr;

// Sizes the pixel copies and row offsets below can take: refused otherwise, with a line.
bool AcceptableSize(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    // Both limits must hold: 16384 x 4096 is exactly 67108864 pixels and passes, while 16384 x
    // 4097 has sides in range but too many pixels.
    if (width <= kMaxImageSide && height <= kMaxImageSide && static_cast<long long>(width) * height <= kMaxImagePixels)
        return true;
    if (g_imageLog) {
        char line[96];
        snprintf(line, sizeof(line), "Image: a picture of %d x %d pixels is refused", width, height);
        g_imageLog(line);
    }
    return false;
}

bool ReadWholeFile(const wchar_t* path, std::vector<BYTE>& out) {
    if (!path || !*path) return false;
    CScopedFileHandle file(::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return false;
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(file.Get(), &size) || size.QuadPart <= 0 || size.QuadPart > kMaxImageFile) return false;
    out.resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0, total = 0;
    // ReadFile may deliver less than asked, so it is repeated until the buffer is full, a call
    // fails or zero bytes mark the end of the file.
    while (total < out.size() && ::ReadFile(file.Get(), out.data() + total, static_cast<DWORD>(out.size()) - total, &got, nullptr) && got)
        total += got;
    out.resize(total);
    return total > 0;
}

// Decodes the file and hands its pixels, 32-bit straight-alpha BGRA top-down, to sink(width,
// height, locked data). The decoder's stream lives only inside this call.
template <typename Sink>
bool DecodeFile(const wchar_t* path, Sink&& sink) {
    std::vector<BYTE> bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!mem) return false;
    void* p = ::GlobalLock(mem);
    if (!p) {
        ::GlobalFree(mem);
        return false;
    }
    memcpy(p, bytes.data(), bytes.size());
    ::GlobalUnlock(mem);
    IStream* stream = nullptr;
    // TRUE makes the stream the owner of mem, so its Release frees the block; only when no stream
    // was made must the block be freed here.
    if (FAILED(::CreateStreamOnHGlobal(mem, TRUE, &stream))) {
        ::GlobalFree(mem);
        return false;
    }
    bool ok = false;
    {
        // GDI+ may read from the stream for as long as the bitmap exists, so the inner block
        // destroys src before the stream is released.
        Gdiplus::Bitmap src(stream, FALSE);
        if (src.GetLastStatus() == Gdiplus::Ok) {
            const UINT width = src.GetWidth(), height = src.GetHeight();
            // A UINT above the int range would turn negative; capped, it reaches AcceptableSize as
            // a huge side and is refused with a log line.
            const int w = static_cast<int>(width > 0x7FFFFFFFu ? 0x7FFFFFFFu : width);
            const int h = static_cast<int>(height > 0x7FFFFFFFu ? 0x7FFFFFFFu : height);
            Gdiplus::Rect all(0, 0, w, h);
            Gdiplus::BitmapData data;
            if (AcceptableSize(w, h) &&
                src.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) == Gdiplus::Ok) {
                // The pixels in data are valid only until UnlockBits, so the sink must copy what
                // it wants to keep.
                ok = sink(w, h, data);
                src.UnlockBits(&data);
            }
        }
    }
    stream->Release();
    return ok;
}

}  // namespace

void SetImageLog(void (*log)(const char* line)) { g_imageLog = log; }

CGdiplusSession::CGdiplusSession() {
    Gdiplus::GdiplusStartupInput input;
    // A zero token records the failure: IsRunning is then false and the destructor skips the
    // shutdown.
    if (Gdiplus::GdiplusStartup(&m_token, &input, nullptr) != Gdiplus::Ok) m_token = 0;
}

CGdiplusSession::~CGdiplusSession() {
    if (m_token) Gdiplus::GdiplusShutdown(m_token);
}

std::unique_ptr<Gdiplus::Bitmap> LoadGdiplusBitmap(const wchar_t* path) {
    std::unique_ptr<Gdiplus::Bitmap> out;
    // The result can be ignored: out is set only at the end of the sink, so it stays null on any
    // failure.
    DecodeFile(path, [&](int w, int h, const Gdiplus::BitmapData& data) {
        auto copy = std::make_unique<Gdiplus::Bitmap>(w, h, PixelFormat32bppARGB);
        if (copy->GetLastStatus() != Gdiplus::Ok) return false;
        Gdiplus::Rect all(0, 0, w, h);
        Gdiplus::BitmapData dst;
        if (copy->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &dst) != Gdiplus::Ok) return false;
        // Rows are copied singly because the two strides may differ; the signed offset also works
        // with a negative stride.
        for (int y = 0; y < h; ++y)
            memcpy(static_cast<BYTE*>(dst.Scan0) + static_cast<ptrdiff_t>(y) * dst.Stride,
                   static_cast<const BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride,
                   static_cast<size_t>(w) * 4);
        copy->UnlockBits(&dst);
        out = std::move(copy);
        return true;
    });
    return out;
}

CImage::CImage(CImage&& o) noexcept
    : m_hBitmap(std::exchange(o.m_hBitmap, nullptr)), m_pBits(std::exchange(o.m_pBits, nullptr)),
      m_nWidth(std::exchange(o.m_nWidth, 0)), m_nHeight(std::exchange(o.m_nHeight, 0)) {}

CImage& CImage::operator=(CImage&& o) noexcept {
    // Without this test a self-move would delete the bitmap before taking it over.
    if (this != &o) {
        Destroy();
        m_hBitmap = std::exchange(o.m_hBitmap, nullptr);
        m_pBits = std::exchange(o.m_pBits, nullptr);
        m_nWidth = std::exchange(o.m_nWidth, 0);
        m_nHeight = std::exchange(o.m_nHeight, 0);
    }
    return *this;
}

BOOL CImage::Create(int width, int height) {
    // The old picture goes first, so a refused size or a failed allocation leaves the object
    // empty.
    Destroy();
    if (!AcceptableSize(width, height)) return FALSE;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;   // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP h = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!h || !bits) {
        if (h) ::DeleteObject(h);
        return FALSE;
    }
    m_hBitmap = h;
    m_pBits = bits;
    m_nWidth = width;
    m_nHeight = height;
    // Must follow the width assignment, because GetPitch computes from m_nWidth.
    memset(m_pBits, 0, static_cast<size_t>(GetPitch()) * height);
    return TRUE;
}

HRESULT CImage::Load(const wchar_t* path) {
    Destroy();
    bool ok = DecodeFile(path, [&](int w, int h, const Gdiplus::BitmapData& data) {
        if (!Create(w, h)) return false;
        for (int y = 0; y < h; ++y)
            memcpy(GetPixelAddress(0, y), static_cast<const BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride,
                   static_cast<size_t>(w) * 4);
        return true;
    });
    if (!ok) {
        Destroy();
        return E_FAIL;
    }
    return S_OK;
}

void CImage::Destroy() {
    if (m_hBitmap) ::DeleteObject(m_hBitmap);
    m_hBitmap = nullptr;
    m_pBits = nullptr;
    m_nWidth = m_nHeight = 0;
}

void CImage::Premultiply() {
    for (int y = 0; y < m_nHeight; ++y) {
        BYTE* p = GetPixelAddress(0, y);
        for (int x = 0; x < m_nWidth; ++x, p += 4) {
            // With alpha 128 a value of 200 becomes 200 * 128 / 255 = 100. A second call would
            // make it 50, and nothing records the first, so call this once per loaded picture.
            unsigned a = p[3];
            p[0] = static_cast<BYTE>(p[0] * a / 255);
            p[1] = static_cast<BYTE>(p[1] * a / 255);
            p[2] = static_cast<BYTE>(p[2] * a / 255);
        }
    }
}

namespace {
// A memory context with the picture selected, for one blit.
class SelectedImage {
public:
    explicit SelectedImage(HBITMAP bmp) : m_dc(::CreateCompatibleDC(nullptr)), m_old(m_dc ? ::SelectObject(m_dc, bmp) : nullptr) {}
    ~SelectedImage() {
        if (m_dc) {
            // The context's own bitmap goes back first, so the picture is no longer selected
            // anywhere and can be deleted or selected into another context.
            if (m_old) ::SelectObject(m_dc, m_old);
            ::DeleteDC(m_dc);
        }
    }
    HDC dc() const { return m_dc; }

private:
    HDC m_dc;
    HGDIOBJ m_old;
};
}  // namespace

BOOL CImage::StretchBlt(HDC dc, const RECT& dst, const RECT& src, DWORD rop) const {
    if (IsNull()) return FALSE;
    SelectedImage mem(m_hBitmap);
    if (!mem.dc()) return FALSE;
    return ::StretchBlt(dc, dst.left, dst.top, dst.right - dst.left, dst.bottom - dst.top, mem.dc(), src.left, src.top,
                        src.right - src.left, src.bottom - src.top, rop);
}

BOOL CImage::StretchBlt(HDC dc, const RECT& dst, DWORD rop) const {
    RECT all = { 0, 0, m_nWidth, m_nHeight };
    return StretchBlt(dc, dst, all, rop);
}

BOOL CImage::AlphaBlend(HDC dc, const RECT& dst, const RECT& src, BYTE constAlpha) const {
    if (IsNull()) return FALSE;
    SelectedImage mem(m_hBitmap);
    if (!mem.dc()) return FALSE;
    // constAlpha scales the per-pixel alpha: 255 leaves it alone and 0 makes the picture
    // invisible. AC_SRC_ALPHA tells GDI to use the alpha byte of each pixel.
    BLENDFUNCTION bf = { AC_SRC_OVER, 0, constAlpha, AC_SRC_ALPHA };
    return ::AlphaBlend(dc, dst.left, dst.top, dst.right - dst.left, dst.bottom - dst.top, mem.dc(), src.left, src.top,
                        src.right - src.left, src.bottom - src.top, bf);
}

BOOL CImage::AlphaBlend(HDC dc, const RECT& dst, BYTE constAlpha) const {
    RECT all = { 0, 0, m_nWidth, m_nHeight };
    return AlphaBlend(dc, dst, all, constAlpha);
}
