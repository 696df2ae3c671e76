#pragma once
// CStreamPlayer: the live picture of one transmitter. Start runs two threads: the download
// thread reads the transmitter's "/stream" response, cuts it into JPEG frames and queues
// them in the frame pool; the play thread decodes them and draws each picture into every
// attached window, one CRender per window, under the renderer lock. All public operations
// belong to the user-interface thread; the owner calls Stop before destroying the player.
#include "preview/AVDecoder.h"
#include "preview/FrameBufferPool.h"
#include "preview/HttpSocket.h"
#include "framework/CriticalSection.h"
#include <atomic>
#include <list>
#include <string>
#include <vector>

class CRender;
class CPXSceneInfo;

// Result of finding a part's header in received bytes.
enum PartSearch {
    kPartNone = 0,         // no part header in these bytes
    kPartFound = 1,        // length and header length are set
    kPartIncomplete = 2,   // a header may be starting at the end: wait for more bytes
};

// Finds the "Content-Length:" line (any letter case) of the next part in the n bytes at
// block, searched as text up to the first zero byte. On kPartFound, length is the value
// (64-bit, saturated, 0 when empty or not a number) and headerLength the offset of the
// part's first byte, just behind the blank line (CR LF CR LF) that ends the part header,
// wherever the length line stands in it.
int ParseContentLength(const char* block, int n, long long* length, int* headerLength);

class CStreamPlayer {
public:
    static constexpr int kReceiveBufferSize = 102400;
    // The most one receive takes. A frame arrives in a few receives, not one per kilobyte:
    // under Wine each receive is a round trip to its server, which hundreds of streams
    // would keep busy.
    static constexpr int kReceivePiece = 16384;
    static constexpr int kMaxFrameLength = 50175;   // length + 1024 must stay below 51200
    static constexpr int kStallMs = 1000;
    static constexpr int kSocketTimeoutMs = 500;
    static constexpr int kStopWaitMs = 15000;
    // While no attached window can be seen (a tile on another page of its list, a hidden
    // panel), a play pass comes this seldom and a frame is kept at most this often: the
    // picture stays fresh enough to show at once, without decoding and drawing for nobody.
    // A player whose windows all lie outside their parents (its tile on a page not shown)
    // also lets its stream wait, once it has had its first frame: its download thread
    // gives the connection up and a successor waits until the tile can be seen.
    static constexpr int kUnseenPassMs = 200;
    static constexpr int kUnseenFrameMs = 1000;
    static constexpr int kFatalExitCode = 3;

    CStreamPlayer();
    ~CStreamPlayer();
    CStreamPlayer(const CStreamPlayer&) = delete;
    CStreamPlayer& operator=(const CStreamPlayer&) = delete;

    // Starts playing url ("http://" address "/stream") into hwnd, the tile's own window.
    // Call on a stopped player only. Returns 0.
    int Start(const char* url, HWND hwnd);
    // Detaches every window, ends both threads and frees the frames. -1 when the player was
    // never started, else 0. Returns once both threads have ended (each given up to 15 s;
    // one still running then keeps the buffers until it ends, and the destructor waits).
    int Stop();

    // Stop in two halves, so that many players end side by side: BeginStop detaches every
    // window and tells both threads to end, without waiting (-1 when never started, else
    // 0); FinishStop detaches again whatever was attached meanwhile, waits up to waitMs for
    // each thread and then frees what Stop frees. BeginStop, a 50 ms pause and FinishStop
    // do what Stop does.
    int BeginStop();
    int FinishStop(DWORD waitMs = kStopWaitMs);
    // Stops every player of the list together: all are told first, then all are waited
    // for within one shared bound of kStopWaitMs per thread, so N stalled streams cost
    // about one stop, not N. Null entries are skipped.
    static void StopAll(CStreamPlayer* const* players, size_t count);

    int AddRenderWindow(HWND hwnd);
    int RemoveRenderWindow(HWND hwnd);
    int ReleaseRenderers();
    int RenderToWindows(const unsigned char* y, int yStride, const unsigned char* u, const unsigned char* v,
                        int uvStride);
    // The wall whose grid the first renderer of hwnd draws; null for none. Takes the
    // renderer lock, so it waits for a picture being drawn.
    void SetRenderScene(const CPXSceneInfo* scene, HWND hwnd);

    static unsigned __stdcall DownloadThread(void* param);
    static unsigned __stdcall PlayThread(void* param);

    // Height in pixels kept free below the picture in the first window (the tile's label
    // strip); 0 until whoever makes the player sets it.
    void SetLabelStrip(int pixels) { m_nLabelStrip = pixels; }
    int GetLabelStrip() const { return m_nLabelStrip.load(); }

