#pragma once
// CSessionStore: what one binary-protocol session needs and learns: the two login texts,
// the key-learning map and the variable records. One process-wide instance, never freed,
// without a lock: after creation only the binary client's receive thread writes it, and
// the login reads the texts from the reconnect thread.
#include "DataOP/BXKeyLearning.h"
#include "DataOP/BXLearningValue.h"
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct BXVariableRecord {
    static const size_t kValueChars = 64;   // terminator included
    uint32_t VarSN = 0;
    wchar_t VarValue[kValueChars] = {};
};

class CSessionStore {
public:
    // Creating the store resets it, which creates and resets the runtime store as well.
    static CSessionStore* GetInstance();

    const std::wstring& LoginText1() const { return m_loginText1; }
    const std::wstring& LoginText2() const { return m_loginText2; }
    // Nothing in the client sets the login texts yet (the login then uses its default).
    void SetLoginTexts(const std::wstring& first, const std::wstring& second);

    // Replaces the entry; with keepText set, a non-empty first text already stored survives.
    void SetLearning(const CBXKeyLearning& key, const CBXLearningValue& value, bool keepText);
    // Fills out when the key is present; false when absent or when the fourth number is 4.
    bool GetLearning(const CBXKeyLearning& key, CBXLearningValue* out) const;
    size_t EraseLearning(const CBXKeyLearning& key);
    const std::map<CBXKeyLearning, CBXLearningValue>& Learning() const { return m_learning; }

    // Nothing in the client adds variable records yet; tests use this.
    void AddVariable(uint32_t varSN);
    // Stores at most 63 characters of the text (cut, never past the field); false when no
    // record has that number.
    bool SetVariableValue(uint32_t varSN, const std::wstring& text);
    int FindVariable(uint32_t varSN) const;
    const BXVariableRecord& VariableAt(size_t i) const { return m_variables.at(i); }

    void Reset();

private:
    CSessionStore();

    std::wstring m_loginText1;
    std::wstring m_loginText2;
    std::map<CBXKeyLearning, CBXLearningValue> m_learning;
    std::vector<BXVariableRecord> m_variables;
};
