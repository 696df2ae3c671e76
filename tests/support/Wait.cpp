/*
 * Waits on the calling thread by checking the clock or a condition in a loop, with or without
 * dispatching its messages in between.
 */
#include "tests/support/Wait.h"

namespace testsupport {

void PumpMessages() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

void PumpFor(DWORD ms) {
    const DWORD start = ::GetTickCount();
    do {
        PumpMessages();
        ::Sleep(2);
    } while (::GetTickCount() - start < ms);
}

bool PumpUntil(const std::function<bool()>& pred, DWORD timeoutMs) {
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    const DWORD start = ::GetTickCount();
    while (!pred()) {
        // One last check, as the condition may have come true since the loop asked.
        if (::GetTickCount() - start > timeoutMs) return pred();
        PumpMessages();
        // Wakes as soon as a message arrives, else after 5 ms to ask again.
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}

bool WaitFor(const std::function<bool()>& pred, DWORD timeoutMs) {
    const DWORD start = ::GetTickCount();
    while (!pred()) {
        if (::GetTickCount() - start > timeoutMs) return pred();
        ::Sleep(5);
    }
    return true;
}

}  // namespace testsupport
