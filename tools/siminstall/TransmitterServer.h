#pragma once
// The simulated transmitters' servers. CSimTransmitter serves "/stream" on its own address
// as a live sequence of JPEG parts, each behind "Content-Length: " and a blank line, and
// can misbehave the ways real transmitters do. CSimLogoServer serves the node's logo. Each
// server owns its listening thread and one thread per connection; Stop ends them all.
#include "tools/siminstall/SimListener.h"
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

enum class SimMisbehaviour {
    None,
    Close,        // each connection is closed after afterFrames frames
    Stall,        // after afterFrames frames the connection goes quiet and stays open; for
                  // stallMs after that every new connection is accepted and never served
    Silent,       // every connection is accepted, its request read, and nothing ever sent
    HugeLength,   // after afterFrames frames a part claims hugeLength bytes, 64 KB of filler
                  // follow and the connection is closed
    CloseAtOnce,  // every connection is closed as soon as it is accepted, unread
};

bool ParseMisbehaviour(const std::string& text, SimMisbehaviour* out);

struct TransmitterConfig {
    std::string name = "TX";
    std::string label;        // the text the picture shows; empty: the name
    int background = 0x404040;   // RGB of the picture's lower part
    std::string address = "127.0.0.2";
    int port = 80;
    int width = 352;
    int height = 288;
    bool chroma422 = false;
    int fps = 25;
    int quality = 6;          // JPEG quantiser, made coarser where a frame would be too big
    int cycleFrames = 0;      // distinct frames before the motion repeats; 0: two seconds
    SimMisbehaviour misbehave = SimMisbehaviour::None;
    int afterFrames = 10;
    int stallMs = 3000;
    long long hugeLength = 999999999999LL;
};

// The largest frame the client takes: its length plus 1024 stays below 51200.
const size_t kSimMaxFrameBytes = 50175;

class CSimTransmitter : public CSimListener {
public:
    ~CSimTransmitter() override;
    // Encodes the frame cycle and starts listening; false with a reason.
    bool Start(const TransmitterConfig& config, std::string* error);
    void Stop();
    const TransmitterConfig& Config() const { return m_config; }
    long FramesSent() const { return m_framesSent; }
    // The encoded frames of one cycle, for tests that need the exact bytes served.
    const std::vector<std::vector<uint8_t>>& Frames() const { return m_frames; }

protected:
    void Serve(SOCKET s, int index) override;

private:
    bool Stream(SOCKET s);
    TransmitterConfig m_config;
    std::vector<std::vector<uint8_t>> m_frames;
    std::atomic<long> m_framesSent{ 0 };
    std::atomic<unsigned long long> m_stalledUntil{ 0 };
};

class CSimLogoServer : public CSimListener {
public:
    ~CSimLogoServer() override;
    // Serves png at "/customization/logoforwindows.png"; other paths get 404.
    bool Start(const std::string& address, int port, const std::vector<uint8_t>& png, std::string* error);
    void Stop();
    int Requests() const { return m_requests; }

protected:
    void Serve(SOCKET s, int index) override;

private:
    std::vector<uint8_t> m_png;
    std::atomic<int> m_requests{ 0 };
};

// Draws and encodes the frames of one cycle for config; false with a reason.
bool MakeTransmitterFrames(const TransmitterConfig& config, std::vector<std::vector<uint8_t>>* frames,
                           std::string* error);
