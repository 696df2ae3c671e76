#include "ui/VideoDlg.h"
#include "DataOP/Messages.h"
#include "app/resource.h"
#include "ui/TVWallDlg.h"
#include "ui/WndStatic.h"
#include <atomic>
#include <cstring>
#include <set>
#include <vector>

namespace {
const LONG kNoPoint = 0x7FFFFFFF;
std::atomic<long> g_liveFloats{ 0 };

// Every float that exists, so a source tile that goes can take its previews along.
std::set<CVideoDlg*>& LiveFloats() {
    static std::set<CVideoDlg*> floats;
    return floats;
}

// The window the float is a child of, or null while it is still a popup.
HWND ParentOf(HWND hwnd) {
    return (::GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) ? ::GetParent(hwnd) : nullptr;
}

CTVWallDlg* DisplayTileOf(HWND hwnd) {
    CTVWallDlg* tile = dynamic_cast<CTVWallDlg*>(CWnd::FromHandlePermanent(hwnd));
    return tile && tile->m_nViewTag == CTVWallDlg::kViewTag ? tile : nullptr;
}
}  // namespace

CVideoDlg::CVideoDlg() : CDialog(IDD_VIDEO) {
    ++g_liveFloats;
    LiveFloats().insert(this);
}
CVideoDlg::~CVideoDlg() {
    LiveFloats().erase(this);
    --g_liveFloats;
}

long CVideoDlg::GetLiveCount() { return g_liveFloats; }

void CVideoDlg::LeaveScreen() {
    if (!m_hWnd || (GetStyle() & WS_CHILD) || !(GetStyle() & WS_VISIBLE)) return;
    // Wine: hiding a top-level window that the window manager manages (the float is one,
    // having been activated for the drag) waits for the manager to confirm, up to 2 s, and
    // with no manager at all (Xvfb) always the full 2 s (winex11's wait for the withdrawn
    // state). SetParent and DestroyWindow hide a visible window first, so a drop would
    // keep this thread 2 s and lose the next drag. A window whose visible bit is cleared
    // is not hidden again: its X window goes with the re-parenting or the destruction
    // that follows, at once. The owner gets the activation back, as a hide would give it,
    // and repaints where the float was.
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    if (::GetActiveWindow() == m_hWnd && owner) ::SetActiveWindow(owner);
    RECT r;
    GetWindowRect(&r);
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, GetStyle() & ~WS_VISIBLE);
    if (owner) {
        ::MapWindowPoints(nullptr, owner, reinterpret_cast<POINT*>(&r), 2);
        ::RedrawWindow(owner, &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
}

BOOL CVideoDlg::CreateHiddenChild(CWnd* parent) {
    HMODULE module = AfxGetResourceHandle();
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(IDD_VIDEO), reinterpret_cast<LPCWSTR>(RT_DIALOG));
    HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    const BYTE* bytes = loaded ? static_cast<const BYTE*>(::LockResource(loaded)) : nullptr;
    const DWORD size = found ? ::SizeofResource(module, found) : 0;
    if (!bytes || size < 16 || !parent) return Create(IDD_VIDEO, AfxGetMainWnd());
    // A DWORD-aligned copy; the style is the first DWORD of a DLGTEMPLATE, and of a
    // DLGTEMPLATEEX (version 1, signature 0xFFFF) the fourth.
    std::vector<DWORD> copy((size + sizeof(DWORD) - 1) / sizeof(DWORD));
    memcpy(copy.data(), bytes, size);
    const WORD* words = reinterpret_cast<const WORD*>(copy.data());
    DWORD& style = (words[0] == 1 && words[1] == 0xFFFF) ? copy[3] : copy[0];
    style = (style & ~(WS_POPUP | WS_VISIBLE)) | WS_CHILD;
    m_nIDTemplate = IDD_VIDEO;
    return CreateIndirect(reinterpret_cast<const DLGTEMPLATE*>(copy.data()), parent);
}

std::vector<CVideoDlg*> CVideoDlg::FloatsOf(const CWndStatic* source) {
    std::vector<CVideoDlg*> out;
    for (CVideoDlg* f : LiveFloats())
        if (source && f->m_pSourceTile == source) out.push_back(f);
    return out;
}

BEGIN_MESSAGE_MAP(CVideoDlg, CDialog)
    ON_WM_KILLFOCUS()
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

BOOL CVideoDlg::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

std::wstring CVideoDlg::GetSourceName() const { return m_pSourceTile ? m_pSourceTile->m_szName : std::wstring(); }

std::string CVideoDlg::GetSourceNameBytes() const {
    return m_pSourceTile ? m_pSourceTile->GetNameBytes() : std::string();
}

std::wstring CVideoDlg::GetSourceDisplayName() const {
    return m_pSourceTile ? m_pSourceTile->m_strDisplayName : std::wstring();
}

void CVideoDlg::OnKillFocus(HWND hNewWnd) {
    Default();
    // The focus went nowhere (another program took it, say): the source tile finishes a
    // drag that can no longer end with a button release.
    if (!hNewWnd && m_pSourceTile && m_pSourceTile->IsWindow())
        m_pSourceTile->PostMessage(WM_TILE_SWITCH, reinterpret_cast<WPARAM>(this), 0);
}

void CVideoDlg::OnLButtonDown(UINT, POINT pt) {
    // Setting the same parent again brings the float above the tile's other previews.
    if (HWND parent = ParentOf(m_hWnd)) ::SetParent(m_hWnd, parent);
    ::SetCapture(m_hWnd);
    ClientToScreen(&pt);
    m_ptPress = pt;
    m_ptLast = pt;
}

void CVideoDlg::OnMouseMove(UINT flags, POINT pt) {
    if (!(flags & MK_LBUTTON) || m_ptLast.x == kNoPoint) return;
    ClientToScreen(&pt);
    RECT r;
    GetWindowRect(&r);
    ::OffsetRect(&r, pt.x - m_ptLast.x, pt.y - m_ptLast.y);
    if (HWND parent = ParentOf(m_hWnd)) ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    MoveWindow(r, TRUE);
    m_ptLast = pt;
}

void CVideoDlg::OnLButtonUp(UINT, POINT) {
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    HWND parent = ParentOf(m_hWnd);
    CTVWallDlg* tile = DisplayTileOf(parent);
    if (!tile) {
        // Not on a display tile, so nobody owns this float: it goes now rather than stay
        // hidden where later drops could find it.
        if (m_pSourceTile) {
            m_pSourceTile->m_player.RemoveRenderWindow(m_hWnd);
            m_pSourceTile->m_bDragging = 0;
            if (m_pSourceTile->m_pFloat == this) m_pSourceTile->m_pFloat = nullptr;
        }
        LeaveScreen();
        DestroyWindow();
        delete this;
        return;
    }
    m_ptLast = POINT{ kNoPoint, kNoPoint };
    ::SendMessageW(parent, WM_TILE_DROPPED, reinterpret_cast<WPARAM>(this),
                   MAKELPARAM(static_cast<WORD>(m_ptPress.x), static_cast<WORD>(m_ptPress.y)));
    if (m_ptPress.x != kNoPoint) tile->PlaceWindow(this, m_ptPress.x, m_ptPress.y);
    m_ptPress = POINT{ kNoPoint, kNoPoint };
}
