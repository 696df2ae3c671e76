#include "preview/ColorConvert.h"
#include <emmintrin.h>

// Fixed-point BT.601 with 13 fractional bits: each product is floored on its own (an
// arithmetic shift), never truncated towards zero, so negative chroma terms round down.
namespace {
const int kLuma = 9576;
const int kRv = 13123;
const int kGu = -3218;
const int kGv = -6686;
const int kBu = 16591;

inline int FloorShift13(int product) { return product >> 13; }   // arithmetic on this compiler
inline uint8_t Clamp255(int x) { return static_cast<uint8_t>(x < 0 ? 0 : (x > 255 ? 255 : x)); }

// floor(a * c / 8192) for eight signed 16-bit lanes: with a taken times 8 beforehand (it
// still fits: |a| <= 239), the high half of the 32-bit product is exactly that floor, so
// one multiply does it.
inline __m128i MulFloorShift13(__m128i a8, __m128i c) { return _mm_mulhi_epi16(a8, c); }
}  // namespace

void ConvertYV12ToRGB32Scalar(int width, int height, const uint8_t* yp, const uint8_t* up, const uint8_t* vp,
                              int yStride, int uvStride, uint8_t* dst, int dstPitch) {
    if (width < 8 || height <= 0) return;
    const int w = width & ~7;
    for (int r = 0; r < height; ++r) {
        const uint8_t* yr = yp + static_cast<intptr_t>(r) * yStride;
        const uint8_t* ur = up + static_cast<intptr_t>(r / 2) * uvStride;
        const uint8_t* vr = vp + static_cast<intptr_t>(r / 2) * uvStride;
        uint8_t* out = dst + static_cast<intptr_t>(r) * dstPitch;
        for (int c = 0; c < w; ++c) {
            int y = yr[c] < 16 ? 0 : yr[c] - 16;
            int u = ur[c / 2] - 128;
            int v = vr[c / 2] - 128;
            int l = FloorShift13(y * kLuma);
            out[4 * c + 0] = Clamp255(l + FloorShift13(u * kBu));
            out[4 * c + 1] = Clamp255(l + FloorShift13(u * kGu) + FloorShift13(v * kGv));
            out[4 * c + 2] = Clamp255(l + FloorShift13(v * kRv));
            out[4 * c + 3] = 0;
        }
    }
}

void ConvertYV12ToRGB32(int width, int height, const uint8_t* yp, const uint8_t* up, const uint8_t* vp, int yStride,
                        int uvStride, uint8_t* dst, int dstPitch) {
    if (width < 8 || height <= 0) return;
    const int w = width & ~7;
    const __m128i zero = _mm_setzero_si128();
    const __m128i c16 = _mm_set1_epi16(16);
    const __m128i c128 = _mm_set1_epi16(128);
    const __m128i luma = _mm_set1_epi16(kLuma);
    const __m128i rv = _mm_set1_epi16(kRv);
    const __m128i gu = _mm_set1_epi16(kGu);
    const __m128i gv = _mm_set1_epi16(kGv);
    const __m128i bu = _mm_set1_epi16(kBu);
    for (int r = 0; r < height; ++r) {
        const uint8_t* yr = yp + static_cast<intptr_t>(r) * yStride;
        const uint8_t* ur = up + static_cast<intptr_t>(r / 2) * uvStride;
        const uint8_t* vr = vp + static_cast<intptr_t>(r / 2) * uvStride;
        uint8_t* out = dst + static_cast<intptr_t>(r) * dstPitch;
        for (int c = 0; c < w; c += 8) {
            // Eight luma bytes and four bytes of each chroma plane, each chroma byte doubled
            // so that it serves its two neighbouring pixels.
            __m128i y8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(yr + c));
            int u4, v4;
            __builtin_memcpy(&u4, ur + c / 2, 4);
            __builtin_memcpy(&v4, vr + c / 2, 4);
            __m128i u8 = _mm_cvtsi32_si128(u4);
            __m128i v8 = _mm_cvtsi32_si128(v4);
            u8 = _mm_unpacklo_epi8(u8, u8);
            v8 = _mm_unpacklo_epi8(v8, v8);

            __m128i y16 = _mm_subs_epu16(_mm_unpacklo_epi8(y8, zero), c16);   // Y - 16, at least 0
            __m128i u16 = _mm_sub_epi16(_mm_unpacklo_epi8(u8, zero), c128);
            __m128i v16 = _mm_sub_epi16(_mm_unpacklo_epi8(v8, zero), c128);
            y16 = _mm_slli_epi16(y16, 3);
            u16 = _mm_slli_epi16(u16, 3);
            v16 = _mm_slli_epi16(v16, 3);

            __m128i l = MulFloorShift13(y16, luma);
            __m128i rr = _mm_add_epi16(l, MulFloorShift13(v16, rv));
            __m128i gg = _mm_add_epi16(_mm_add_epi16(l, MulFloorShift13(u16, gu)), MulFloorShift13(v16, gv));
            __m128i bb = _mm_add_epi16(l, MulFloorShift13(u16, bu));

            // packus clamps to 0..255, then interleave to B, G, R, 0 per pixel.
            __m128i b8 = _mm_packus_epi16(bb, zero);
            __m128i g8 = _mm_packus_epi16(gg, zero);
            __m128i r8 = _mm_packus_epi16(rr, zero);
            __m128i bg = _mm_unpacklo_epi8(b8, g8);
            __m128i r0 = _mm_unpacklo_epi8(r8, zero);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * c), _mm_unpacklo_epi16(bg, r0));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * c + 16), _mm_unpackhi_epi16(bg, r0));
        }
    }
}
