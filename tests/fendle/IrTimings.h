// Timing lists (microseconds, mark and space alternating, starting with a
// mark) as an IR receiver captures them from real remote controls. Shared by
// the Fendle tests and the benchmark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace irtest
{

// Deterministic measurement noise: every duration is scaled by a factor drawn
// evenly from [1 - jitterPercent/100, 1 + jitterPercent/100].
class Jitter
{
public:
    Jitter(uint32_t seed, int jitterPercent) : m_state(seed ? seed : 1), m_percent(jitterPercent) {}
    int Apply(int micros);

private:
    uint32_t m_state;
    int m_percent;
};

// NEC: 9 ms / 4.5 ms leader, 32 bits (address, ~address, command, ~command,
// LSB first) of a 560 us mark and a 560 or 1690 us space, a stop mark, then
// the gap and one repeat frame (9 ms, 2.25 ms, 560 us).
std::vector<int> NecFrame(uint8_t address, uint8_t command, Jitter& jitter);

// RC-5 style: 14 Manchester bits of 1778 us (two start bits, toggle, 5 address
// and 6 command bits, MSB first), so every duration is 889 or 1778 us; the
// frame is sent twice with the gap clamped to 16 bits as a capture stores it.
std::vector<int> Rc5Frame(int address, int command, bool toggle, Jitter& jitter);

// A long air-conditioner frame: 3.5 ms / 1.75 ms leader, 14 state bytes, a
// 10 ms gap, a second leader and 19 more bytes (430 us marks, 430 or 1300 us
// spaces, LSB first): 535 values.
std::vector<int> AirConditionerFrame(uint8_t temperature, uint8_t mode, Jitter& jitter);

struct NamedTiming
{
    std::string name;
    std::vector<int> values;
};

// The realistic set: NEC, RC-5 style and air-conditioner frames, each clean
// and with 3 % measurement noise.
std::vector<NamedTiming> RealisticTimings();

} // namespace irtest
