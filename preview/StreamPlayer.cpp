#include "preview/StreamPlayer.h"
#include "app/LogFile.h"
#include "preview/HttpUrl.h"
#include "preview/Render.h"
#include <process.h>
#include <cstring>
#include <iterator>
#include <new>

namespace {
const char kLengthName[] = "content-length:";
const int kLengthNameLen = sizeof(kLengthName) - 1;
// A header that has not ended after this many bytes is no header of ours.
const int kMaxPendingHeader = 16384;

void (*g_playPassHook)(CStreamPlayer*) = nullptr;
void (*g_drawHook)(CStreamPlayer*) = nullptr;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool MatchesNameAt(const char* p, int count) {
    for (int i = 0; i < count; ++i)
        if (Lower(p[i]) != kLengthName[i]) return false;
    return true;
}

long long ParseDecimal(const char* p, const char* end) {
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    const long long limit = 0x7FFFFFFFFFFFFFFFLL;
    long long value = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        int digit = *p - '0';
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
    }
    return negative ? -value : value;
}

unsigned long long Now() { return ::GetTickCount64(); }

// How much of a window can be on the screen. It is shown when it and its parents are
// visible and it lies inside each parent's client area; a source tile on another page of
// its list lies outside the list. A popup (a dragged copy) is judged by its own visibility.
enum WindowView { kViewShown, kViewHidden, kViewOutside };

WindowView ViewOf(HWND hwnd) {
    if (!::IsWindowVisible(hwnd)) return kViewHidden;   // also for a window that is gone
    RECT seen;
    if (!::GetWindowRect(hwnd, &seen)) return kViewHidden;
    for (HWND child = hwnd; ::GetWindowLongW(child, GWL_STYLE) & WS_CHILD;) {
        HWND parent = ::GetAncestor(child, GA_PARENT);
        if (!parent) break;
        RECT client;
        if (!::GetClientRect(parent, &client)) return kViewHidden;
        ::MapWindowPoints(parent, nullptr, reinterpret_cast<POINT*>(&client), 2);
        if (!::IntersectRect(&seen, &seen, &client)) return kViewOutside;
        child = parent;
    }
    return kViewShown;
}
}  // namespace

int ParseContentLength(const char* block, int n, long long* length, int* headerLength) {
    if (!block || n <= 0) return kPartNone;
    const char* zero = static_cast<const char*>(memchr(block, 0, n));
    const int text = zero ? static_cast<int>(zero - block) : n;
    int at = -1;
    for (int i = 0; i + kLengthNameLen <= text; ++i) {
        if (Lower(block[i]) == 'c' && MatchesNameAt(block + i, kLengthNameLen)) {
            at = i;
            break;
        }
    }
    if (at < 0) {
        // The name may be cut by the end of what has arrived so far.
        if (text == n) {
            for (int k = kLengthNameLen - 1; k > 0; --k)
                if (k <= n && MatchesNameAt(block + n - k, k)) return kPartIncomplete;
        }
        return kPartNone;
    }
    const char* value = block + at + kLengthNameLen;
    const char* end = block + text;
    const char* cr = static_cast<const char*>(memchr(value, '\r', end - value));
    if (!cr) return text == n ? kPartIncomplete : kPartNone;
    // Transmitters order their part header lines as they like: the part begins behind the
    // blank line, which may follow the length line or further lines after it.
    const char* blank = nullptr;
    for (const char* p = cr; p + 4 <= end; ++p) {
        if (p[0] == '\r' && memcmp(p, "\r\n\r\n", 4) == 0) {
            blank = p;
            break;
        }
    }
    if (!blank) return text == n ? kPartIncomplete : kPartNone;
    if (length) *length = ParseDecimal(value, cr);
    if (headerLength) *headerLength = static_cast<int>(blank - block) + 4;
    return kPartFound;
}

struct CStreamPlayer::ThreadStart {
    CStreamPlayer* player;
    HANDLE predecessor;   // a download thread that is ending; owned by the new thread
};

