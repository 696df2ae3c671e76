#pragma once
// Shared pieces of the operator-interface tests: GDI+, Winsock and the skin folder for the
// whole test program, a language table with a text for every key the windows read, a
// driver that runs a modal dialog's real loop while a test script acts on it, and loopback
// doubles of the control node (port 23) and its logo server (port 80).
#include <winsock2.h>
#include <windows.h>
#include "tests/support/RecordingNode.h"
#include "tests/support/Wait.h"
#include <functional>
#include <string>

class CDialog;

namespace uitest {

// The texts the tests fill in for the language keys (distinct, so each can be told apart).
extern const wchar_t kConnecting[];
extern const wchar_t kConnected[];
extern const wchar_t kFailed[];
// Fills the process-wide language table with a text for every key the windows read.
void FillLanguage();

// The folder of the running test program, with its final backslash (ANSI).
std::string ModuleDir();

// Runs dlg.DoModal() with the dialog's real loop while step() is called every 20 ms on the
// user-interface thread (from a thread timer, so it also runs inside nested modal loops).
// step returns true when the script is done; the dialog then ends with kScriptDone.
// After timeoutMs the dialog ends with kScriptTimedOut. Returns DoModal's result.
const INT_PTR kScriptDone = 4242;
const INT_PTR kScriptTimedOut = 4343;
INT_PTR RunModalScript(CDialog& dlg, std::function<bool()> step, DWORD timeoutMs = 20000);

// The shared wait, under the name these suites' doubles use.
using testsupport::PumpUntil;

// A listening TCP socket on addr:port that accepts connections and records what each
// sends. Connections can be dropped and listening stopped to play a node going away.
using LoopbackServer = testsupport::CRecordingNode;

// A PNG file of w x h pixels of one colour (alpha a), written with GDI+.
bool WriteSolidPng(const std::wstring& path, int w, int h, BYTE r, BYTE g, BYTE b, BYTE a = 255);
std::string ReadBinaryFile(const std::wstring& path);
// A path in this test program's own temporary folder (made on first use, removed with
// everything in it when the program's tests end); the data folder is TempPath(L"data\\").
std::wstring TempPath(const wchar_t* name);

}  // namespace uitest
