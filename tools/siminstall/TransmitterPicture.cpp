/*
 * Draws numbered test pictures straight into separate Y, U and V planes. Colours are converted
 * from RGB first; rectangles and letters then all end in SetPixel, which clips and finds the
 * matching chroma sample. A picture must be allocated before anything is drawn into it. What is
 * drawn depends only on the arguments, and later shapes cover earlier ones, so the order of calls
 * in DrawTestPicture matters.
 */
#include "tools/siminstall/TransmitterPicture.h"
#include <algorithm>
#include <cstdio>

namespace {
// 5x7 dot glyphs, one byte per row, bit 4 the leftmost dot.
struct Glyph {
    char c;
    uint8_t rows[7];
};
const Glyph kGlyphs[] = {
    { '0', { 0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E } }, { '1', { 0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E } },
    { '2', { 0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F } }, { '3', { 0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E } },
    { '4', { 0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02 } }, { '5', { 0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E } },
    { '6', { 0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E } }, { '7', { 0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08 } },
    { '8', { 0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E } }, { '9', { 0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C } },
    { 'A', { 0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11 } }, { 'B', { 0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E } },
    { 'C', { 0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E } }, { 'D', { 0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C } },
    { 'E', { 0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F } }, { 'F', { 0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10 } },
    { 'G', { 0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F } }, { 'H', { 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11 } },
    { 'I', { 0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E } }, { 'J', { 0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C } },
    { 'K', { 0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11 } }, { 'L', { 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F } },
    { 'M', { 0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11 } }, { 'N', { 0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11 } },
    { 'O', { 0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E } }, { 'P', { 0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10 } },
    { 'Q', { 0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D } }, { 'R', { 0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11 } },
    { 'S', { 0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E } }, { 'T', { 0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04 } },
    { 'U', { 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E } }, { 'V', { 0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04 } },
    { 'W', { 0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A } }, { 'X', { 0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11 } },
    { 'Y', { 0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04 } }, { 'Z', { 0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F } },
    { '-', { 0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00 } }, { '_', { 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F } },
    { '.', { 0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C } }, { ':', { 0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00 } },
    { '/', { 0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00 } }, { ' ', { 0, 0, 0, 0, 0, 0, 0 } },
};
// Drawn for a character without a glyph, so that it still takes up a visible place in the text.
const uint8_t kUnknown[7] = { 0x1F, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1F };

const uint8_t* GlyphRows(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (const Glyph& g : kGlyphs)
        if (g.c == c) return g.rows;
    return kUnknown;
}

// Adding 0.5 before the cast rounds to nearest. The top value still fits: 255 becomes 255.5, which
// truncates to 255.
uint8_t Clamp(double x) { return static_cast<uint8_t>(x < 0 ? 0 : (x > 255 ? 255 : x + 0.5)); }

void SetPixel(YuvPicture* p, int x, int y, YuvColor c) {
    if (x < 0 || y < 0 || x >= p->width || y >= p->height) return;
    p->y[y * p->yStride() + x] = c.y;
    // Neighbouring pixels share a chroma sample and the last one written wins. In 4:2:0, pixel
    // (5,3) sets sample (2,1), which also colours (4,2), so shapes with odd edges tint the pixel
    // beside them.
    int cy = y / p->chromaHeightDivisor;
    int cx = x / p->chromaWidthDivisor;
    p->u[cy * p->uvStride() + cx] = c.u;
    p->v[cy * p->uvStride() + cx] = c.v;
}
}  // namespace

YuvColor RgbToYuv(int r, int g, int b) {
    // The chroma weights cancel for greys, leaving U and V at 128. Red (235,16,16) gives Y 81 and
    // U 91.
    return YuvColor{ Clamp(0.299 * r + 0.587 * g + 0.114 * b), Clamp(128 - 0.168736 * r - 0.331264 * g + 0.5 * b),
                     Clamp(128 + 0.5 * r - 0.418688 * g - 0.081312 * b) };
}

YuvColor TestBarColor(int index) {
    static const int rgb[kTestBarCount][3] = { { 235, 235, 235 }, { 235, 235, 16 }, { 16, 235, 235 }, { 16, 235, 16 },
                                               { 235, 16, 235 },  { 235, 16, 16 },  { 16, 16, 235 },  { 16, 16, 16 } };
    // An index outside the table gets the first or last bar's colour.
    index = std::max(0, std::min(kTestBarCount - 1, index));
    return RgbToYuv(rgb[index][0], rgb[index][1], rgb[index][2]);
}

int TestBarsBottom(int height) { return height * 3 / 8; }

void AllocatePicture(YuvPicture* p, int width, int height, bool chroma422) {
    AllocatePictureLayout(p, width, height, 2, chroma422 ? 1 : 2);
}