void CStreamPlayer::SetPlayPassHook(void (*hook)(CStreamPlayer*)) { g_playPassHook = hook; }
void CStreamPlayer::SetDrawHook(void (*hook)(CStreamPlayer*)) { g_drawHook = hook; }

CStreamPlayer::CStreamPlayer() {
    m_hPlayEnded = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_hDownloadEnded = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_hStopEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_hWake = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_hStreamWanted = ::CreateEventW(nullptr, TRUE, TRUE, nullptr);
    LoadDecoderLibraries();
}

CStreamPlayer::~CStreamPlayer() {
    // A thread that outlived Stop's wait still uses the pool and this object: it must end
    // before either goes away.
    if (AreThreadsRunning()) {
        m_bStop = 1;
        ::SetEvent(m_hStopEvent);
        WaitForThreads(INFINITE);
    }
    if (m_bBuffersAllocated) m_pool.FreeBuffers();
    ReleaseRenderers();
    ::CloseHandle(m_hPlayEnded);
    ::CloseHandle(m_hDownloadEnded);
    ::CloseHandle(m_hStopEvent);
    ::CloseHandle(m_hWake);
    ::CloseHandle(m_hStreamWanted);
}

bool CStreamPlayer::AreThreadsRunning() {
    CScopedLock lock(m_csThreads);
    return m_hPlayThread || m_hDownloadThread;
}

bool CStreamPlayer::WaitForThreads(DWORD milliseconds) {
    // Stop is set, so no download thread starts another from here on: the handle read now
    // is the last one, and it waits for its predecessors before it ends.
    HANDLE download, play;
    {
        CScopedLock lock(m_csThreads);
        download = m_hDownloadThread;
        play = m_hPlayThread;
    }
    bool ended = true;
    if (download) {
        if (::WaitForSingleObject(download, milliseconds) == WAIT_OBJECT_0) {
            CScopedLock lock(m_csThreads);
            ::CloseHandle(m_hDownloadThread);
            m_hDownloadThread = nullptr;
        } else {
            ended = false;
        }
    }
    if (play) {
        if (::WaitForSingleObject(play, milliseconds) == WAIT_OBJECT_0) {
            CScopedLock lock(m_csThreads);
            ::CloseHandle(m_hPlayThread);
            m_hPlayThread = nullptr;
        } else {
            ended = false;
        }
    }
    return ended;
}

int CStreamPlayer::Start(const char* url, HWND hwnd) {
    // Threads left over from a Stop that gave up waiting still own the buffers.
    if (AreThreadsRunning()) {
        m_bStop = 1;
        ::SetEvent(m_hStopEvent);
        WaitForThreads(INFINITE);
    }
    if (m_bBuffersAllocated) {
        m_pool.FreeBuffers();
        m_bBuffersAllocated = false;
    }
    m_strUrl = url ? url : "";
    m_bStarted = true;
    m_nPictureWidth = 352;
    m_nPictureHeight = 288;
    m_lastPicture = DecodedPicture();
    m_httpSocket.Init();
    m_pool.AllocateBuffers();
    m_bBuffersAllocated = true;
    AddRenderWindow(hwnd);
    {
        // The tile's own picture comes first (it keeps its label strip free), also when a
        // wall cell took a copy before this player was started.
        CScopedLock lock(m_csRenderers);
        if (m_renderers.size() > 1) m_renderers.splice(m_renderers.begin(), m_renderers, std::prev(m_renderers.end()));
    }
    BindDecoder(&m_decoder);
    m_bSeen = 1;
    m_bParked = 0;
    ::SetEvent(m_hStreamWanted);
    m_lastUnseenFrame = 0;
    m_bStop = 0;
    ::ResetEvent(m_hStopEvent);
    ::ResetEvent(m_hPlayEnded);
    ::ResetEvent(m_hDownloadEnded);
    {
        CScopedLock lock(m_csThreads);
        ThreadStart* start = new ThreadStart{ this, nullptr };
        m_hPlayThread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, PlayThread, start, 0, nullptr));
        if (!m_hPlayThread) delete start;
    }
    ::Sleep(10);
    {
        CScopedLock lock(m_csThreads);
        ThreadStart* start = new ThreadStart{ this, nullptr };
        m_hDownloadThread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, DownloadThread, start, 0, nullptr));
        if (m_hDownloadThread) ++m_nDownloadThreadsStarted;
        else delete start;
    }
    return 0;
}

