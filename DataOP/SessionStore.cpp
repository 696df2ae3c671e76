/*
 * Holds the state of one session in memory and looks it up by key or number. The first GetInstance
 * call builds the store, and its constructor runs Reset, which also calls the runtime store's
 * Reset. A later Reset therefore affects both stores and ends the validity of references into the
 * map and the records.
 */
#include "DataOP/SessionStore.h"
#include "DataOP/RuntimeStore.h"
#include <cwchar>

CSessionStore* CSessionStore::GetInstance() {
    static CSessionStore* s_instance = new CSessionStore();
    return s_instance;
}

CSessionStore::CSessionStore() { Reset(); }

void CSessionStore::SetLoginTexts(const std::wstring& first, const std::wstring& second) {
    m_loginText1 = first;
    m_loginText2 = second;
}

void CSessionStore::SetLearning(const CBXKeyLearning& key, const CBXLearningValue& value, bool keepText) {
    CBXLearningValue v = value;
    auto it = m_learning.find(key);
    if (it != m_learning.end()) {
        // Only the first text is carried over; everything else in v comes from value.
        if (keepText && !it->second.m_firstText.empty()) v.m_firstText = it->second.m_firstText;
        m_learning.erase(it);
    }
    m_learning.emplace(key, v);
}

bool CSessionStore::GetLearning(const CBXKeyLearning& key, CBXLearningValue* out) const {
    auto it = m_learning.find(key);
    if (it == m_learning.end()) return false;
    *out = it->second;
    // out is already filled here, so a false result does not mean it is unchanged.
    return it->second.m_fourth != 4;
}

size_t CSessionStore::EraseLearning(const CBXKeyLearning& key) { return m_learning.erase(key); }

void CSessionStore::AddVariable(uint32_t varSN) {
    BXVariableRecord r;
    r.VarSN = varSN;
    m_variables.push_back(r);
}

bool CSessionStore::SetVariableValue(uint32_t varSN, const std::wstring& text) {
    int i = FindVariable(varSN);
    if (i < 0) return false;
    BXVariableRecord& r = m_variables[i];
    size_t n = text.size();
    if (n > BXVariableRecord::kValueChars - 1) {
        n = BXVariableRecord::kValueChars - 1;
        // A text of 70 characters gives n = 63; if character 62 is a high surrogate, its partner
        // would be lost, so n becomes 62.
        if (text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;   // keep surrogate pairs whole
    }
    wmemset(r.VarValue, 0, BXVariableRecord::kValueChars);
    wmemcpy(r.VarValue, text.data(), n);
    return true;
}

// The first match wins. AddVariable does not look for duplicates, so a second record with the same
// number is not found here.
int CSessionStore::FindVariable(uint32_t varSN) const {
    for (size_t i = 0; i < m_variables.size(); ++i)
        if (m_variables[i].VarSN == varSN) return static_cast<int>(i);
    return -1;
}

void CSessionStore::Reset() {
    m_learning.clear();
    m_variables.clear();
    CRuntimeStore::GetInstance()->Reset();
    m_loginText1.clear();
    m_loginText2.clear();
}
