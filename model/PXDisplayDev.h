#pragma once

#include <string>

// Base of every record of the installation model: what the views sort and
// name by. Texts are UTF-8 exactly as the control node sent them.
class CPXDisplayDev
{
public:
    enum
    {
        TYPE_SCENE = 0,
        TYPE_RX = 1,
        TYPE_TX = 2,
    };

    CPXDisplayDev() = default;
    CPXDisplayDev(const CPXDisplayDev&) = default;
    CPXDisplayDev& operator=(const CPXDisplayDev&) = default;
    virtual ~CPXDisplayDev() = default;

    int m_nSequence = 0;      // the node's "sequence"
    int m_nType = TYPE_SCENE; // TYPE_RX, TYPE_TX or TYPE_SCENE
    // A device's true name (the key every part uses); a scene's full
    // "wall-layout" name.
    std::string m_strName;
};
