/*
 * Writes RGBA pixels as a PNG without compressing them, so it needs no zlib but the output is
 * slightly larger than the pixels. Rows are gathered into one buffer, wrapped as stored deflate
 * blocks in a zlib stream, and framed as chunks with checksums. The logo maker draws its text into
 * a YuvPicture, uses the luma plane as a mask to colour the pixels, and passes them to the same
 * encoder.
 */
#include "tools/siminstall/TransmitterPng.h"
#include "tools/siminstall/TransmitterPicture.h"

namespace {
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        ready = true;
    }
    // The inversions here and at the end cancel between calls, so passing an earlier result as crc
    // continues that checksum.
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void PutBE32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& body) {
    PutBE32(out, static_cast<uint32_t>(body.size()));
    // The checksum covers type and body but not the length. An offset is kept because the inserts
    // may move the buffer.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    PutBE32(out, Crc32(out.data() + start, out.size() - start));
}
}  // namespace

std::vector<uint8_t> EncodePng(int width, int height, const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> raw;   // each row: filter byte 0, then the pixels
    for (int r = 0; r < height; ++r) {
        raw.push_back(0);
        // rgba must hold width * height * 4 bytes, rows from the top without padding.
        raw.insert(raw.end(), rgba.begin() + static_cast<size_t>(r) * width * 4,
                   rgba.begin() + static_cast<size_t>(r + 1) * width * 4);
    }
    std::vector<uint8_t> z = { 0x78, 0x01 };
    size_t pos = 0;
    do {
        // A stored block's length has 16 bits. A 200x100 image has 80100 raw bytes, giving blocks
        // of 65535 and 14565, with the final flag on the second.
        size_t n = raw.size() - pos < 65535 ? raw.size() - pos : 65535;
        z.push_back(pos + n == raw.size() ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        // The format repeats the length as its complement, low byte first.
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
        pos += n;
    } while (pos < raw.size());
    // Adler-32 of the unwrapped bytes, filter bytes included, which ends the zlib stream.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBE32(z, (b << 16) | a);

    std::vector<uint8_t> png = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    std::vector<uint8_t> ihdr;
    PutBE32(ihdr, width);
    PutBE32(ihdr, height);
    ihdr.insert(ihdr.end(), { 8, 6, 0, 0, 0 });   // 8-bit RGBA, no interlace
    PutChunk(png, "IHDR", ihdr);
    PutChunk(png, "IDAT", z);
    PutChunk(png, "IEND", {});
    return png;
}

std::vector<uint8_t> MakeLogoPng(int width, int height, const std::string& text) {
    // Drawn with the transmitters' own letters into a grey-level picture, then tinted.
    YuvPicture mask;
    AllocatePicture(&mask, width, height, false);
    const YuvColor ink = { 255, 128, 128 };
    int fit = (width - 12) / (TextWidth(text, 1) > 0 ? TextWidth(text, 1) : 1);
    // At 320x100 with four letters, height allows 10 and width 308 / 24 = 12, so scale is 10.
    int scale = height / 10 < fit ? height / 10 : fit;
    if (scale < 1) scale = 1;
    int textWidth = TextWidth(text, scale) - scale;
    DrawText(&mask, (width - textWidth) / 2, (height - 7 * scale) / 2, scale, text, ink);
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            uint8_t* p = &rgba[(static_cast<size_t>(r) * width + c) * 4];
            bool border = r < 3 || c < 3 || r >= height - 3 || c >= width - 3;
            // Only ink has luma 255, as a new picture starts at 16. Letters take precedence over
            // the border.
            bool letter = mask.y[r * mask.yStride() + c] == 255;
            p[0] = letter ? 255 : (border ? 43 : 20);
            p[1] = letter ? 255 : (border ? 179 : 60);
            p[2] = letter ? 255 : (border ? 166 : 90);
            p[3] = 255;
        }
    }
    return EncodePng(width, height, rgba);
}
