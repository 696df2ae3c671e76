#pragma once

#include <string>

#include "PXDevice.h"

// A receiver. Slicing one into a CPXDevice drops only the tx name, which is
// how the store files receivers in its by-name map.
class CPXDeviceRX : public CPXDevice
{
public:
    CPXDeviceRX() = default;
    CPXDeviceRX(const CPXDeviceRX&) = default;
    CPXDeviceRX& operator=(const CPXDeviceRX&) = default;
    ~CPXDeviceRX() override = default;

    std::string m_strTxName; // true name of the transmitter shown, as reported
};
