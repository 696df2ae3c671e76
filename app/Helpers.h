#pragma once
// Bridges between the three kinds of text the client handles: UTF-8 from the node, the
// ANSI code page of narrow Windows calls and the log, and wide text of the user interface.
// All functions are stateless and may be called from any thread.
#include <string>

std::wstring Utf8ToWString(const char* text);
std::wstring Utf8ToWide(const char* text);
std::string WStringToUtf8(const wchar_t* text);
std::wstring AnsiToWString(const char* text);
std::string WStringToAnsi(const wchar_t* text);

inline std::wstring Utf8ToWString(const std::string& s) { return Utf8ToWString(s.c_str()); }
inline std::string WStringToUtf8(const std::wstring& s) { return WStringToUtf8(s.c_str()); }
inline std::wstring AnsiToWString(const std::string& s) { return AnsiToWString(s.c_str()); }
inline std::string WStringToAnsi(const std::wstring& s) { return WStringToAnsi(s.c_str()); }

// The running executable's folder in the ANSI code page, with its final backslash.
std::string GetModuleDir();
// Wide form of the same folder, for paths that must not pass through the ANSI code page.
std::wstring GetModuleDirW();
// Creates every level of the path up to its last backslash (the drive is never created).
void MakeDirPath(const char* path);
// Wide form of MakeDirPath, used for the data folder so any Documents path works.
void MakeDirPathW(const wchar_t* path);
int FileExists(const wchar_t* path);
std::string GetLocalIpAddress();
bool IsUtf8Text(const char* text);

struct FtpUrlParts {
    char user[260];
    char password[260];
    char path[260];
    char host[260];
    int port;
};
// 1 when the "ftp://" address was understood and every field fitted, else 0.
int ParseFtpUrl(const char* url, FtpUrlParts* parts);