void AllocatePictureLayout(YuvPicture* p, int width, int height, int widthDivisor, int heightDivisor) {
    // Size and divisors are stored first because the strides below are computed from them. Chroma
    // sizes round up: 641x481 in 4:2:0 gets 321x241 samples, so the odd last column and row are
    // covered.
    p->width = width;
    p->height = height;
    p->chromaWidthDivisor = widthDivisor;
    p->chromaHeightDivisor = heightDivisor;
    p->y.assign(static_cast<size_t>(p->yStride()) * height, 16);
    p->u.assign(static_cast<size_t>(p->uvStride()) * p->uvHeight(), 128);
    p->v.assign(static_cast<size_t>(p->uvStride()) * p->uvHeight(), 128);
}

void FillRect(YuvPicture* p, int x, int y, int w, int h, YuvColor c) {
    // The rectangle is cut to the picture: x -4 with w 10 fills columns 0 to 5. One that lies
    // outside, or has no width or height, draws nothing.
    int x0 = std::max(0, x), y0 = std::max(0, y);
    int x1 = std::min(p->width, x + w), y1 = std::min(p->height, y + h);
    for (int r = y0; r < y1; ++r)
        for (int col = x0; col < x1; ++col) SetPixel(p, col, r, c);
}

// Each character takes five dots and a one-dot gap, the gap after the last one included.
int TextWidth(const std::string& text, int scale) { return static_cast<int>(text.size()) * 6 * scale; }

int DrawText(YuvPicture* p, int x, int y, int scale, const std::string& text, YuvColor color) {
    int cx = x;
    for (char c : text) {
        const uint8_t* rows = GlyphRows(c);
        for (int r = 0; r < 7; ++r)
            for (int d = 0; d < 5; ++d)
                if (rows[r] & (0x10 >> d)) FillRect(p, cx + d * scale, y + r * scale, scale, scale, color);
        cx += 6 * scale;
    }
    return cx - x;
}

void DrawTestPicture(YuvPicture* p, const std::string& name, int index, int frameCount, int backgroundRgb) {
    const int w = p->width, h = p->height;
    const YuvColor white = RgbToYuv(235, 235, 235), black = RgbToYuv(16, 16, 16);
    // Repaints the whole picture, so one buffer can be reused from frame to frame.
    FillRect(p, 0, 0, w, h, RgbToYuv((backgroundRgb >> 16) & 0xFF, (backgroundRgb >> 8) & 0xFF, backgroundRgb & 0xFF));
    const int barsBottom = TestBarsBottom(h);
    for (int i = 0; i < kTestBarCount; ++i) {
        // Both edges come from the same formula, so the bars meet without gaps when w is not a
        // multiple of eight: at w 100 they start at 0, 12, 25, 37 and so on.
        int x0 = i * w / kTestBarCount, x1 = (i + 1) * w / kTestBarCount;
        FillRect(p, x0, 0, x1 - x0, barsBottom, TestBarColor(i));
    }
    // The name on a white band, as large as the band allows.
    const int bandTop = barsBottom, bandHeight = h / 4;
    FillRect(p, 0, bandTop, w, bandHeight, white);
    // At 640x480 with a four-letter name the height allows 112 / 7 = 16 and the width 624 / 24 =
    // 26, so scale is 16. The inner max avoids dividing by zero for an empty name, the outer one
    // keeps tiny pictures at scale 1.
    int scale = std::max(1, std::min((bandHeight - 8) / 7, (w - 16) / std::max(1, TextWidth(name, 1))));
    // Drops the gap after the last letter, which would push the name off centre.
    int textW = TextWidth(name, scale) - scale;
    DrawText(p, (w - textW) / 2, bandTop + (bandHeight - 7 * scale) / 2, scale, name, black);

    // Moving parts: a box sliding across the lower band and a line sweeping down it.
    frameCount = std::max(1, frameCount);
    const int lowerTop = bandTop + bandHeight, lowerHeight = h - lowerTop;
    const int box = std::max(8, lowerHeight / 3);
    int travel = std::max(1, w - box);
    int phase = index % frameCount;
    // The box goes right in the first half of the cycle and back in the second. With travel 580
    // and 100 frames, phase 25 gives 290, phase 50 gives 580, and phase 75 gives 870, folded back
    // to 290.
    int bx = (phase * 2 * travel / frameCount);
    if (bx > travel) bx = 2 * travel - bx;
    FillRect(p, bx, lowerTop + (lowerHeight - box) / 2, box, box, RgbToYuv(235, 160, 16));
    // The sweep goes one way and jumps back to the top when phase returns to 0. The 2 subtracted
    // is the line's thickness, which keeps it inside the picture.
    int ly = lowerTop + phase * std::max(1, lowerHeight - 2) / frameCount;
    FillRect(p, 0, ly, w, 2, RgbToYuv(16, 200, 235));
    char counter[32];
    // Shows index rather than phase, so frames from different cycles can be told apart.
    snprintf(counter, sizeof(counter), "%06d", index);
    int cscale = std::max(1, h / 120);
    // Drawn last so that the box and line never hide the number.
    DrawText(p, 4, h - 8 * cscale - 4, cscale, counter, white);
}