int CStreamPlayer::Stop() {
    // Judged by Start having run, not by the address: an empty one still starts threads.
    if (!m_bStarted) return -1;
    ReleaseRenderers();
    m_bStop = 1;
    ::SetEvent(m_hStopEvent);
    ::Sleep(50);
    ReleaseRenderers();
    if (!WaitForThreads(kStopWaitMs)) {
        CLogFile::GetInstance()->Write("Stop: a preview thread is still running, its buffers are kept. pThis = %p",
                                       static_cast<void*>(this));
        return 0;
    }
    if (m_bBuffersAllocated) {
        m_pool.FreeBuffers();
        m_bBuffersAllocated = false;
    }
    m_httpSocket.CloseSocket();
    return 0;
}

int CStreamPlayer::BeginStop() {
    if (!m_bStarted) return -1;
    ReleaseRenderers();
    m_bStop = 1;
    ::SetEvent(m_hStopEvent);
    return 0;
}

int CStreamPlayer::FinishStop(DWORD waitMs) {
    if (!m_bStarted) return -1;
    if (!m_bStop) BeginStop();
    ReleaseRenderers();
    if (!WaitForThreads(waitMs)) {
        CLogFile::GetInstance()->Write("Stop: a preview thread is still running, its buffers are kept. pThis = %p",
                                       static_cast<void*>(this));
        return 0;
    }
    if (m_bBuffersAllocated) {
        m_pool.FreeBuffers();
        m_bBuffersAllocated = false;
    }
    m_httpSocket.CloseSocket();
    return 0;
}

void CStreamPlayer::StopAll(CStreamPlayer* const* players, size_t count) {
    bool any = false;
    for (size_t i = 0; i < count; ++i)
        if (players[i] && players[i]->BeginStop() == 0) any = true;
    if (!any) return;
    ::Sleep(50);
    // One deadline for all: a player reached late gets what is left of the bound, and its
    // threads have been ending since BeginStop all the same.
    const ULONGLONG deadline = ::GetTickCount64() + kStopWaitMs;
    for (size_t i = 0; i < count; ++i) {
        if (!players[i]) continue;
        ULONGLONG now = ::GetTickCount64();
        players[i]->FinishStop(now < deadline ? static_cast<DWORD>(deadline - now) : 0);
    }
}

std::vector<HWND> CStreamPlayer::GetRenderWindows() {
    std::vector<HWND> windows;
    for (CRender* render : m_renderers) windows.push_back(render->GetWindow());
    return windows;
}

int CStreamPlayer::AddRenderWindow(HWND hwnd) {
    {
        CScopedLock lock(m_csRenderers);
        CRender* render = new (std::nothrow) CRender();
        if (!render) return 0;
        // The window only: the drawing objects are made by the first picture, for its place
        // and size. Made here for the window's client size they would be made again at once,
        // hold up the caller (tens of milliseconds a window under Wine), and a tile that
        // nobody sees would hold them (several megabytes each) for nothing.
        render->SetWindow(hwnd);
        m_renderers.push_back(render);
    }
    ::SetEvent(m_hWake);
    return 0;
}

int CStreamPlayer::RemoveRenderWindow(HWND hwnd) {
    CScopedLock lock(m_csRenderers);
    for (auto it = m_renderers.begin(); it != m_renderers.end(); ++it) {
        if ((*it)->GetWindow() == hwnd) {
            delete *it;
            m_renderers.erase(it);
            break;
        }
    }
    return 0;
}

int CStreamPlayer::ReleaseRenderers() {
    CScopedLock lock(m_csRenderers);
    for (CRender* render : m_renderers) delete render;
    m_renderers.clear();
    return 0;
}

int CStreamPlayer::GetRendererCount() {
    CScopedLock lock(m_csRenderers);
    return static_cast<int>(m_renderers.size());
}

