#include <windows.h>
#include <wincrypt.h>
#include "app/LocalConfig.h"
#include "app/Helpers.h"
#include "app/LogFile.h"
#include "framework/Wnd.h"
#include <io.h>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <new>
#include <vector>

#ifndef HALVANE_DEFAULT_PASSWORD
#error "HALVANE_DEFAULT_PASSWORD comes from the build (CMake cache variable of the same name)"
#endif
// Two steps are needed: an operand of ## is not macro-expanded, so pasting directly would give
// LHALVANE_DEFAULT_PASSWORD. The outer macro expands its argument first, and the inner one then
// puts the L before the string literal.
#define HALVANE_WIDEN2(x) L##x
#define HALVANE_WIDEN(x) HALVANE_WIDEN2(x)

namespace {

const wchar_t kDefaultIp[] = L"169.254.1.1";
// Marks a protected password. UnprotectSettingsPassword takes text without it as clear text, so
// changing the prefix would turn the protected values of existing files into literal passwords.
const char kProtectedPrefix[] = "dpapi:";
// While this is null, Fail ends the process with exit.
CLocalConfig::FatalExitHook g_fatalExitHook = nullptr;

// Decimal text of a number element; fallback when the element is missing, empty or holds
// no number, so a hand-edited file never stops the client.
int ReadNumber(const TiXmlElement* parent, const char* name, int fallback) {
    const TiXmlElement* e = parent->FirstChildElement(name);
    const char* text = e ? e->GetText() : nullptr;
    if (!text) return fallback;
    char* end = nullptr;
    long v = strtol(text, &end, 10);
    // strtol stops at the first character that is not a digit: "12abc" gives 12, while "abc"
    // leaves end at text and gives the fallback.
    return end == text ? fallback : static_cast<int>(v);
}

std::wstring ReadText(const TiXmlElement* parent, const char* name) {
    const TiXmlElement* e = parent->FirstChildElement(name);
    return e ? Utf8ToWString(e->GetText()) : std::wstring();
}

std::wstring AttributeText(const TiXmlElement* e, const char* name) {
    return Utf8ToWString(e->Attribute(name));
}

// Sets the text of an element: its first child takes the text, or a text child is added.
void SetElementText(TiXmlElement* e, const std::string& text) {
    // Elements that NewAdvCfg creates empty, such as "TX", have no child until their first value
    // is set.
    if (TiXmlNode* first = e->FirstChild())
        first->SetValue(text);
    else
        e->LinkEndChild(new TiXmlText(text));
}

// The caller links the returned element into a tree, whose parent node then owns and deletes it.
TiXmlElement* TextElement(const char* name, const std::string& text) {
    TiXmlElement* e = new TiXmlElement(name);
    e->LinkEndChild(new TiXmlText(text));
    return e;
}

// A block of advanced settings with the children every block holds.
TiXmlElement* NewAdvCfg(const std::wstring& ip, const char* enviro) {
    TiXmlElement* block = new TiXmlElement("AdvCfg");
    block->SetAttribute("DevIp", WStringToUtf8(ip));
    block->LinkEndChild(TextElement("AutoSwitch", "1"));
    block->LinkEndChild(TextElement("Enviro", enviro));
    // These start empty but must exist: SetAdvCfgText and SaveListItem change only elements they
    // find and never create a missing one.
    for (const char* name : { "TX", "Group", "Preset", "EnviroSet" }) block->LinkEndChild(new TiXmlElement(name));
    return block;
}

// The comparison is exact, byte by byte, and a block without "DevIp" matches no address.
bool IsBlockOf(const TiXmlElement* block, const std::string& ip) {
    const char* devIp = block->Attribute("DevIp");
    return devIp && ip == devIp;
}

// A reader that has the file open (a virus scanner, a backup or indexing service, another
// program showing it) keeps it from being replaced while it reads: the new file is put in
// its place again for about a second before the save gives up.
bool ReplaceWhenFree(const std::wstring& from, const std::wstring& to) {
    for (int attempt = 1;; ++attempt) {
        if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
        const DWORD why = ::GetLastError();
        if ((why != ERROR_ACCESS_DENIED && why != ERROR_SHARING_VIOLATION) || attempt == 20) return false;
        ::Sleep(50);
    }
}

}  // namespace

const wchar_t* DefaultSettingsPassword() { return HALVANE_WIDEN(HALVANE_DEFAULT_PASSWORD); }

