#pragma once
// CRender: draws decoded preview pictures into one window with DirectDraw 7 in windowed
// mode: the picture is converted in software onto an off-screen surface of its own size,
// stretched onto a back surface of the window's client size, the wall grid drawn over it,
// and the result copied to the primary surface at the window's place through a clipper.
// Its player's renderer lock keeps the play thread's drawing and the user-interface
// thread's set-up and release apart.
#include <windows.h>
#include <ddraw.h>

class CPXSceneInfo;

class CRender {
public:
    CRender() = default;
    virtual ~CRender();
    CRender(const CRender&) = delete;
    CRender& operator=(const CRender&) = delete;

    // Creates the DirectDraw objects for hwnd and a picture of the given size: 1 ready, 0
    // failed (everything released; the next picture tries again).
    int Reset(HWND hwnd, int pictureWidth, int pictureHeight);
    void Release();

    // Draws one YUV 4:2:0 picture at target (screen coordinates): 0 drawn, 1 not drawn.
    int RenderYV12(const RECT& target, const unsigned char* y, int yStride, const unsigned char* u,
                   const unsigned char* v, int uvStride, int pictureWidth, int pictureHeight);
    // Draws the wall's split lines onto hdc, a device context of the window's client size.
    void DrawGrid(HDC hdc);

    // Draws into hwnd from the next picture on, which sets the drawing objects up; until
    // then the renderer holds none.
    void SetWindow(HWND hwnd) {
        Release();
        m_hWnd = hwnd;
    }
    void SetScene(const CPXSceneInfo* scene) { m_pScene = scene; }
    HWND GetWindow() const { return m_hWnd; }
    bool IsReady() const { return m_pPrimary != nullptr; }

private:
    bool ShouldLogSetup(const RECT& target, int width, int height) const;

    IDirectDraw7* m_pDirectDraw = nullptr;
    IDirectDrawSurface7* m_pPrimary = nullptr;
    IDirectDrawSurface7* m_pPicture = nullptr;
    IDirectDrawSurface7* m_pBack = nullptr;
    HWND m_hWnd = nullptr;
    RECT m_rcSource = { 0, 0, 0, 0 };
    RECT m_rcLastTarget = { 0, 0, 0, 0 };
    int m_nPictureWidth = 0;
    int m_nPictureHeight = 0;
    int m_nCellWidth = 0;
    int m_nCellHeight = 0;
    const CPXSceneInfo* m_pScene = nullptr;

    // What the last set-up from a picture was for, and whether it failed: a set-up that
    // keeps failing for the same window place and size is logged once, not per picture.
    RECT m_rcSetupTarget = { 0, 0, 0, 0 };
    int m_nSetupWidth = -1;
    int m_nSetupHeight = -1;
    bool m_bSetupFailed = false;
    bool m_bDepthLogged = false;
};