int CStreamPlayer::GetDrawingRendererCount() {
    CScopedLock lock(m_csRenderers);
    int n = 0;
    for (CRender* render : m_renderers) n += render->IsReady() ? 1 : 0;
    return n;
}

bool CStreamPlayer::UpdateSeen() {
    bool seen = false, outside = false, hidden = false;
    {
        CScopedLock lock(m_csRenderers);
        for (CRender* render : m_renderers) {
            HWND hwnd = render->GetWindow();
            if (!hwnd) {
                seen = true;   // no window to judge by: played for its own sake
                break;
            }
            if (!::IsWindow(hwnd)) continue;   // goes with its next detach
            const WindowView view = ViewOf(hwnd);
            if (view == kViewShown) {
                seen = true;
                break;
            }
            (view == kViewOutside ? outside : hidden) = true;
        }
    }
    m_bSeen = seen ? 1 : 0;
    const int parked = !seen && outside && !hidden ? 1 : 0;
    if (m_bParked.exchange(parked) != parked) {
        if (parked) ::ResetEvent(m_hStreamWanted);
        else ::SetEvent(m_hStreamWanted);
    }
    return seen;
}

void CStreamPlayer::SetRenderScene(const CPXSceneInfo* scene, HWND hwnd) {
    // The play thread reads the scene while it draws the grid.
    CScopedLock lock(m_csRenderers);
    for (CRender* render : m_renderers) {
        if (render->GetWindow() == hwnd) {
            render->SetScene(scene);
            return;
        }
    }
}

int CStreamPlayer::RenderToWindows(const unsigned char* y, int yStride, const unsigned char* u,
                                   const unsigned char* v, int uvStride) {
    if (!y) return -1;
    CScopedLock lock(m_csRenderers);
    if (g_drawHook) g_drawHook(this);
    bool first = true;
    for (CRender* render : m_renderers) {
        bool own = first;
        first = false;
        HWND hwnd = render->GetWindow();
        if (!::IsWindow(hwnd)) continue;
        if (ViewOf(hwnd) != kViewShown) {
            // Nothing of it shows: its drawing objects go until it can be seen again.
            if (render->IsReady()) render->Release();
            continue;
        }
        RECT target;
        ::GetWindowRect(hwnd, &target);
        if (own) {
            // The tile keeps its label strip below the picture free.
            target.left += 5;
            target.top += 5;
            target.right -= 5;
            target.bottom -= 5 + m_nLabelStrip.load();
        }
        render->RenderYV12(target, y, yStride, u, v, uvStride, m_nPictureWidth, m_nPictureHeight);
    }
    return 0;
}

bool CStreamPlayer::Pause(DWORD milliseconds) {
    return ::WaitForSingleObject(m_hStopEvent, milliseconds) == WAIT_OBJECT_0;
}

bool CStreamPlayer::PauseSince(unsigned long long since, DWORD ms) {
    const unsigned long long passed = Now() - since;
    return passed < ms && Pause(static_cast<DWORD>(ms - passed));
}

void CStreamPlayer::QueueFrame(const unsigned char* part, int length) {
    if (!m_bSeen) {
        const unsigned long long now = Now();
        if (m_lastUnseenFrame && now - m_lastUnseenFrame < static_cast<unsigned long long>(kUnseenFrameMs)) return;
        m_lastUnseenFrame = now;
    } else {
        m_lastUnseenFrame = 0;
    }
    if (m_pool.PutFrame(part, length) != 0) ++m_nFramesDropped;
}

unsigned __stdcall CStreamPlayer::DownloadThread(void* param) {
    ThreadStart* start = static_cast<ThreadStart*>(param);
    CStreamPlayer* player = start->player;
    HANDLE predecessor = start->predecessor;
    delete start;
    if (predecessor) {
        // The thread that started this one has nothing left to do but return; once it has,
        // waiting for this thread alone covers both.
        ::WaitForSingleObject(predecessor, INFINITE);
        ::CloseHandle(predecessor);
    }
    player->RunDownload();
    return 0;
}

