#pragma once
// The source tile's side of the binary client: it answers an accepted login and node
// state 4 with the client's follow-up requests, and fetches an announced database file by
// FTP into the data folder as "WQTD.db".
//
// The source tile (CWndStatic) keeps one DbDownloadState and lets this see every message
// first, at the top of its WindowProc:
//
//     LRESULT result = 0;
//     if (HandleTileBinaryMessage(m_dbDownload, message, wParam, lParam, &result)) return result;
//     return CDialog::WindowProc(message, wParam, lParam);
//
// User-interface thread; each fetch runs on a plain thread of its own that nobody waits
// for, working on its own copy of the address, so a later address never changes a fetch
// that is under way.
#include <windows.h>
#include <string>
#include "app/Helpers.h"

// The tile's part: the address parts of the latest announcement.
struct DbDownloadState {
    FtpUrlParts parts = {};
};

// True when the message was one of the binary client's (result then holds the answer).
bool HandleTileBinaryMessage(DbDownloadState& tile, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// Splits the "ftp://" text into the tile's parts and, when it could, starts a fetch of
// them into the data folder. Frees the text (a posted text of the binary client) in every
// case; returns 1.
int StartDbDownload(DbDownloadState& tile, char* text);

// One fetch: what the thread works on, copied when the fetch starts.
struct DbDownloadJob {
    FtpUrlParts parts;
    std::wstring dataDir;   // with its final backslash
};

// The fetch thread; takes ownership of a new DbDownloadJob. The transfer goes into a file
// of the fetch's own, which takes the name "WQTD.db" only when whole; WM_DB_FILE_READY
// goes to the main window after that. A failed fetch removes only its own file.
DWORD WINAPI FtpDownloadThread(LPVOID job);

// Fetch threads that have not ended yet, for tests and for a shutdown that wants to wait.
long GetRunningDbDownloads();
