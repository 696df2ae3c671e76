/*
 * Serves pre-encoded JPEG frames and a logo PNG over plain HTTP, with faults that can be switched
 * on. Starting a transmitter draws and encodes one whole cycle of frames before it listens, so
 * connections only read the finished frames and share no encoder. Each connection reads one
 * request, picks a reply by its exact path, then streams, holds the socket quiet or returns. The
 * stall deadline and the counters are atomic because connections on different threads share them.
 */
#include "tools/siminstall/TransmitterServer.h"
#include "tools/siminstall/TransmitterEncoder.h"
#include "tools/siminstall/TransmitterPicture.h"
#include <cstdio>
#include <cstring>

namespace {
// Announced in the response header and repeated after "--" before each part, so both uses must
// stay the same.
const char kBoundary[] = "halvaneframe";

// The request line's path, or empty when no request arrived within the time-out.
std::string ReadRequestPath(SOCKET s) {
    DWORD timeout = 3000;
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
    std::string request;
    char c;
    // Reading one byte at a time stops exactly at the blank line; the cap bounds a request that
    // never ends.
    while (request.size() < 8192 && ::recv(s, &c, 1, 0) == 1) {
        request += c;
        if (request.size() >= 4 && request.compare(request.size() - 4, 4, "\r\n\r\n") == 0) break;
    }
    if (request.compare(0, 4, "GET ") != 0) return std::string();
    // "GET /stream HTTP/1.1" has its second space at index 11, so substr(4, 7) gives "/stream". A
    // query string stays part of the path and so fails the exact comparisons in Serve.
    size_t end = request.find(' ', 4);
    return end == std::string::npos ? std::string() : request.substr(4, end - 4);
}

// Holds a connection open, reading whatever comes, until the peer closes or the server stops.
void Hold(SOCKET s, const CSimListener& server) {
    // The short time-out lets the loop look at Stopping() about ten times a second while the peer
    // sends nothing.
    DWORD timeout = 100;
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
    char buf[256];
    while (!server.Stopping()) {
        int n = ::recv(s, buf, sizeof(buf), 0);
        if (n == 0) return;
        // A time-out is the normal idle case; any other error means the connection is gone.
        if (n < 0 && ::WSAGetLastError() != WSAETIMEDOUT) return;
    }
}

unsigned long long Now() { return ::GetTickCount64(); }
}  // namespace

// Matches the exact spelling, case included; on false, *out keeps its old value.
bool ParseMisbehaviour(const std::string& text, SimMisbehaviour* out) {
    static const struct {
        const char* name;
        SimMisbehaviour value;
    } names[] = { { "none", SimMisbehaviour::None },     { "close", SimMisbehaviour::Close },
                  { "stall", SimMisbehaviour::Stall },   { "silent", SimMisbehaviour::Silent },
                  { "hugeLength", SimMisbehaviour::HugeLength }, { "closeAtOnce", SimMisbehaviour::CloseAtOnce } };
    for (const auto& n : names) {
        if (text == n.name) {
            *out = n.value;
            return true;
        }
    }
    return false;
}

bool MakeTransmitterFrames(const TransmitterConfig& config, std::vector<std::vector<uint8_t>>* frames,
                           std::string* error) {
    if (config.width < 16 || config.height < 16 || config.width > 4096 || config.height > 4096) {
        if (error) *error = config.name + ": size out of range";
        return false;
    }
    CJpegEncoder encoder;
    if (!encoder.Open(config.width, config.height, config.chroma422, error)) return false;
    // With cycleFrames 0 and fps 25 this gives 50 frames; fps 0 counts as 25. The count is at
    // least 1, which the modulo in Stream relies on.
    const int count = config.cycleFrames > 0 ? config.cycleFrames : 2 * (config.fps > 0 ? config.fps : 25);
    YuvPicture picture;
    AllocatePicture(&picture, config.width, config.height, config.chroma422);
    frames->clear();
    for (int i = 0; i < count; ++i) {
        DrawTestPicture(&picture, config.label.empty() ? config.name : config.label, i, count, config.background);
        std::vector<uint8_t> jpeg;
        // Each frame starts again from config.quality, so one that needed coarser quantising does
        // not degrade the next.
        if (!encoder.EncodeWithin(picture, config.quality, kSimMaxFrameBytes, &jpeg)) {
            if (error) *error = config.name + ": a frame does not fit the client's frame limit";
            return false;
        }
        frames->push_back(std::move(jpeg));
    }
    return true;
}

// Stops here, not only in the base class, because serving threads use this class's Serve and
// members, which are gone once this destructor ends.
CSimTransmitter::~CSimTransmitter() { Stop(); }

bool CSimTransmitter::Start(const TransmitterConfig& config, std::string* error) {
    m_config = config;
    // Must come before Listen: connection threads read m_frames without a lock.
    if (!MakeTransmitterFrames(config, &m_frames, error)) return false;
    return Listen(config.address, config.port, error);
}

