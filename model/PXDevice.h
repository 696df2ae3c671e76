#pragma once

#include <string>

#include "Gather.h"
#include "PXDisplayDev.h"

// A transmitter, and the base of receivers. Copied by value out of the
// installation store, so any thread may own a copy.
class CPXDevice : public CPXDisplayDev
{
public:
    CPXDevice() = default;
    CPXDevice(const CPXDevice&) = default;
    CPXDevice& operator=(const CPXDevice&) = default;
    ~CPXDevice() override = default;

    std::string m_strAliasName; // shown to the operator; the true name when none
    std::string m_strIp;        // IPv4 text; previews are fetched from it
    int m_nOnline = 0;          // set by whoever fills the record: 1 or 0
    CGather m_locations;
    CGather m_groups;
};
