#include "preview/ColorConvert.h"
#include <gtest/gtest.h>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using Convert = void (*)(int, int, const uint8_t*, const uint8_t*, const uint8_t*, int, int, uint8_t*, int);
const struct {
    const char* name;
    Convert fn;
} kConverters[] = { { "vector", ConvertYV12ToRGB32 }, { "scalar", ConvertYV12ToRGB32Scalar } };

struct Pixel {
    uint8_t b, g, r, x;
};

// One flat 8x2 picture of the given Y, U, V through a converter; the first pixel.
Pixel ConvertFlat(Convert fn, uint8_t y, uint8_t u, uint8_t v) {
    std::vector<uint8_t> Y(8 * 2, y), U(4, u), V(4, v), out(8 * 2 * 4, 0xEE);
    fn(8, 2, Y.data(), U.data(), V.data(), 8, 4, out.data(), 32);
    for (int i = 1; i < 16; ++i) EXPECT_EQ(0, memcmp(&out[0], &out[4 * i], 4)) << "pixel " << i;
    return Pixel{ out[0], out[1], out[2], out[3] };
}

TEST(ConvertYV12ToRGB32, Formula_Table) {
    const struct {
        const char* name;
        uint8_t y, u, v;
        Pixel expected;
    } cases[] = {
        { "black", 16, 128, 128, { 0, 0, 0, 0 } },
        { "below_black_is_black", 3, 128, 128, { 0, 0, 0, 0 } },
        { "white", 235, 128, 128, { 255, 255, 255, 0 } },   // floor(219 * 9576 / 8192) = 255
        { "red_chroma", 16, 128, 240, { 0, 0, 179, 0 } },    // floor(112 * 13123 / 8192) = 179, G < 0 clamps
        { "blue_chroma", 16, 240, 128, { 226, 0, 0, 0 } },   // floor(112 * 16591 / 8192) = 226
        { "over_range_clamps", 255, 255, 255, { 255, 125, 255, 0 } },   // L 279, B and R clamp
        // Here every chroma term is negative and not whole: floors give one less than
        // truncation would (B 212 not 213, R 213 not 214).
        { "floors_not_truncation", 200, 127, 127, { 212, 215, 213, 0 } },
        { "mid_grey", 128, 128, 128, { 130, 130, 130, 0 } },   // floor(112 * 9576 / 8192) = 130
    };
    for (const auto& conv : kConverters) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(conv.name) + "/" + c.name);
            Pixel p = ConvertFlat(conv.fn, c.y, c.u, c.v);
            EXPECT_EQ(p.b, c.expected.b);
            EXPECT_EQ(p.g, c.expected.g);
            EXPECT_EQ(p.r, c.expected.r);
            EXPECT_EQ(p.x, 0);
        }
    }
}

// The vector version against the scalar one over every luma and chroma value that can
// meet in one pixel, with strides and pitches wider than the picture.
TEST(ConvertYV12ToRGB32, VectorMatchesScalar_AllValues) {
    const int w = 256, h = 2 * 256, yStride = 264, uvStride = 136, pitch = w * 4 + 32;
    std::vector<uint8_t> Y(yStride * h), U(uvStride * h / 2), V(uvStride * h / 2);
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) Y[r * yStride + c] = static_cast<uint8_t>(c + r);
    for (int r = 0; r < h / 2; ++r)
        for (int c = 0; c < w / 2; ++c) {
            U[r * uvStride + c] = static_cast<uint8_t>(r);
            V[r * uvStride + c] = static_cast<uint8_t>(c * 2 + (r & 1));
        }
    std::vector<uint8_t> a(pitch * h, 0x5A), b(pitch * h, 0x5A);
    ConvertYV12ToRGB32(w, h, Y.data(), U.data(), V.data(), yStride, uvStride, a.data(), pitch);
    ConvertYV12ToRGB32Scalar(w, h, Y.data(), U.data(), V.data(), yStride, uvStride, b.data(), pitch);
    EXPECT_EQ(a, b);

    std::mt19937 rng(8);
    for (auto& x : Y) x = static_cast<uint8_t>(rng());
    for (auto& x : U) x = static_cast<uint8_t>(rng());
    for (auto& x : V) x = static_cast<uint8_t>(rng());
    ConvertYV12ToRGB32(w, h, Y.data(), U.data(), V.data(), yStride, uvStride, a.data(), pitch);
    ConvertYV12ToRGB32Scalar(w, h, Y.data(), U.data(), V.data(), yStride, uvStride, b.data(), pitch);
    EXPECT_EQ(a, b);
}

// Widths that are not a multiple of 8 convert the largest multiple below; the rest of each
// row, and everything of a picture narrower than 8, is left as it was.
TEST(ConvertYV12ToRGB32, Width_TakenDownToMultipleOf8) {
    const struct {
        const char* name;
        int width;
        int converted;
    } cases[] = { { "356_gives_352", 356, 352 }, { "7_gives_none", 7, 0 }, { "8", 8, 8 }, { "15_gives_8", 15, 8 } };
    for (const auto& conv : kConverters) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(conv.name) + "/" + c.name);
            const int h = 4, pitch = 360 * 4;
            std::vector<uint8_t> Y(360 * h, 235), U(180 * h, 128), V(180 * h, 128), out(pitch * h, 0x11);
            conv.fn(c.width, h, Y.data(), U.data(), V.data(), 360, 180, out.data(), pitch);
            for (int r = 0; r < h; ++r) {
                for (int x = 0; x < 360; ++x) {
                    const uint8_t* p = &out[r * pitch + x * 4];
                    if (x < c.converted) {
                        ASSERT_EQ(p[0], 255) << r << "," << x;
                        ASSERT_EQ(p[3], 0);
                    } else {
                        ASSERT_EQ(p[0], 0x11) << r << "," << x;
                    }
                }
            }
        }
    }
}

// Each chroma sample serves two columns and two rows: row 1 uses chroma row 0, row 2 the
// next one.
TEST(ConvertYV12ToRGB32, ChromaServesTwoRowsAndColumns) {
    const int w = 8, h = 4;
    std::vector<uint8_t> Y(w * h, 16), U(4 * 2, 128), V(4 * 2, 128), out(w * h * 4);
    V[0] = 240;       // row pair 0, column pair 0: red
    V[4 + 1] = 240;   // row pair 1, column pair 1
    ConvertYV12ToRGB32(w, h, Y.data(), U.data(), V.data(), w, 4, out.data(), w * 4);
    auto red = [&](int r, int c) { return out[(r * w + c) * 4 + 2]; };
    EXPECT_EQ(red(0, 0), 179);
    EXPECT_EQ(red(1, 1), 179);
    EXPECT_EQ(red(0, 2), 0);
    EXPECT_EQ(red(2, 0), 0);
    EXPECT_EQ(red(2, 2), 179);
    EXPECT_EQ(red(3, 3), 179);
    EXPECT_EQ(red(3, 4), 0);
}

}  // namespace