// Encrypts the UTF-8 bytes and writes the result as hex behind the prefix, so a blob of n bytes
// gives 6 + 2n characters. The clear UTF-8 copy is overwritten as soon as the call returns,
// whether it succeeded or not. Callers test for an empty result before they store anything.
std::string ProtectSettingsPassword(const std::wstring& password) {
    std::string utf8 = WStringToUtf8(password);
    // The blob only points into utf8, so the string must stay unchanged until the call has
    // returned.
    DATA_BLOB in = { static_cast<DWORD>(utf8.size()), reinterpret_cast<BYTE*>(&utf8[0]) };
    DATA_BLOB out = { 0, nullptr };
    // With this flag the call fails where it would otherwise show a prompt.
    BOOL ok = ::CryptProtectData(&in, L"Pexora", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out);
    ::SecureZeroMemory(&utf8[0], utf8.size());
    if (!ok) return std::string();
    static const char digits[] = "0123456789ABCDEF";
    std::string text(kProtectedPrefix);
    for (DWORD i = 0; i < out.cbData; ++i) {
        // High half first: the byte 0x3F becomes "3F", the order in which
        // UnprotectSettingsPassword reads the digits back.
        text += digits[out.pbData[i] >> 4];
        text += digits[out.pbData[i] & 15];
    }
    ::LocalFree(out.pbData);
    return text;
}

PswForm UnprotectSettingsPassword(const std::string& text, std::wstring* password) {
    password->clear();
    // sizeof counts the terminating null as well, so this is 7 - 1 = 6.
    const size_t prefixLength = sizeof(kProtectedPrefix) - 1;
    // compare stops at the end of a shorter text, so even an empty text is handled here; it comes
    // back as Plain with an empty password.
    if (text.compare(0, prefixLength, kProtectedPrefix) != 0) {
        *password = Utf8ToWString(text);
        return PswForm::Plain;
    }
    std::string hex = text.substr(prefixLength);
    // Two digits make one byte, so an odd count means that the text was cut or edited.
    if (hex.empty() || hex.size() % 2) return PswForm::Unreadable;
    std::vector<BYTE> blob(hex.size() / 2);
    for (size_t i = 0; i < blob.size(); ++i) {
        int v = 0;
        for (int k = 0; k < 2; ++k) {
            char c = hex[2 * i + k];
            // Lower-case digits are accepted too, although ProtectSettingsPassword writes upper
            // case.
            int d = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                  : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
            if (d < 0) return PswForm::Unreadable;
            // For "3F" v is 3 after the first digit and 3 * 16 + 15 = 63 after the second.
            v = v * 16 + d;
        }
        blob[i] = static_cast<BYTE>(v);
    }
    DATA_BLOB in = { static_cast<DWORD>(blob.size()), blob.data() };
    DATA_BLOB out = { 0, nullptr };
    // Fails for a blob made by another user or changed since. *password is still empty from the
    // clear at the top.
    if (!::CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        return PswForm::Unreadable;
    std::string utf8(reinterpret_cast<const char*>(out.pbData), out.cbData);
    ::SecureZeroMemory(out.pbData, out.cbData);
    ::LocalFree(out.pbData);
    *password = Utf8ToWString(utf8);
    ::SecureZeroMemory(&utf8[0], utf8.size());
    // On success both clear UTF-8 copies, the system's buffer and the local string, have been
    // overwritten; *password is the copy that remains, and it belongs to the caller.
    return PswForm::Protected;
}

CLocalConfig* CLocalConfig::GetInstance() {
    // The object is never deleted, so it stays usable while the process shuts down. A failed
    // allocation gives null, which SetEnviroUrl and GetEnviroUrl check for.
    static CLocalConfig* instance = new (std::nothrow) CLocalConfig();
    return instance;
}

// These defaults stay in force for root values that the file leaves out, because ReadAll replaces
// only what it finds.
CLocalConfig::CLocalConfig() : m_strIp(kDefaultIp), m_strPsw(DefaultSettingsPassword()) {}

void CLocalConfig::SetFatalExitHook(FatalExitHook hook) { g_fatalExitHook = hook; }

// Returns only when a hook is set and itself returns, so Load still needs a return statement after
// the call.
void CLocalConfig::Fail() {
    AfxMessageBox(L"Load config file fail!", MB_OK);
    // A start that could not read its settings must not look like a clean exit to whoever
    // started the client.
    if (g_fatalExitHook)
        g_fatalExitHook(kExitConfigFail);
    else
        exit(kExitConfigFail);
}

bool CLocalConfig::Load(const std::wstring& dataDir) {
    MakeDirPathW(dataDir.c_str());
    m_strPath = dataDir + L"Pexora.xml";
    std::wstring marker = dataDir + L"Clear";
    if (!FileExists(m_strPath.c_str())) {
        if (FILE* f = _wfopen(m_strPath.c_str(), L"wb")) fclose(f);
    }

    // Wide paths throughout: the data folder may hold characters outside the ANSI code page.
    FILE* f = _wfopen(m_strPath.c_str(), L"rb");
    bool opened = f != nullptr;
    bool parsed = m_doc.LoadFile(f, TIXML_DEFAULT_ENCODING);
    if (f) fclose(f);
    m_doc.SetValue(WStringToUtf8(m_strPath));
    if (!parsed) {
        if (opened && m_doc.ErrorId() == TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY) {
            // Only a configuration that was read is reset: a marker beside an empty file
            // stays, so the next start resets (and spends it) as a reset asks.
            WriteDefaultDocument();
            ReadAll();
            return true;
        }
        CLogFile::GetInstance()->Write("Load config file fail: %s", m_doc.ErrorDesc());
        Fail();
        return false;
    }
    if (FileExists(marker.c_str())) {
        ::DeleteFileW(marker.c_str());
        m_doc.Clear();
        Save();
        WriteDefaultDocument();
    }
    ReadAll();
    return true;
}

bool CLocalConfig::Save() {
    // The new document goes to a file beside the old one and then takes its place, so a
    // crash or power loss during a save leaves the old file or the new one, never a part.
    std::wstring temp = m_strPath + L".tmp";
    FILE* f = _wfopen(temp.c_str(), L"wt");
    if (!f) {
        CLogFile::GetInstance()->Write("Save config file fail: cannot create the temporary file");
        return false;
    }
    bool ok = m_doc.SaveFile(f);
    ok = fflush(f) == 0 && ok;
    ok = ok && ::FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f))));
    fclose(f);
    if (ok) ok = ReplaceWhenFree(temp, m_strPath);
    if (!ok) {
        CLogFile::GetInstance()->Write("Save config file fail: %lu", ::GetLastError());
        ::DeleteFileW(temp.c_str());
    }
    return ok;
}