void CStreamPlayer::ApplySocketTimeouts() {
    // Every connection gets a fresh socket, and a socket without time-outs would let a
    // transmitter that accepts and then goes quiet hold this thread, and Stop, forever.
    m_httpSocket.SetTimeout(kSocketTimeoutMs, 0);
    m_httpSocket.SetTimeout(kSocketTimeoutMs, 1);
}

bool CStreamPlayer::SendOwnRequest() {
    long length = static_cast<long>(strnlen(m_httpSocket.GetRequestText(), CHttpSocket::kRequestSize));
    // An empty request is one that could not be built: nothing is sent. The header read
    // sees the stop flag, so a transmitter that trickles its header cannot hold Stop.
    if (length <= 0 ||
        m_httpSocket.SendRequest(m_httpSocket.GetRequestText(), length, &m_bStop, CHttpSocket::kHeaderTimeLimitMs) == 0) {
        if (length <= 0) CLogFile::GetInstance()->Write("Http SendRequest fail!\n");
        return false;
    }
    return true;
}

bool CStreamPlayer::ReceiveInto(unsigned char* buffer, int count, unsigned long long& lastData) {
    int got = 0;
    while (got < count) {
        if (m_bStop) return false;
        int want = count - got < kReceivePiece ? count - got : kReceivePiece;
        long n = m_httpSocket.Receive(reinterpret_cast<char*>(buffer + got), want);
        if (n <= 0) return false;
        got += static_cast<int>(n);
        lastData = Now();
    }
    return true;
}

bool CStreamPlayer::SkipPartBytes(long long count, unsigned long long& lastData) {
    char scratch[kReceivePiece];
    while (count > 0) {
        if (m_bStop) return false;
        long want = count < kReceivePiece ? static_cast<long>(count) : kReceivePiece;
        long n = m_httpSocket.Receive(scratch, want);
        if (n <= 0) return false;
        count -= n;
        lastData = Now();
    }
    return true;
}

// Cuts the bytes buffered so far into parts. Bytes behind a part stay for the next search;
// false when the connection failed while a part was being read.
bool CStreamPlayer::ProcessReceived(unsigned char* buffer, int& fill, unsigned long long& lastData) {
    while (fill > 0 && !m_bStop) {
        long long length = 0;
        int header = 0;
        int found = ParseContentLength(reinterpret_cast<const char*>(buffer), fill, &length, &header);
        if (found == kPartNone) {
            fill = 0;
            return true;
        }
        if (found == kPartIncomplete) {
            if (fill > kMaxPendingHeader) fill = 0;
            return true;
        }
        const long long available = fill - header;
        const bool lengthOk = length > 0 && length <= kMaxFrameLength && header + length <= kReceiveBufferSize;
        if (!lengthOk) {
            // Judged by its header alone; its bytes are still read past so that the next
            // part is found where it begins.
            ++m_nPartsRejected;
            if (length <= 0) {
                memmove(buffer, buffer + header, fill - header);
                fill -= header;
                continue;
            }
            if (length <= available) {
                int used = header + static_cast<int>(length);
                memmove(buffer, buffer + used, fill - used);
                fill -= used;
                continue;
            }
            fill = 0;
            if (!SkipPartBytes(length - available, lastData)) return false;
            continue;
        }
        const int total = header + static_cast<int>(length);
        if (fill < total) {
            if (!ReceiveInto(buffer + fill, total - fill, lastData)) {
                fill = 0;   // unfinished: dropped
                return false;
            }
            fill = total;
        }
        const unsigned char* part = buffer + header;
        if (part[0] == 0xFF && part[1] == 0xD8 && part[length - 2] == 0xFF && part[length - 1] == 0xD9) {
            m_bFrameReceived = 1;
            ++m_nFramesAccepted;
            QueueFrame(part, static_cast<int>(length));
        } else {
            ++m_nPartsRejected;
        }
        memmove(buffer, buffer + total, fill - total);
        fill -= total;
    }
    return true;
}

