#pragma once
// CLocalConfig: the operator's settings in "Pexora.xml" of the data folder. It owns the
// parsed document and the values of the root and of the block ("AdvCfg") of the current
// node address; every setter changes memory, then the document, then saves the whole file.
// User-interface thread only (start-up, shutdown, the settings pages, the main window).
#include "tinyxml.h"
#include <map>
#include <string>

class CLocalConfig {
public:
    static CLocalConfig* GetInstance();
    // The process uses the one object of GetInstance; tests make their own.
    CLocalConfig();

    // Loads, creates or resets the file in dataDir (a folder ending with a backslash) and
    // reads it; a password found in the clear is saved back protected at once. A file that
    // exists but cannot be parsed shows "Load config file fail!" and ends the process with
    // kExitConfigFail; false only when a test hook stopped that.
    bool Load(const std::wstring& dataDir);

    std::wstring GetIp() const { return m_strIp; }
    // Stores the node address and reads the values of its block, adding the block first
    // when the address has none. Returns 1.
    int SetIp(const std::wstring& ip);
    int SetAutoSwitch(int value);
    int GetLanguage() const { return m_nLanguage; }
    void SetLanguage(int language);
    // 0 when the password could not be saved: it cannot be protected, the root has no "Psw"
    // element, or the file cannot be written (memory keeps the new password all the same).
    int SetPsw(const std::wstring& password);
    std::wstring GetPsw() const { return m_strPsw; }
    int SetTx(const std::wstring& list);
    std::wstring GetTx() const { return m_strTx; }
    int SetGroup(const std::wstring& list);
    std::wstring GetGroup() const { return m_strGroup; }
    void SetPreset(const std::wstring& name, const std::wstring& value);
    std::wstring GetPreset(const std::wstring& name) const;
    void SetEnviroSet(const std::wstring& group, const std::wstring& url);
    std::wstring GetEnviroSet(const std::wstring& group) const;
    // Replaces the text of the first child element `name` in every block of the current
    // address (utf8Text is UTF-8), then saves. Returns 1.
    int SetAdvCfgText(const char* name, const std::string& utf8Text);

    int m_nAutoSwitch = 1;   // smart source of the current block
    int m_nEnviro = 1;       // environment switch of the current block

    static const int kExitConfigFail = 1;
    // Tests replace the end of the process after the fatal message; the hook gets the exit
    // code and Load returns false when it returns.
    using FatalExitHook = void (*)(int exitCode);
    static void SetFatalExitHook(FatalExitHook hook);

private:
    void WriteDefaultDocument();
    void ReadAll();
    bool ReadAdvCfg(const std::wstring& ip);
    void ReadPreset(const TiXmlElement* preset);
    void ReadEnviroSet(const TiXmlElement* enviroSet);
    void AddAdvCfg();
    int SetRootText(const char* name, const std::string& utf8Text);
    int SavePresetItem(const std::string& name, const std::string& value);
    int SaveEnviroSetItem(const std::string& group, const std::string& url);
    int SaveListItem(const char* listName, const char* keyAttr, const char* valueAttr, const std::string& key,
                     const std::string& value);
    // Replaces a "Psw" kept in the clear with its protected form and saves.
    void ProtectPlainPsw();
    void ResetBlockValues();
    bool Save();
    void Fail();

    TiXmlDocument m_doc;
    std::wstring m_strIp;
    int m_nLanguage = 1;
    std::wstring m_strPsw;
    std::wstring m_strTx;
    std::wstring m_strGroup;
    std::map<std::wstring, std::wstring> m_mapPreset;
    std::map<std::wstring, std::wstring> m_mapEnviroSet;
    std::wstring m_strPath;   // the configuration file, wide so any data folder works
};

// The environment page address of a group, through the one configuration object.
void SetEnviroUrl(const std::wstring& group, const std::wstring& url);
std::wstring GetEnviroUrl(const std::wstring& group);

// The settings password as it is kept in the file: "dpapi:" followed by the upper-case hex
// digits of the blob that CryptProtectData makes of its UTF-8 bytes for the current user.
// Empty when the platform refuses to protect it.
std::string ProtectSettingsPassword(const std::wstring& password);
enum class PswForm { Plain, Protected, Unreadable };
// Turns the text of "Psw" back into the password. Text without the "dpapi:" prefix is a
// password kept in the clear (Plain). A protected text that this user cannot unprotect
// (another user's, damaged) is Unreadable and leaves *password empty.
PswForm UnprotectSettingsPassword(const std::string& text, std::wstring* password);
// The password of a new configuration, fixed when the client is built.
const wchar_t* DefaultSettingsPassword();