void CLocalConfig::WriteDefaultDocument() {
    m_doc.Clear();
    // Clear removes the nodes but not the error that parsing an empty file left in the document.
    m_doc.ClearError();
    m_doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    TiXmlElement* root = new TiXmlElement("Local");
    root->LinkEndChild(TextElement("IP", WStringToUtf8(kDefaultIp)));
    root->LinkEndChild(TextElement("Language", "1"));
    std::string psw = ProtectSettingsPassword(DefaultSettingsPassword());
    // The element is written even when empty. ReadAll skips an empty "Psw" and keeps the password
    // in memory, and SetPsw needs the element to be there.
    if (psw.empty()) CLogFile::GetInstance()->Write("The default password cannot be protected; Psw stays empty");
    root->LinkEndChild(TextElement("Psw", psw));
    // The first block starts with "Enviro" 0, whereas blocks that AddAdvCfg adds later start with
    // 1.
    root->LinkEndChild(NewAdvCfg(kDefaultIp, "0"));
    m_doc.LinkEndChild(root);
    Save();
}

// Copies the document into the members, root values first, because the address read here decides
// which block is read at the end. It can also write: a clear password is replaced and a missing
// block is added, each with its own save.
void CLocalConfig::ReadAll() {
    const TiXmlElement* root = m_doc.RootElement();
    if (!root) return;
    // A root value that a hand-edited file leaves out (or leaves empty) keeps the value in
    // memory: the default at start-up, the address just set by SetIp.
    std::wstring ip = ReadText(root, "IP");
    if (!ip.empty()) m_strIp = ip;
    // The current value is its own fallback, so a missing or unreadable number changes nothing.
    m_nLanguage = ReadNumber(root, "Language", m_nLanguage);
    const TiXmlElement* psw = root->FirstChildElement("Psw");
    const char* pswText = psw ? psw->GetText() : nullptr;
    if (pswText && *pswText) {
        std::wstring password;
        PswForm form = UnprotectSettingsPassword(pswText, &password);
        if (form == PswForm::Unreadable) {
            // Never the protected text itself: the operator could not type it anyway.
            m_strPsw = DefaultSettingsPassword();
            CLogFile::GetInstance()->Write("Psw cannot be unprotected for this user; the default password applies");
        } else {
            m_strPsw = password;
            // m_strPsw must already hold the password, since ProtectPlainPsw encrypts that member.
            if (form == PswForm::Plain) ProtectPlainPsw();
        }
    }
    // False here means that no block carries this address, as when SetIp names a new node.
    if (!ReadAdvCfg(m_strIp)) {
        AddAdvCfg();
        // Memory must hold the new block, not the one of the address before it.
        ReadAdvCfg(m_strIp);
    }
}