void CStreamPlayer::RunDownload() {
    CLogFile* log = CLogFile::GetInstance();
    if (m_bParked && m_bFrameReceived) {
        // The stream of a tile nobody can see waits until its page is shown. The tile keeps
        // its first frame meanwhile: it may be dragged as soon as it shows, and the stream
        // comes back within one connection.
        HANDLE wake[] = { m_hStopEvent, m_hStreamWanted };
        if (::WaitForMultipleObjects(2, wake, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) {
            m_bFrameReceived = 0;
            ReplaceDownloadThread();
            return;
        }
    }
    log->Write("Start DownloadThread!");
    std::string server, path;
    // An address without a server must not reach the name resolver, which would take an
    // empty name for this machine.
    const bool haveServer = ParseHttpUrl(m_strUrl.c_str(), &server, &path);
    long requestLength = 0;
    m_httpSocket.FormatRequestHeader(&server[0], &path[0], requestLength);

    bool socketFailed = false;
    unsigned char* buffer = nullptr;
    // When the current connection was made, and whether any byte has come on it since.
    unsigned long long connectedAt = Now();
    bool fed = false;
    bool parking = false;   // the stream is given up because nobody can see the picture
    if (m_httpSocket.IsConnected() || !m_httpSocket.Socket()) {
        log->Write("Download thread will goto END because socket init fail.");
        socketFailed = true;
    } else {
        bool stopped = false;
        for (int i = 0; i < 5; ++i) {
            if (m_bStop) { stopped = true; break; }
            if (haveServer && m_httpSocket.Connect(&server[0], 80)) {
                connectedAt = Now();
                break;
            }
            if (Pause(500)) { stopped = true; break; }
        }
        if (!stopped) {
            if (m_httpSocket.IsConnected()) ApplySocketTimeouts();
            for (int i = 0; i < 5; ++i) {
                if (m_bStop) { stopped = true; break; }
                if (m_httpSocket.IsConnected() && SendOwnRequest()) break;
                if (Pause(100)) { stopped = true; break; }
            }
        }
        if (!stopped) {
            // Only the bytes received are ever read, so the buffer needs no clearing (which
            // would also make every thread of every player hold all of it at once).
            buffer = new (std::nothrow) unsigned char[kReceiveBufferSize];
            unsigned long long lastData = Now();
            int fill = 0;
            if (buffer) log->Write("Download thread loop will start ...");
            while (buffer && !m_bStop) {
                if (m_bParked && m_bFrameReceived) {
                    // Its tile lies on a page of its list that is not shown: the stream
                    // is given up until it is (see RunDownload's start).
                    parking = true;
                    break;
                }
                long n = 0;
                if (m_httpSocket.IsConnected()) {
                    int space = kReceiveBufferSize - fill;
                    n = m_httpSocket.Receive(reinterpret_cast<char*>(buffer + fill),
                                             space < kReceivePiece ? space : kReceivePiece);
                }
                if (n > 0) {
                    lastData = Now();
                    fed = true;
                    fill += static_cast<int>(n);
                    ProcessReceived(buffer, fill, lastData);
                } else {
                    log->Write("Download thread: the http socket get error...pThis = %p", static_cast<void*>(this));
                    // A connection that brought nothing is tried again no sooner than a
                    // silent transmitter's would be, after one socket time-out: one that
                    // accepts and closes at once would otherwise be asked again at once,
                    // hundreds of times a second.
                    if (!fed && PauseSince(connectedAt, kSocketTimeoutMs)) break;
                    if (Now() - lastData > static_cast<unsigned long long>(kStallMs)) break;
                    fill = 0;   // a new connection starts a new stream
                    if (haveServer && m_httpSocket.Connect(&server[0], 80)) {
                        connectedAt = Now();
                        fed = false;
                        ApplySocketTimeouts();
                        if (m_httpSocket.IsConnected()) SendOwnRequest();
                        log->Write("Download thread: the http socket reconnect success.pThis = %p",
                                   static_cast<void*>(this));
                    } else {
                        log->Write("Download thread: the http socket reconnect fail.pThis = %p",
                                   static_cast<void*>(this));
                        if (Pause(200)) break;
                    }
                }
                if (Pause(1)) break;
            }
        }
    }
    delete[] buffer;
    if (parking) log->Write("Download thread: nobody sees the picture, the stream waits. pThis = %p", static_cast<void*>(this));
    else m_bFrameReceived = 0;
    m_httpSocket.CloseSocket();
    // The next thread connects at once: a connection that brought nothing waits its time
    // here first, as it would have before a reconnect.
    if (!parking && !socketFailed && !fed && !m_bStop) PauseSince(connectedAt, kSocketTimeoutMs);

    // A thread that could not even make its socket would otherwise be replaced in a tight
    // loop; it waits a second first (Stop ends the wait).
    if (socketFailed && !m_bStop) Pause(1000);
    ReplaceDownloadThread();
}

void CStreamPlayer::ReplaceDownloadThread() {
    CLogFile* log = CLogFile::GetInstance();
    {
        CScopedLock lock(m_csThreads);
        if (!m_bStop) {
            ThreadStart* start = new (std::nothrow) ThreadStart{ this, m_hDownloadThread };
            HANDLE next = start ? reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, DownloadThread, start, 0, nullptr))
                                : nullptr;
            if (next) {
                m_hDownloadThread = next;   // the new thread now owns this thread's handle
                ++m_nDownloadThreadsStarted;
                log->Write("A Download thread has restart!");
                return;
            }
            delete start;
            log->Write("A Download thread cannot restart!");
            return;
        }
    }
    ::SetEvent(m_hDownloadEnded);
    log->Write("A Download thread exit!");
}

