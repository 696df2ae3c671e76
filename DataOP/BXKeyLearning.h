#pragma once
// CBXKeyLearning: the key of one learnt remote-control key: device name, key number and key
// text as the node sends them (narrow bytes). A plain value; any thread.
#include <cstdint>
#include <string>

class CBXKeyLearning {
public:
    CBXKeyLearning() = default;
    CBXKeyLearning(const std::string& name, uint8_t keyNumber, const std::string& keyText)
        : m_name(name), m_keyNumber(keyNumber), m_keyText(keyText) {}
    virtual ~CBXKeyLearning() = default;
    CBXKeyLearning(const CBXKeyLearning&) = default;
    CBXKeyLearning& operator=(const CBXKeyLearning&) = default;

    // By one byte string: the name, the key number's byte, then the key text, compared as
    // unsigned bytes with a proper prefix first. Keys that glue to the same string, such as
    // ("a", 'b', "c") and ("ab", 'c', ""), are therefore one key.
    bool operator<(const CBXKeyLearning& other) const;
    bool operator==(const CBXKeyLearning& other) const { return OrderBytes() == other.OrderBytes(); }
    std::string OrderBytes() const;

    std::string m_name;
    uint8_t m_keyNumber = 0;
    std::string m_keyText;
};