void CLocalConfig::ProtectPlainPsw() {
    // An older file keeps the password in the clear; left alone it would stay there until
    // the operator happens to change the password.
    std::string text = ProtectSettingsPassword(m_strPsw);
    // The file keeps its clear text in this case, and the next ReadAll tries again.
    if (text.empty()) {
        CLogFile::GetInstance()->Write("Psw is kept in the clear and cannot be protected now");
        return;
    }
    SetRootText("Psw", text);
}

// Uses the same defaults that ReadAdvCfg falls back to, so a block without some elements reads the
// same as one that holds the defaults.
void CLocalConfig::ResetBlockValues() {
    m_nAutoSwitch = 1;
    m_nEnviro = 1;
    m_strTx.clear();
    m_strGroup.clear();
    m_mapPreset.clear();
    m_mapEnviroSet.clear();
}

// Reads the first block whose "DevIp" equals ip and ignores later duplicates. Without a match it
// returns false before touching a member, so the values of the previous address are still in
// memory until the caller adds a block and reads again.
bool CLocalConfig::ReadAdvCfg(const std::wstring& ip) {
    const TiXmlElement* root = m_doc.RootElement();
    if (!root) return false;
    std::string key = WStringToUtf8(ip);
    for (const TiXmlElement* block = root->FirstChildElement("AdvCfg"); block;
         block = block->NextSiblingElement("AdvCfg")) {
        if (!IsBlockOf(block, key)) continue;
        // Nothing of another address's block may survive into this one.
        ResetBlockValues();
        m_nAutoSwitch = ReadNumber(block, "AutoSwitch", 1);
        m_nEnviro = ReadNumber(block, "Enviro", 1);
        m_strTx = ReadText(block, "TX");
        m_strGroup = ReadText(block, "Group");
        ReadPreset(block->FirstChildElement("Preset"));
        ReadEnviroSet(block->FirstChildElement("EnviroSet"));
        return true;
    }
    return false;
}

void CLocalConfig::ReadPreset(const TiXmlElement* preset) {
    if (!preset) return;
    m_mapPreset.clear();
    // emplace keeps the first of several items with one name. SaveListItem also updates the first
    // match, so a saved value is the one read back.
    for (const TiXmlElement* item = preset->FirstChildElement("Item"); item; item = item->NextSiblingElement("Item"))
        m_mapPreset.emplace(AttributeText(item, "PresetName"), AttributeText(item, "Value"));
}

void CLocalConfig::ReadEnviroSet(const TiXmlElement* enviroSet) {
    if (!enviroSet) return;
    m_mapEnviroSet.clear();
    for (const TiXmlElement* item = enviroSet->FirstChildElement("Item"); item; item = item->NextSiblingElement("Item"))
        m_mapEnviroSet.emplace(AttributeText(item, "GroupName"), AttributeText(item, "Url"));
}

void CLocalConfig::AddAdvCfg() {
    TiXmlElement* root = m_doc.RootElement();
    if (!root) return;
    // The new block takes its address from m_strIp, so that member must be set before the call.
    root->LinkEndChild(NewAdvCfg(m_strIp, "1"));
    Save();
}

int CLocalConfig::SetRootText(const char* name, const std::string& utf8Text) {
    TiXmlElement* root = m_doc.RootElement();
    TiXmlElement* e = root ? root->FirstChildElement(name) : nullptr;
    if (!e) return 0;
    SetElementText(e, utf8Text);
    return Save() ? 1 : 0;
}

// Unlike ReadAdvCfg this does not stop at the first match, so duplicate blocks of the address
// receive the same text.
int CLocalConfig::SetAdvCfgText(const char* name, const std::string& utf8Text) {
    if (TiXmlElement* root = m_doc.RootElement()) {
        std::string key = WStringToUtf8(m_strIp);
        for (TiXmlElement* block = root->FirstChildElement("AdvCfg"); block; block = block->NextSiblingElement("AdvCfg")) {
            if (!IsBlockOf(block, key)) continue;
            if (TiXmlElement* e = block->FirstChildElement(name)) SetElementText(e, utf8Text);
        }
    }
    // Saves even when no block or element matched, which then rewrites the file with the same
    // contents.
    Save();
    return 1;
}

