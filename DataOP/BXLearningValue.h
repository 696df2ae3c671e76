#pragma once
// CBXLearningValue: what the node keeps for one learnt key: four numbers and two texts
// (narrow bytes). A plain value; any thread.
#include <cstdint>
#include <string>

class CBXLearningValue {
public:
    CBXLearningValue() = default;
    CBXLearningValue(uint32_t first, uint32_t second, const std::string& secondText)
        : m_first(first), m_second(second), m_secondText(secondText) {}
    virtual ~CBXLearningValue() = default;
    CBXLearningValue(const CBXLearningValue&) = default;
    CBXLearningValue& operator=(const CBXLearningValue&) = default;

    uint32_t m_first = 0;
    uint32_t m_second = 0;
    uint32_t m_third = 0;
    uint32_t m_fourth = 0;
    std::string m_firstText;
    std::string m_secondText;
};
