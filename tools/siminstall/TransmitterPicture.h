#pragma once
// Test pictures of the simulated transmitters, drawn straight into YUV planes: eight
// colour bars across the upper half, the transmitter's name in large letters on a white
// band, a frame counter, and a box and a line that move with every frame. Pure code,
// any thread.
#include <cstdint>
#include <string>
#include <vector>

struct YuvPicture {
    int width = 0;
    int height = 0;
    int chromaWidthDivisor = 2;    // 2 for 4:2:0 and 4:2:2, 1 for 4:4:4
    int chromaHeightDivisor = 2;   // 2 for 4:2:0, 1 for 4:2:2 and 4:4:4
    std::vector<uint8_t> y, u, v;
    int yStride() const { return width; }
    int uvStride() const { return (width + chromaWidthDivisor - 1) / chromaWidthDivisor; }
    int uvHeight() const { return (height + chromaHeightDivisor - 1) / chromaHeightDivisor; }
};

struct YuvColor {
    uint8_t y, u, v;
};

// Full-range BT.601, as JPEG files carry their colours.
YuvColor RgbToYuv(int r, int g, int b);

// The bars, left to right: white, yellow, cyan, green, magenta, red, blue, black.
const int kTestBarCount = 8;
YuvColor TestBarColor(int index);
// Each bar spans width / 8 columns; the bars fill rows [0, height * 3 / 8).
int TestBarsBottom(int height);

void AllocatePicture(YuvPicture* picture, int width, int height, bool chroma422);
// Any of the three layouts by its chroma divisors (2,2 4:2:0; 2,1 4:2:2; 1,1 4:4:4).
void AllocatePictureLayout(YuvPicture* picture, int width, int height, int widthDivisor, int heightDivisor);
void FillRect(YuvPicture* picture, int x, int y, int w, int h, YuvColor color);
// Draws text (A-Z, 0-9 and - _ . : / and blank; lower case as upper) with 5x7 glyphs of
// scale pixels per dot; returns the width drawn.
int DrawText(YuvPicture* picture, int x, int y, int scale, const std::string& text, YuvColor color);
int TextWidth(const std::string& text, int scale);

// The whole test picture of frame number index showing text, on a background of the
// given RGB colour.
void DrawTestPicture(YuvPicture* picture, const std::string& text, int index, int frameCount,
                     int backgroundRgb = 0x404040);