// Changes the value of the item whose keyAttr equals key, or appends a new item when the list has
// none. For SavePresetItem with "A" and "5" that is an Item with PresetName "A" and Value "5". Key
// and value are UTF-8, like the rest of the document.
int CLocalConfig::SaveListItem(const char* listName, const char* keyAttr, const char* valueAttr,
                               const std::string& key, const std::string& value) {
    TiXmlElement* root = m_doc.RootElement();
    if (!root) return 1;
    std::string ip = WStringToUtf8(m_strIp);
    for (TiXmlElement* block = root->FirstChildElement("AdvCfg"); block; block = block->NextSiblingElement("AdvCfg")) {
        if (!IsBlockOf(block, ip)) continue;
        TiXmlElement* list = block->FirstChildElement(listName);
        if (!list) continue;
        for (TiXmlElement* item = list->FirstChildElement("Item"); item; item = item->NextSiblingElement("Item")) {
            const char* k = item->Attribute(keyAttr);
            // An item without the key attribute gives null and is passed over.
            if (k && key == k) {
                item->SetAttribute(valueAttr, value);
                Save();
                return 1;
            }
        }
        TiXmlElement* item = new TiXmlElement("Item");
        item->SetAttribute(keyAttr, key);
        item->SetAttribute(valueAttr, value);
        list->LinkEndChild(item);
        Save();
    }
    return 1;
}

int CLocalConfig::SavePresetItem(const std::string& name, const std::string& value) {
    return SaveListItem("Preset", "PresetName", "Value", name, value);
}

int CLocalConfig::SaveEnviroSetItem(const std::string& group, const std::string& url) {
    return SaveListItem("EnviroSet", "GroupName", "Url", group, url);
}

int CLocalConfig::SetIp(const std::wstring& ip) {
    // Set before ReadAll, which uses m_strIp to find the block and keeps it when the root has no
    // "IP" text.
    m_strIp = ip;
    SetRootText("IP", WStringToUtf8(ip));
    // Loads the new address's block, adding one if needed. It also reads the language and the
    // password again from the document.
    ReadAll();
    return 1;
}

int CLocalConfig::SetAutoSwitch(int value) {
    m_nAutoSwitch = value;
    return SetAdvCfgText("AutoSwitch", std::to_string(value));
}

void CLocalConfig::SetLanguage(int language) {
    m_nLanguage = language;
    SetRootText("Language", std::to_string(language));
}

// Memory takes the new password first, so it applies to this run even when the result is 0. That
// result means either that the password could not be protected or that the root has no "Psw"
// element.
int CLocalConfig::SetPsw(const std::wstring& password) {
    m_strPsw = password;
    std::string text = ProtectSettingsPassword(password);
    if (text.empty()) {
        // Never fall back to the clear text: the old protected value stays in the file.
        CLogFile::GetInstance()->Write("The new password cannot be protected and is not saved");
        return 0;
    }
    return SetRootText("Psw", text);
}

int CLocalConfig::SetTx(const std::wstring& list) {
    m_strTx = list;
    return SetAdvCfgText("TX", WStringToUtf8(list));
}

int CLocalConfig::SetGroup(const std::wstring& list) {
    m_strGroup = list;
    return SetAdvCfgText("Group", WStringToUtf8(list));
}

void CLocalConfig::SetPreset(const std::wstring& name, const std::wstring& value) {
    // Assignment replaces an existing value, where the emplace in ReadPreset would keep the old
    // one.
    m_mapPreset[name] = value;
    SavePresetItem(WStringToUtf8(name), WStringToUtf8(value));
}

std::wstring CLocalConfig::GetPreset(const std::wstring& name) const {
    // find keeps the lookup from adding an empty entry for an unknown name.
    auto it = m_mapPreset.find(name);
    return it == m_mapPreset.end() ? std::wstring() : it->second;
}

void CLocalConfig::SetEnviroSet(const std::wstring& group, const std::wstring& url) {
    m_mapEnviroSet[group] = url;
    SaveEnviroSetItem(WStringToUtf8(group), WStringToUtf8(url));
}

std::wstring CLocalConfig::GetEnviroSet(const std::wstring& group) const {
    auto it = m_mapEnviroSet.find(group);
    return it == m_mapEnviroSet.end() ? std::wstring() : it->second;
}

void SetEnviroUrl(const std::wstring& group, const std::wstring& url) {
    // Without a configuration object the address is dropped silently.
    if (CLocalConfig* config = CLocalConfig::GetInstance()) config->SetEnviroSet(group, url);
}

std::wstring GetEnviroUrl(const std::wstring& group) {
    CLocalConfig* config = CLocalConfig::GetInstance();
    return config ? config->GetEnviroSet(group) : std::wstring();
}
