/*
 * Runs the client from start to exit. InitInstance sets up fault handling, OLE, GDI+ and the
 * folders, then the log, the settings and the language table, and finally shows the main dialog,
 * which is modal and lasts as long as the client does. The order matters: the log needs the data
 * folder, the settings report failures to the log, and the screen-size question needs the language
 * table. ExitInstance stores the language and releases the sockets and GDI+.
 */
#include <winsock2.h>
#include "app/PexoraApp.h"
#include "app/CrashDump.h"
#include "app/Helpers.h"
#include "app/LanguageTable.h"
#include "app/LocalConfig.h"
#include "app/LogFile.h"
#include "ui/PexoraDlg.h"
#include <commctrl.h>
#include "framework/GdiPlus.h"
#include "framework/Image.h"
#include <shlobj.h>
#include <cstdio>

CPexoraApp theApp;

namespace {
ULONG_PTR g_gdiplusToken = 0;

BOOL ShellDocumentsLookup(wchar_t* path) { return ::SHGetSpecialFolderPathW(nullptr, path, CSIDL_PERSONAL, FALSE); }
// Replaceable through SetStartupHooks, where a null lookup brings the shell's own back.
CPexoraApp::DocumentsLookup g_documentsLookup = ShellDocumentsLookup;
CPexoraApp::FatalExitHook g_fatalExitHook = nullptr;
}  // namespace

const wchar_t CPexoraApp::kNoDocumentsText[] =
    L"The Documents folder cannot be found. Pexora keeps its settings and logs there and cannot start without it.";

void CPexoraApp::SetStartupHooks(DocumentsLookup lookup, FatalExitHook exitHook) {
    g_documentsLookup = lookup ? lookup : ShellDocumentsLookup;
    g_fatalExitHook = exitHook;
}

BEGIN_MESSAGE_MAP(CPexoraApp, CWinAppEx)
    ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CPexoraApp::CPexoraApp() : CWinAppEx(TRUE) {}
CPexoraApp::~CPexoraApp() = default;

