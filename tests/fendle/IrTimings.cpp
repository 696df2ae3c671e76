/*
 * Builds synthetic infrared captures as lists of durations, passing nearly all of them through the
 * caller's Jitter. With noise on, each Apply call advances the generator, so adding or reordering
 * a duration changes the noise on everything after it. RealisticTimings gives each frame its own
 * fixed seed, which keeps a change in one frame from altering the others.
 */
#include "IrTimings.h"

namespace irtest
{

int Jitter::Apply(int micros)
{
    if (m_percent <= 0)
        return micros;
    // xorshift32: fixed sequence on every platform and run.
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    // At 3 % the span is 601 and the offset runs from -300 to 300, so 560 becomes 543 to 576 after
    // truncation.
    const int span = 2 * m_percent * 100 + 1;                    // in 1/100 %
    const int offset = static_cast<int>(m_state % static_cast<uint32_t>(span)) - m_percent * 100;
    const long long scaled = static_cast<long long>(micros) * (10000 + offset) / 10000;
    return static_cast<int>(scaled);
}

namespace
{

void PushByte(std::vector<int>& out, uint8_t byte, int mark, int zero, int one, Jitter& jitter)
{
    for (int bit = 0; bit < 8; ++bit) {
        out.push_back(jitter.Apply(mark));
        out.push_back(jitter.Apply(((byte >> bit) & 1) ? one : zero));
    }
}

} // namespace

std::vector<int> NecFrame(uint8_t address, uint8_t command, Jitter& jitter)
{
    std::vector<int> out;
    out.push_back(jitter.Apply(9000));
    out.push_back(jitter.Apply(4500));
    const uint8_t bytes[] = {address, static_cast<uint8_t>(~address), command,
                             static_cast<uint8_t>(~command)};
    for (uint8_t b : bytes)
        PushByte(out, b, 560, 560, 1690, jitter);
    // Each byte is sent with its complement, so 16 of the 32 bits are ones whatever the arguments.
    // Without noise the frame up to and including this mark lasts 67.98 ms, and the fixed 40 ms
    // gap completes the period.
    out.push_back(jitter.Apply(560));
    out.push_back(jitter.Apply(40000)); // rest of the 108 ms frame period
    out.push_back(jitter.Apply(9000));
    out.push_back(jitter.Apply(2250));
    out.push_back(jitter.Apply(560));
    return out;
}

std::vector<int> Rc5Frame(int address, int command, bool toggle, Jitter& jitter)
{
    // Half-bit levels: a 1 is space then mark, a 0 mark then space.
    std::vector<bool> halves;
    auto bit = [&halves](bool one) {
        halves.push_back(!one);
        halves.push_back(one);
    };
    bit(true);
    bit(true);
    bit(toggle);
    for (int i = 4; i >= 0; --i)
        bit(((address >> i) & 1) != 0);
    for (int i = 5; i >= 0; --i)
        bit(((command >> i) & 1) != 0);

    std::vector<int> frame;
    bool level = true;
    int run = 0;
    size_t i = 0;
    while (i < halves.size() && !halves[i])
        ++i; // a capture starts at the first mark
    for (; i < halves.size(); ++i) {
        // Equal neighbouring halves merge into one duration of 1778; a change of level closes the
        // run.
        if (halves[i] == level) {
            run += 889;
        } else {
            frame.push_back(run);
            level = halves[i];
            run = 889;
        }
    }
    // Ending on a mark gives the frame an odd length, so the gap falls in a space position and the
    // second copy starts on a mark again.
    if (level)
        frame.push_back(run); // a trailing space is never seen

    std::vector<int> out;
    for (int copy = 0; copy < 2; ++copy) {
        for (int d : frame)
            out.push_back(jitter.Apply(d));
        // Not jittered: 3 % upwards would take it past 16 bits.
        if (copy == 0)
            out.push_back(65535); // ~89 ms gap, clamped to the capture's 16 bits
    }
    return out;
}

std::vector<int> AirConditionerFrame(uint8_t temperature, uint8_t mode, Jitter& jitter)
{
    std::vector<int> out;
    const uint8_t first[14] = {0x23, 0xCB, 0x26, 0x01, 0x00, 0x24, mode,
                               static_cast<uint8_t>(temperature - 16), 0x30, 0x00, 0x00,
                               0x00, 0x00, 0x00};
    uint8_t second[19] = {0x23, 0xCB, 0x26, 0x02, 0x00, 0x40, mode, temperature,
                          0x11, 0x00, 0x80, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00};
    uint8_t sum = 0;
    // The last byte is the sum of the 18 before it, modulo 256: temperature 24 with mode 3 gives
    // 0x06.
    for (int i = 0; i < 18; ++i)
        sum = static_cast<uint8_t>(sum + second[i]);
    second[18] = sum;

    out.push_back(jitter.Apply(3500));
    out.push_back(jitter.Apply(1750));
    for (uint8_t b : first)
        PushByte(out, b, 430, 430, 1300, jitter);
    out.push_back(jitter.Apply(430));
    out.push_back(jitter.Apply(10000));
    out.push_back(jitter.Apply(3500));
    out.push_back(jitter.Apply(1750));
    for (uint8_t b : second)
        PushByte(out, b, 430, 430, 1300, jitter);
    out.push_back(jitter.Apply(430));
    return out;
}

std::vector<NamedTiming> RealisticTimings()
{
    std::vector<NamedTiming> all;
    for (int noise : {0, 3}) {
        const std::string tag = noise ? " noisy" : " clean";
        Jitter nec(0x1234u, noise);
        all.push_back({"NEC" + tag, NecFrame(0x04, 0x08, nec)});
        Jitter rc5(0x5678u, noise);
        all.push_back({"RC-5" + tag, Rc5Frame(0x05, 0x35, true, rc5)});
        Jitter ac(0x9ABCu, noise);
        all.push_back({"air conditioner" + tag, AirConditionerFrame(24, 0x03, ac)});
    }
    return all;
}

} // namespace irtest
