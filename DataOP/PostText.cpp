/*
 * Moves texts between threads as heap copies whose pointer rides in a window message, and counts
 * the copies still alive. A copy is counted before its post and uncounted in FreePostedText, which
 * a failed post, the receiving handler's guard and the drain share. DrainPostedTexts collects what
 * the window has not handled.
 */
#include "DataOP/PostText.h"

#include <atomic>
#include <cstring>
#include <initializer_list>
#include <new>

#include "DataOP/BXMessages.h"
#include "DataOP/Messages.h"

namespace {
std::atomic<long> g_liveCopies{0};
}

bool PostTextMessage(HWND hwnd, UINT message, const char* text, size_t length) {
    if (!hwnd || !::IsWindow(hwnd)) return false;
    char* copy = new (std::nothrow) char[length + 1];
    if (!copy) return false;
    if (length) memcpy(copy, text, length);
    copy[length] = 0;
    // Counted before the post, because the receiving thread may free the copy before PostMessageW
    // returns; counting afterwards could let the total dip below zero.
    ++g_liveCopies;
    if (!::PostMessageW(hwnd, message, reinterpret_cast<WPARAM>(copy), 0)) {
        FreePostedText(reinterpret_cast<WPARAM>(copy));
        return false;
    }
    return true;
}

bool PostTextMessage(HWND hwnd, UINT message, const char* text) {
    return PostTextMessage(hwnd, message, text ? text : "", text ? strlen(text) : 0);
}

bool PostPlainMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return hwnd && ::IsWindow(hwnd) && ::PostMessageW(hwnd, message, wParam, lParam);
}

void FreePostedText(WPARAM wParam) {
    char* copy = reinterpret_cast<char*>(wParam);
    if (!copy) return;
    --g_liveCopies;
    delete[] copy;
}

int DrainPostedTexts(HWND hwnd) {
    // PeekMessageW reads a null window as any window of the thread, so other windows would lose
    // messages.
    if (!hwnd) return 0;
    int freed = 0;
    MSG msg;
    // One identifier at a time, so that no other message of the window is taken.
    for (UINT id : {WM_MATRIX_INFO, WM_MATRIX_SET_REPLY, WM_NOTIFY_ENDPOINT, WM_PARAM_INFO, WM_PARAM_SET_REPLY}) {
        while (::PeekMessageW(&msg, hwnd, id, id, PM_REMOVE)) {
            FreePostedText(msg.wParam);
            ++freed;
        }
    }
    // These messages carry their payload in lParam, not wParam.
    for (UINT id : {WM_BX_TEXT_RSP, WM_BX_DB_URL_RSP, WM_BX_STATUS_CHANGE_NOTICE, WM_BX_RSP_2803, WM_BX_RSP_2801}) {
        while (::PeekMessageW(&msg, hwnd, id, id, PM_REMOVE)) {
            BXFreePayload(id, msg.lParam);
            ++freed;
        }
    }
    return freed;
}

long GetLivePostedTextCount() { return g_liveCopies; }
