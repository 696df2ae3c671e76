#pragma once
// Texts that travel with posted messages. The sender copies the text into a new[] array
// only when it posts, and frees the copy itself when the post fails; once posted, the
// receiving window owns the copy and frees it on every path of its handler. Any thread.
#include <windows.h>
#include <cstddef>

// Posts message to the window with a copy of the first length bytes of text (plus a NUL)
// in wParam and lParam 0. False, with nothing left allocated, when there is no window or
// the post failed.
bool PostTextMessage(HWND hwnd, UINT message, const char* text, size_t length);
// Same for a NUL-terminated text (null posts an empty text).
bool PostTextMessage(HWND hwnd, UINT message, const char* text);
// Posts a message without a text when there is a window; false otherwise.
bool PostPlainMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// Frees a copy that arrived in a message's wParam (0 is ignored).
void FreePostedText(WPARAM wParam);

// Removes from the calling thread's queue every message still waiting for the window that
// carries a payload (the text client's texts, the binary client's texts, status blocks and
// notice records) and frees it. The owner calls it once the posting threads have ended
// and before it destroys the window, whose waiting messages would otherwise be dropped
// with their payloads. Returns how many were freed.
int DrainPostedTexts(HWND hwnd);

// Copies made and not yet freed, for tests and diagnostics.
long GetLivePostedTextCount();

// A handler's hold on the text of its message: frees it when the handler leaves, however
// it leaves.
class CPostedText {
public:
    explicit CPostedText(WPARAM wParam) : m_text(reinterpret_cast<char*>(wParam)) {}
    ~CPostedText() { FreePostedText(reinterpret_cast<WPARAM>(m_text)); }
    CPostedText(const CPostedText&) = delete;
    CPostedText& operator=(const CPostedText&) = delete;

    // Never null: a missing text reads as empty.
    const char* c_str() const { return m_text ? m_text : ""; }

private:
    char* m_text;
};