unsigned __stdcall CStreamPlayer::PlayThread(void* param) {
    ThreadStart* start = static_cast<ThreadStart*>(param);
    CStreamPlayer* player = start->player;
    delete start;
    player->RunPlay();
    return 0;
}

void CStreamPlayer::RunPlay() {
    CLogFile* log = CLogFile::GetInstance();
    log->Write("A Play thread start ...");
    if (!ResetAVDecoder(&m_decoder)) {
        log->Write("PlayThread: ResetAVDecoder fail, the Play thread will exit!");
        ReleaseDecoder(&m_decoder);
        ::SetEvent(m_hPlayEnded);
        return;
    }
    FrameBuffer* work = CreateFrameBuffer();
    while (!m_bStop) {
        try {
            if (g_playPassHook) g_playPassHook(this);
            const bool seen = UpdateSeen();
            if (work && m_pool.GetFrame(work) == 0) {
                DecodedPicture picture;
                if (!DecodeFrame(&m_decoder, work->m_pData, work->m_nLength, &picture)) continue;
                ++m_nFramesDecoded;
                if (picture.width != m_nPictureWidth || picture.height != m_nPictureHeight) {
                    m_nPictureWidth = picture.width;
                    m_nPictureHeight = picture.height;
                }
                m_lastPicture = picture;
                RenderToWindows(picture.y, picture.yStride, picture.u, picture.v, picture.uvStride);
            } else if (m_lastPicture.y) {
                // Nothing new: draw the last picture again, so that a moved or uncovered
                // window shows it at once.
                RenderToWindows(m_lastPicture.y, m_lastPicture.yStride, m_lastPicture.u, m_lastPicture.v,
                                m_lastPicture.uvStride);
            }
            // Attaching a window ends the pause, so a copy on a wall shows without waiting
            // for the slower passes of a player nobody sees.
            HANDLE wake[] = { m_hStopEvent, m_hWake };
            ::WaitForMultipleObjects(2, wake, FALSE, seen ? 10 : kUnseenPassMs);
        } catch (...) {
            // Nothing of the preview can be trusted after this; a clean exit code would hide
            // the failure from whoever watches the process.
            log->Write("A Play thread get a exception , the app will exit!");
            ::ExitProcess(kFatalExitCode);
        }
    }
    DeleteFrameBuffer(work);
    m_lastPicture = DecodedPicture();
    ReleaseDecoder(&m_decoder);
    log->Write("A Play thread has exit!");
    ::SetEvent(m_hPlayEnded);
}
