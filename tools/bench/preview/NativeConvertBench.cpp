// Native Linux comparison of the preview's colour conversion: the project's vector and
// scalar ConvertYV12ToRGB32 beside libswscale's YUV420P to BGR0 conversion of the same
// frames (same size, no scaling). Built and run by native_convert_bench.sh.
#include "preview/ColorConvert.h"
extern "C" {
#include <libswscale/swscale.h>
#include <libavutil/pixfmt.h>
}
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {
// Seconds on a monotonic clock, so a change of the system time cannot distort a measurement. Only
// differences between two readings mean anything.
double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Repeats the conversion until 0.7 seconds have passed, so small and large frames get similar
// measuring time. The body runs at least once, so there is always a frame to count. At 352x288,
// 7000 frames in 0.7 s are 7000 * 101376 / 0.7 / 1e6, about 1013.8 megapixels per second.
template <typename F>
double MegapixelsPerSecond(int w, int h, F convert) {
    int frames = 0;
    double start = Now(), elapsed = 0;
    do {
        convert();
        ++frames;
        elapsed = Now() - start;
    } while (elapsed < 0.7);
    return frames * static_cast<double>(w) * h / elapsed / 1e6;
}
}  // namespace

int main() {
    printf("YUV 4:2:0 to 32-bit BGR, megapixels per second (native, one thread)\n");
    printf("  %-10s %12s %12s %12s %14s\n", "size", "vector", "scalar", "libswscale", "mean |diff|");
    const int sizes[][2] = { { 352, 288 }, { 704, 576 }, { 1280, 720 }, { 1920, 1080 } };
    // The fixed seed gives the same pictures on every run, so figures and differences can be
    // compared between builds.
    std::mt19937 rng(1);
    for (const auto& s : sizes) {
        const int w = s[0], h = s[1];
        // Each chroma plane has half the width and half the height, hence a quarter of the pixels.
        // This relies on even sizes, which the list above keeps.
        std::vector<uint8_t> y(w * h), u(w * h / 4), v(w * h / 4), ours(w * h * 4), theirs(w * h * 4);
        // Luma stays within 16 to 235, and the chroma bytes below within 16 to 240, the limited
        // range of BT.601. Values outside it would bring differences in clipping into the
        // comparison.
        for (auto& b : y) b = static_cast<uint8_t>(16 + rng() % 220);
        for (auto& b : u) b = static_cast<uint8_t>(16 + rng() % 225);
        for (auto& b : v) b = static_cast<uint8_t>(16 + rng() % 225);
        SwsContext* sws = sws_getContext(w, h, AV_PIX_FMT_YUV420P, w, h, AV_PIX_FMT_BGR0, SWS_POINT, nullptr,
                                         nullptr, nullptr);
        if (!sws) {
            fprintf(stderr, "libswscale cannot convert this\n");
            return 1;
        }
        // libswscale takes plane pointers and strides as arrays, in the order Y, U, V. The strides
        // count bytes, so the packed output needs four per pixel.
        const uint8_t* src[3] = { y.data(), u.data(), v.data() };
        const int srcStride[3] = { w, w / 2, w / 2 };
        uint8_t* dst[1] = { theirs.data() };
        const int dstStride[1] = { w * 4 };
        double vec = MegapixelsPerSecond(w, h, [&] {
            ConvertYV12ToRGB32(w, h, y.data(), u.data(), v.data(), w, w / 2, ours.data(), w * 4);
        });
        double sca = MegapixelsPerSecond(w, h, [&] {
            ConvertYV12ToRGB32Scalar(w, h, y.data(), u.data(), v.data(), w, w / 2, ours.data(), w * 4);
        });
        double swsRate = MegapixelsPerSecond(w, h, [&] { sws_scale(sws, src, srcStride, 0, h, dst, dstStride); });
        // How far the two conversions lie apart (both use BT.601 limited range).
        ConvertYV12ToRGB32(w, h, y.data(), u.data(), v.data(), w, w / 2, ours.data(), w * 4);
        sws_scale(sws, src, srcStride, 0, h, dst, dstStride);
        double diff = 0;
        // The fourth byte of each pixel holds no colour and is left out, so whatever either
        // converter writes there does not count.
        for (size_t i = 0; i < ours.size(); ++i)
            if (i % 4 != 3) diff += ours[i] > theirs[i] ? ours[i] - theirs[i] : theirs[i] - ours[i];
        // Three of four bytes were compared, so the divisor is three quarters of the buffer:
        // 304128 for 352x288. The result is the mean difference in levels per colour byte.
        diff /= ours.size() * 3.0 / 4.0;
        sws_freeContext(sws);
        char label[32];
        snprintf(label, sizeof(label), "%dx%d", w, h);
        printf("  %-10s %12.1f %12.1f %12.1f %14.2f\n", label, vec, sca, swsRate, diff);
    }
    return 0;
}