    const std::string& GetUrl() const { return m_strUrl; }
    int GetRendererCount();
    // Renderers that hold drawing objects now: those whose windows showed a picture and can
    // still be seen.
    int GetDrawingRendererCount();
    // Bytes the frame pool holds for frames.
    size_t GetPoolBytes() { return m_pool.GetAllocatedBytes(); }
    // Whether any attached window could be seen at the last play pass (a renderer without
    // a window counts as seen).
    bool IsSeen() const { return m_bSeen != 0; }
    // Whether its stream waits because all its windows lie outside their parents.
    bool IsParked() const { return m_bParked != 0; }
    // The windows attached, in attachment order (the first is the tile's own). User-interface
    // thread only; it takes no lock, since only that thread changes the list, so it never
    // waits for a picture being drawn.
    std::vector<HWND> GetRenderWindows();
    // True while either thread of this player may still run.
    bool AreThreadsRunning();

    // Set by the first frame a download thread accepts, cleared when a download thread
    // ends (but for one that lets the stream wait while nobody sees its tile): the source
    // tile may be dragged only while it is set.
    std::atomic<int> m_bFrameReceived{ 0 };

    // Counters since construction, for measurements and tests.
    std::atomic<long> m_nFramesAccepted{ 0 };   // parts that passed the frame tests
    std::atomic<long> m_nFramesDropped{ 0 };    // accepted parts that found the pool full
    std::atomic<long> m_nPartsRejected{ 0 };    // parts of a wrong length or without JPEG marks
    std::atomic<long> m_nFramesDecoded{ 0 };
    std::atomic<long> m_nDownloadThreadsStarted{ 0 };

    // Test seam: called at the start of every pass of the play thread's loop.
    static void SetPlayPassHook(void (*hook)(CStreamPlayer*));
    // Test seam: called by RenderToWindows with the renderer lock held, before it draws.
    static void SetDrawHook(void (*hook)(CStreamPlayer*));

private:
    struct ThreadStart;
    void RunDownload();
    void RunPlay();
    bool SendOwnRequest();
    void ApplySocketTimeouts();
    bool ProcessReceived(unsigned char* buffer, int& fill, unsigned long long& lastData);
    // Hands an accepted frame to the pool, or, while nobody can see the picture, only one
    // frame per kUnseenFrameMs.
    void QueueFrame(const unsigned char* part, int length);
    // Updates m_bSeen from the attached windows; takes the renderer lock.
    bool UpdateSeen();
    // Pauses for what is left of ms since `since` (a tick count); true when stopping.
    bool PauseSince(unsigned long long since, DWORD ms);
    bool ReceiveInto(unsigned char* buffer, int count, unsigned long long& lastData);
    bool SkipPartBytes(long long count, unsigned long long& lastData);
    bool Pause(DWORD milliseconds);
    void ReplaceDownloadThread();
    bool WaitForThreads(DWORD milliseconds);

    std::string m_strUrl;
    int m_nPictureWidth = 352;
    int m_nPictureHeight = 288;
    std::atomic<int> m_bStop{ 0 };
    std::atomic<int> m_nLabelStrip{ 0 };   // read by the play thread
    // Signalled as each thread ends, for whoever watches; Stop itself waits on the thread
    // handles, so a signal left from an earlier run can never end a later Stop early.
    HANDLE m_hPlayEnded = nullptr;       // auto-reset: the play thread ended
    HANDLE m_hDownloadEnded = nullptr;   // auto-reset: a download thread ended because of Stop
    CHttpSocket m_httpSocket;
    CFrameBufferPool m_pool;
    AVDecoder m_decoder;
    std::list<CRender*> m_renderers;
    CCriticalSection m_csRenderers;

    HANDLE m_hStopEvent = nullptr;       // manual-reset twin of m_bStop, so pauses end at once
    HANDLE m_hWake = nullptr;            // auto-reset: a window was attached, look again
    std::atomic<int> m_bSeen{ 1 };
    std::atomic<int> m_bParked{ 0 };
    HANDLE m_hStreamWanted = nullptr;    // manual-reset: set while the stream is not parked
    unsigned long long m_lastUnseenFrame = 0;   // download thread only
    CCriticalSection m_csThreads;        // guards the two handles across a download restart
    HANDLE m_hPlayThread = nullptr;
    HANDLE m_hDownloadThread = nullptr;
    bool m_bBuffersAllocated = false;
    bool m_bStarted = false;
    DecodedPicture m_lastPicture;        // play thread only
};
