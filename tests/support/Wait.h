#pragma once
// Waiting in tests: for this thread's windows (pumping their messages meanwhile) or for
// other threads' work (polling only). Each wait is bounded; the caller names the limit.
#include <windows.h>
#include <functional>

namespace testsupport {

// Dispatches every message now queued for this thread.
void PumpMessages();
// Pumps this thread's messages for ms milliseconds.
void PumpFor(DWORD ms);
// Pumps this thread's messages until pred() holds or timeoutMs passed; pred's last answer.
bool PumpUntil(const std::function<bool()>& pred, DWORD timeoutMs = 5000);
// Polls pred() without pumping until it holds or timeoutMs passed; pred's last answer.
// For work of other threads, or where the queue must stay as it is.
bool WaitFor(const std::function<bool()>& pred, DWORD timeoutMs);

}  // namespace testsupport
