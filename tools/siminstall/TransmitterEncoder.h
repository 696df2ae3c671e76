#pragma once
// Motion-JPEG frames for the simulated transmitters, made by FFmpeg's own encoder in
// avcodec-59.dll, which the simulator loads at run time like the client does. One
// encoder per thread; the library calls themselves are safe across encoders.
#include "tools/siminstall/TransmitterPicture.h"
#include <cstdint>
#include <string>
#include <vector>

class CJpegEncoder {
public:
    CJpegEncoder() = default;
    ~CJpegEncoder();
    CJpegEncoder(const CJpegEncoder&) = delete;
    CJpegEncoder& operator=(const CJpegEncoder&) = delete;

    // Opens an encoder for pictures of this size and chroma layout; false with a reason.
    bool Open(int width, int height, bool chroma422, std::string* error);
    // The same for any layout of YuvPicture's divisors (4:4:4 too).
    bool OpenLayout(int width, int height, int widthDivisor, int heightDivisor, std::string* error);
    // Encodes one picture at quantiser quality (2 best .. 31 smallest); false on failure.
    bool Encode(const YuvPicture& picture, int quality, std::vector<uint8_t>* jpeg);
    // Encodes with the given quality, made coarser until the frame has at most maxBytes.
    bool EncodeWithin(const YuvPicture& picture, int quality, size_t maxBytes, std::vector<uint8_t>* jpeg);
    void Close();

    struct Api;   // the bound library functions, shared by all encoders

private:
    const Api* m_api = nullptr;
    void* m_context = nullptr;   // AVCodecContext
    void* m_frame = nullptr;     // AVFrame
    void* m_packet = nullptr;    // AVPacket
    int64_t m_pts = 0;
};
