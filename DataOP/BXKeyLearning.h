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

    // Field by field (name, then key number, then key text; texts bytewise as unsigned,
    // a proper prefix first). Gluing the fields into one string would let two different
    // keys compare equal, e.g. ("a", 'b', "c") and ("ab", 'c', ""), and the map would
    // silently overwrite one with the other.
    bool operator<(const CBXKeyLearning& other) const;
    bool operator==(const CBXKeyLearning& other) const {
        return m_keyNumber == other.m_keyNumber && m_name == other.m_name && m_keyText == other.m_keyText;
    }

    std::string m_name;
    uint8_t m_keyNumber = 0;
    std::string m_keyText;
};