std::wstring MakeLogFileName(const std::wstring& dataDir, const SYSTEMTIME& t) {
    wchar_t name[64];
    // Fourteen digits and ".log" make 18 characters. Names sort by time, and two starts within one
    // second share a file.
    swprintf(name, 64, L"%04d%02d%02d%02d%02d%02d.log", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    return dataDir + name;
}

std::wstring MakeDataDir(BOOL shellResult, const wchar_t* documents) {
    if (!shellResult || !documents) return std::wstring();
    std::wstring docs(documents);
    // Accepts only a full path: a drive letter with colon and backslash, or below, two backslashes
    // followed by a server name. A relative or empty path gives an empty result, which
    // InitAppFolders treats as no Documents folder.
    bool drive = docs.size() >= 3 && iswalpha(docs[0]) && docs[1] == L':' && docs[2] == L'\\';
    bool unc = docs.size() >= 3 && docs[0] == L'\\' && docs[1] == L'\\' && docs[2] != L'\\';
    if (!drive && !unc) return std::wstring();
    while (docs.back() == L'\\') docs.pop_back();
    // Trailing backslashes are gone by now, so "C:\" becomes "C:\Pexora\" without a doubled
    // separator. The closing backslash is required, because file names are appended directly.
    return docs + L"\\Pexora\\";
}

// Returns false only when the data folder is unknown and a hook took the place of exit;
// InitInstance then stops before it touches the log or the settings.
bool CPexoraApp::InitAppFolders() {
    m_strAppDir = GetModuleDir();
    m_strAppDirW = GetModuleDirW();
    m_strSkinDir = m_strAppDir + "Skin\\";
    wchar_t documents[MAX_PATH] = {0};
    BOOL found = g_documentsLookup(documents);
    m_strDataDir = MakeDataDir(found, documents);
    if (m_strDataDir.empty()) {
        // No log yet: its file belongs in the data folder. The clean-up utility refuses such
        // a folder in the same way.
        AfxMessageBox(kNoDocumentsText, MB_OK | MB_ICONERROR);
        if (g_fatalExitHook)
            g_fatalExitHook(kExitNoDocuments);
        else
            exit(kExitNoDocuments);
        return false;
    }
    // Wide calls, so a Documents path outside the ANSI code page still gets its folder.
    MakeDirPathW(m_strDataDir.c_str());
    return true;
}

int InitSocket() {
    WSADATA data;
    int err = ::WSAStartup(0x0002, &data);
    if (err != 0) {
        // The literal is split because a hex escape takes as many hex digits as follow it: joined,
        // the "e" of "err" would become part of the last escape.
        CLogFile::GetInstance()->Write("Init socket fail\xA3\xA1" "err = %d \n", err);
        return -1;
    }
    // The low byte is the major version. A successful WSAStartup has to be balanced by WSACleanup
    // even when the version is refused.
    if ((data.wVersion & 0xFF) != 2) {
        ::WSACleanup();
        CLogFile::GetInstance()->Write("Init socket fail\xA3\xA1\n");
        return -1;
    }
    return 0;
}

BOOL CPexoraApp::InitInstance() {
    // The compiler never turns a processor fault into a C++ exception, so faults always
    // reach the unhandled-exception filter; the translator is installed where it can be.
    InstallSeTranslator();
    ::SetUnhandledExceptionFilter(CrashFilter);
    AfxOleInit();
    Gdiplus::GdiplusStartupInput gdiplusInput;
    Gdiplus::GdiplusStartup(&g_gdiplusToken, &gdiplusInput, nullptr);
    INITCOMMONCONTROLSEX icc = { 8, 0xFF };
    ::InitCommonControlsEx(&icc);
    CWinAppEx::InitInstance();
    AfxEnableControlContainer();
    SetRegistryKey(L"Pexora For Windows");

    if (!InitAppFolders()) return FALSE;
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    // Must come before the settings are loaded, since a log line without a path is lost.
    CLogFile::GetInstance()->SetPathW(MakeLogFileName(m_strDataDir, now).c_str());
    // The picture loader sits below the log writer, so it reports refused pictures here.
    SetImageLog([](const char* line) { CLogFile::GetInstance()->Write("%s", line); });

    CLocalConfig* config = CLocalConfig::GetInstance();
    config->Load(m_strDataDir);
    m_strServerIp = config->GetIp();
    // The language follows the Windows user locale, not the stored setting; 2 selects
    // Language_CHS.ini. ExitInstance writes the choice back to the settings.
    m_nLanguage = ::GetUserDefaultLCID() == 0x0804 ? 2 : 1;
    m_bSmartSource = config->m_nAutoSwitch;
    m_strPassword = config->GetPsw();
    LoadLanguageFile(GetLanguageTable(), m_strAppDirW + L"Language\\", m_nLanguage);

    HWND desktop = ::GetDesktopWindow();
    if (::IsWindow(desktop)) {
        RECT r;
        ::GetWindowRect(desktop, &r);
        // Either side being too small is enough: 1920 x 1080 passes, 1920 x 1079 asks. Answering
        // No ends the process before sockets and the dialog exist.
        if (r.right - r.left < 1920 || r.bottom - r.top < 1080) {
            std::wstring text = GetLanguageText(GetLanguageTable(), L"NOTIFY_SCREEN_RESOLUTION_MISMATCH");
            if (AfxMessageBox(text.c_str(), MB_YESNO) == IDNO) exit(0);
        }
    }

    InitSocket();
    m_bCellClickReady = 1;
    CLogFile::GetInstance()->Write("Pexora App start ...");

    {
        // The inner scope destroys the dialog before InitInstance returns, and so before
        // ExitInstance shuts GDI+ down.
        CPexoraDlg dlg;
        m_pMainWnd = &dlg;
        dlg.DoModal();
        // Workers must never reach a window object that is going away.
        m_pMainWnd = nullptr;
        dlg.Shutdown();
    }
    // DoModal has already run the whole user interface, so no message loop is needed after it.
    return FALSE;
}

int CPexoraApp::ExitInstance() {
    CLocalConfig::GetInstance()->SetLanguage(m_nLanguage);
    CLogFile::GetInstance()->Write("Uninit socket");
    ::WSACleanup();
    // Uses the token that GdiplusStartup stored in InitInstance.
    Gdiplus::GdiplusShutdown(g_gdiplusToken);
    CLogFile::GetInstance()->Write("Pexora App exit ...");
    return CWinAppEx::ExitInstance();
}
