#pragma once
// TODO(config): placeholder until the configuration file lands; holds the defaults only.
#include <string>

class CLocalConfig {
public:
    static CLocalConfig* GetInstance();
    void Load(const std::wstring& dataDir);
    std::wstring GetIp() const { return m_strIp; }
    std::wstring GetPsw() const { return m_strPsw; }
    void SetLanguage(int language) { m_nLanguage = language; }
    int m_nAutoSwitch = 1;

private:
    std::wstring m_strIp = L"169.254.1.1";
    std::wstring m_strPsw;
    int m_nLanguage = 1;
};
