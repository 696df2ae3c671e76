/*
 * Turns each YUV picture into pixels on the screen, building the drawing objects on demand.
 * RenderYV12 drives the rest: when the window place or picture size has changed, or nothing is set
 * up, it calls Reset, which starts with Release. Then the picture passes through three surfaces,
 * with DrawGrid adding lines on the second. The window must be given by SetWindow before the first
 * picture, and calls for one object must not overlap, because they share the surface pointers.
 */
#include "preview/Render.h"
#include "app/LogFile.h"
#include "framework/Gdi.h"
#include "model/PXSceneInfo.h"
#include "preview/ColorConvert.h"

namespace {
// Taking the pointer by reference lets the member itself become null, so a second release does
// nothing and a null test tells whether the object exists.
template <typename T>
void SafeRelease(T*& p) {
    if (p) {
        p->Release();
        p = nullptr;
    }
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
}  // namespace

CRender::~CRender() { Release(); }

// Surfaces go before the DirectDraw object that made them. This also clears a half-built set, and
// the null m_pPrimary makes the next RenderYV12 set up again.
void CRender::Release() {
    SafeRelease(m_pPicture);
    SafeRelease(m_pPrimary);
    SafeRelease(m_pBack);
    SafeRelease(m_pDirectDraw);
}

int CRender::Reset(HWND hwnd, int pictureWidth, int pictureHeight) {
    Release();
    // The play thread sets up again for the same window; the user-interface thread reads
    // the window meanwhile without the renderer lock, so it is written only when it changes.
    if (m_hWnd != hwnd) m_hWnd = hwnd;
    if (FAILED(::DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&m_pDirectDraw), IID_IDirectDraw7, nullptr))) {
        m_pDirectDraw = nullptr;
        return 0;
    }
    // The cooperative level has to be set before any surface is created. From here each step runs
    // only if the one before succeeded, so a failure anywhere ends in the single clean-up below.
    bool ok = SUCCEEDED(m_pDirectDraw->SetCooperativeLevel(hwnd, DDSCL_NORMAL));
    if (ok) {
        DDCAPS caps = {};
        caps.dwSize = sizeof(caps);
        ok = SUCCEEDED(m_pDirectDraw->GetCaps(&caps, nullptr));
    }
    if (ok) {
        DDSURFACEDESC2 desc = {};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DDSD_CAPS;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        ok = SUCCEEDED(m_pDirectDraw->CreateSurface(&desc, &m_pPrimary, nullptr));
    }
    if (ok) {
        // The primary surface keeps the clipper alive; no reference of ours is needed.
        IDirectDrawClipper* clipper = nullptr;
        // The short-circuit keeps a null clipper from being used when its creation fails.
        ok = SUCCEEDED(m_pDirectDraw->CreateClipper(0, &clipper, nullptr)) &&
             SUCCEEDED(clipper->SetHWnd(0, hwnd)) && SUCCEEDED(m_pPrimary->SetClipper(clipper));
        SafeRelease(clipper);
    }
    if (ok) {
        DDSURFACEDESC2 desc = {};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
        desc.dwWidth = pictureWidth;
        desc.dwHeight = pictureHeight;
        // Sizes are tested while still signed: a negative int stored in the DWORD fields would
        // read as a huge size.
        ok = pictureWidth > 0 && pictureHeight > 0 &&
             SUCCEEDED(m_pDirectDraw->CreateSurface(&desc, &m_pPicture, nullptr));
        m_rcSource = { 0, 0, pictureWidth, pictureHeight };
    }
    if (ok) {
        RECT client = { 0, 0, 0, 0 };
        ::GetClientRect(hwnd, &client);
        DDSURFACEDESC2 desc = {};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
        desc.dwWidth = client.right - client.left;
        desc.dwHeight = client.bottom - client.top;
        ok = desc.dwWidth > 0 && desc.dwHeight > 0 && SUCCEEDED(m_pDirectDraw->CreateSurface(&desc, &m_pBack, nullptr));
    }
    // All four objects exist or none does. RenderYV12 relies on this when it tests m_pPrimary
    // alone before using the others.
    if (!ok) {
        Release();
        return 0;
    }
    m_nPictureWidth = pictureWidth;
    m_nPictureHeight = pictureHeight;
    return 1;
}

// False only for a repeat of an attempt that failed. With a 352x288 picture, the first attempt
// differs from the initial -1 sizes and is logged; if it fails, the next one at the same target
// stays quiet, and moving the window makes it log again.
bool CRender::ShouldLogSetup(const RECT& target, int width, int height) const {
    bool sameAttempt = SameRect(target, m_rcSetupTarget) && width == m_nSetupWidth && height == m_nSetupHeight;
    return !(sameAttempt && m_bSetupFailed);
}