void CSimTransmitter::Stop() { StopListening(); }

void CSimTransmitter::Serve(SOCKET s, int) {
    if (m_config.misbehave == SimMisbehaviour::CloseAtOnce) return;
    std::string path = ReadRequestPath(s);
    if (path.empty()) return;
    if (path != "/stream") {
        const char reply[] = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        SendAll(s, reply, sizeof(reply) - 1);
        return;
    }
    // Stall silences new connections only until the deadline that Stream set; later ones stream
    // again and can stall anew.
    const bool silent = m_config.misbehave == SimMisbehaviour::Silent ||
                        (m_config.misbehave == SimMisbehaviour::Stall && Now() < m_stalledUntil);
    if (silent) {
        Hold(s, *this);
        return;
    }
    if (Stream(s) && !Stopping()) Hold(s, *this);
}

// Sends frames until the peer goes away, the server stops, or a misbehaviour ends the
// serving; true when the connection is to be held open without sending.
bool CSimTransmitter::Stream(SOCKET s) {
    char header[256];
    int n = snprintf(header, sizeof(header),
                     "HTTP/1.1 200 OK\r\nContent-Type: multipart/x-mixed-replace; boundary=%s\r\n"
                     "Cache-Control: no-cache\r\nConnection: close\r\n\r\n",
                     kBoundary);
    if (!SendAll(s, header, n)) return false;
    // Whole milliseconds: 25 fps gives 40, 30 fps gives 33.
    const DWORD interval = 1000 / (m_config.fps > 0 ? m_config.fps : 25);
    unsigned long long next = Now();
    for (int sent = 0; !Stopping(); ++sent) {
        // Tested before sending, so afterFrames 10 lets frames 0 to 9 out first, and 0 acts before
        // any frame. The count is per connection.
        if (sent == m_config.afterFrames) {
            switch (m_config.misbehave) {
            case SimMisbehaviour::Close:
                return false;
            case SimMisbehaviour::Stall:
                // Set before returning, so connections arriving while this one is held already see
                // the deadline.
                m_stalledUntil = Now() + m_config.stallMs;
                return true;
            case SimMisbehaviour::HugeLength: {
                n = snprintf(header, sizeof(header), "--%s\r\nContent-Type: image/jpeg\r\nContent-Length: %lld\r\n\r\n",
                             kBoundary, m_config.hugeLength);
                if (!SendAll(s, header, n)) return false;
                std::vector<uint8_t> filler(65536, 0x55);
                SendAll(s, filler.data(), filler.size());
                return false;
            }
            default:
                break;
            }
        }
        const std::vector<uint8_t>& frame = m_frames[sent % m_frames.size()];
        n = snprintf(header, sizeof(header), "--%s\r\nContent-Type: image/jpeg\r\nContent-Length: %u\r\n\r\n",
                     kBoundary, static_cast<unsigned>(frame.size()));
        // Header, frame and line end in one buffer, as a camera's single write would be.
        std::vector<uint8_t> part(header, header + n);
        part.insert(part.end(), frame.begin(), frame.end());
        part.push_back('\r');
        part.push_back('\n');
        if (!SendAll(s, part.data(), part.size())) return false;
        ++m_framesSent;
        // The beat runs on absolute times, so sending time is not added to the interval: with 40
        // ms and a 15 ms send, the pause is 25 ms. Up to a second of lag is caught up by sending
        // without pauses.
        next += interval;
        unsigned long long now = Now();
        if (next > now) {
            if (Pause(static_cast<DWORD>(next - now))) return false;
        } else if (now - next > 1000) {
            next = now;   // a sender that fell far behind starts its beat again
        }
    }
    return false;
}

CSimLogoServer::~CSimLogoServer() { Stop(); }

bool CSimLogoServer::Start(const std::string& address, int port, const std::vector<uint8_t>& png,
                           std::string* error) {
    m_png = png;
    return Listen(address, port, error);
}

void CSimLogoServer::Stop() { StopListening(); }

void CSimLogoServer::Serve(SOCKET s, int) {
    std::string path = ReadRequestPath(s);
    if (path.empty()) return;
    // Counts requests for other paths too, but not connections that sent no usable GET.
    ++m_requests;
    if (path != "/customization/logoforwindows.png") {
        const char reply[] = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        SendAll(s, reply, sizeof(reply) - 1);
        return;
    }
    char header[160];
    int n = snprintf(header, sizeof(header),
                     "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: %u\r\nConnection: close\r\n\r\n",
                     static_cast<unsigned>(m_png.size()));
    if (SendAll(s, header, n)) SendAll(s, m_png.data(), m_png.size());
    ::shutdown(s, SD_SEND);
    // Waiting for the peer to close after the send side is shut down keeps an early close from
    // resetting the connection and losing the end of the picture.
    Hold(s, *this);
}