int CRender::RenderYV12(const RECT& target, const unsigned char* y, int yStride, const unsigned char* u,
                        const unsigned char* v, int uvStride, int pictureWidth, int pictureHeight) {
    if (!y || !u || !v) return 1;
    // A window squeezed to nothing (a tile whose label strip takes all its height) has no
    // place to draw; DirectDraw would only be set up in vain for it.
    if (target.right <= target.left || target.bottom <= target.top || pictureWidth <= 0 || pictureHeight <= 0)
        return 1;

    // The target is in screen coordinates, so moving the window from left 100 to 110 sets
    // everything up anew even though its size is the same.
    if (!m_pPrimary || !SameRect(target, m_rcLastTarget) || pictureWidth != m_nPictureWidth ||
        pictureHeight != m_nPictureHeight) {
        m_rcLastTarget = target;
        // Asked before the m_rcSetupTarget group is overwritten below, since those fields still
        // describe the previous attempt.
        bool log = ShouldLogSetup(target, pictureWidth, pictureHeight);
        int ok = Reset(m_hWnd, pictureWidth, pictureHeight);
        m_rcSetupTarget = target;
        m_nSetupWidth = pictureWidth;
        m_nSetupHeight = pictureHeight;
        m_bSetupFailed = !ok;
        if (log)
            CLogFile::GetInstance()->Write("RenderYV12: vidth= %d, height= %d", static_cast<int>(target.right - target.left),
                                           static_cast<int>(target.bottom - target.top));
    }
    if (!m_pPrimary) return 1;

    // Restoring gives back a surface's memory, not its contents; the conversion below fills the
    // picture again.
    if (m_pPrimary->IsLost() == DDERR_SURFACELOST && FAILED(m_pDirectDraw->RestoreAllSurfaces())) return 1;
    if (m_pPicture->IsLost() == DDERR_SURFACELOST && FAILED(m_pDirectDraw->RestoreAllSurfaces())) return 1;

    DDSURFACEDESC2 desc = {};
    desc.dwSize = sizeof(desc);
    if (FAILED(m_pPicture->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY | DDLOCK_SURFACEMEMORYPTR, nullptr))) {
        m_pPicture->Unlock(nullptr);
        return 1;
    }
    // The converter writes four bytes per pixel; a surface of another depth would be
    // written past its rows. Such a display shows no preview (logged once).
    if (!(desc.ddpfPixelFormat.dwFlags & DDPF_RGB) || desc.ddpfPixelFormat.dwRGBBitCount != 32 || !desc.lpSurface) {
        m_pPicture->Unlock(nullptr);
        if (!m_bDepthLogged) {
            m_bDepthLogged = true;
            CLogFile::GetInstance()->Write("RenderYV12: the display is not 32 bits per pixel, %d",
                                           static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount));
        }
        return 1;
    }
    // Clamped to the size the lock reported, so the converter stays inside the surface.
    int width = pictureWidth < static_cast<int>(desc.dwWidth) ? pictureWidth : static_cast<int>(desc.dwWidth);
    int height = pictureHeight < static_cast<int>(desc.dwHeight) ? pictureHeight : static_cast<int>(desc.dwHeight);
    // Rows are lPitch bytes apart, which may exceed width * 4: 352 pixels need 1408 bytes, but the
    // driver may pad each row.
    ConvertYV12ToRGB32(width, height, y, u, v, yStride, uvStride, static_cast<uint8_t*>(desc.lpSurface),
                       static_cast<int>(desc.lPitch));
    m_pPicture->Unlock(nullptr);
    m_rcLastTarget = target;

    if (m_pBack->IsLost() == DDERR_SURFACELOST && FAILED(m_pDirectDraw->RestoreAllSurfaces())) return 1;
    // A null destination means the whole back surface, so the picture is stretched to fill it
    // without keeping its proportions.
    m_pBack->Blt(nullptr, m_pPicture, &m_rcSource, DDBLT_WAIT, nullptr);
    HDC hdc = nullptr;
    // The device context must be released before the back surface can be copied. Drawing the lines
    // here, not on the primary, keeps the bare picture from flashing up between them.
    if (SUCCEEDED(m_pBack->GetDC(&hdc)) && hdc) {
        DrawGrid(hdc);
        m_pBack->ReleaseDC(hdc);
    }
    RECT dest = target;
    m_pPrimary->Blt(&dest, m_pBack, nullptr, DDBLT_WAIT, nullptr);
    return 0;
}

// Lines are placed in the parent's client area and shifted into this window, so windows side by
// side each show their own piece of one common grid.
void CRender::DrawGrid(HDC hdc) {
    const CPXSceneInfo* scene = m_pScene;
    if (!scene || !hdc) return;
    const int cols = scene->m_nCols;
    const int rows = scene->m_nRows;
    HWND parent = ::GetParent(m_hWnd);
    if (!parent || cols <= 0 || rows <= 0) return;
    RECT parentRect;
    ::GetClientRect(parent, &parentRect);
    POINT origin = { 0, 0 };
    ::ClientToScreen(m_hWnd, &origin);
    ::ScreenToClient(parent, &origin);
    if (m_nCellWidth == 0 && m_nCellHeight == 0) {
        // Integer division: a parent 1000 wide with 3 columns gives 333, so lines fall at 333 and
        // 666 and the last column is one pixel wider.
        m_nCellWidth = (parentRect.right - parentRect.left) / cols;
        m_nCellHeight = (parentRect.bottom - parentRect.top) / rows;
    }
    LOGBRUSH brush = { BS_SOLID, RGB(30, 30, 30), 0 };
    CPen pen(::ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &brush, 0, nullptr));
    if (pen.IsNull()) return;
    CScopedSelect select(hdc, pen);
    // Starts at 1 because only inner borders are drawn; a single column has none. With cells 333
    // wide and this window 500 from the parent's left, the lines land at -167, which is clipped
    // away, and at 166.
    for (int i = 1; i < cols; ++i) {
        int x = i * m_nCellWidth - origin.x;
        ::MoveToEx(hdc, x, -origin.y, nullptr);
        ::LineTo(hdc, x, parentRect.bottom - origin.y);
    }
    for (int i = 1; i < rows; ++i) {
        int yLine = i * m_nCellHeight - origin.y;
        ::MoveToEx(hdc, -origin.x, yLine, nullptr);
        ::LineTo(hdc, parentRect.right - origin.x, yLine);
    }
}
