#include "preview/AVDecoder.h"
#include "preview/ColorConvert.h"
#include "tests/preview/PreviewTestUtil.h"
#include "tools/siminstall/TransmitterEncoder.h"
#include "tools/siminstall/TransmitterPicture.h"
#include "tests/support/TempFolder.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/log.h>
}
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace {

// Four flat quadrants: the JPEG fixtures of these tests, made by the FFmpeg encoder.
const YuvColor kQuadrants[4] = { RgbToYuv(230, 40, 40), RgbToYuv(40, 200, 60), RgbToYuv(50, 60, 220),
                                 RgbToYuv(240, 240, 240) };

std::vector<uint8_t> MakeQuadrantJpeg(int w, int h, int widthDivisor, int heightDivisor) {
    YuvPicture p;
    AllocatePictureLayout(&p, w, h, widthDivisor, heightDivisor);
    FillRect(&p, 0, 0, w / 2, h / 2, kQuadrants[0]);
    FillRect(&p, w / 2, 0, w - w / 2, h / 2, kQuadrants[1]);
    FillRect(&p, 0, h / 2, w / 2, h - h / 2, kQuadrants[2]);
    FillRect(&p, w / 2, h / 2, w - w / 2, h - h / 2, kQuadrants[3]);
    CJpegEncoder encoder;
    std::string error;
    EXPECT_TRUE(encoder.OpenLayout(w, h, widthDivisor, heightDivisor, &error)) << error;
    std::vector<uint8_t> jpeg;
    EXPECT_TRUE(encoder.Encode(p, 3, &jpeg));
    return jpeg;
}

struct DecoderFixture : ::testing::Test {
    void SetUp() override {
        LoadDecoderLibraries();
        if (!GetDecoderLibraries().hAvcodec || !GetDecoderLibraries().hAvutil)
            GTEST_FAIL() << "avcodec-59.dll and avutil-57.dll are expected beside the test";
        BindDecoder(&decoder);
        ASSERT_EQ(ResetAVDecoder(&decoder), 1);
    }
    void TearDown() override { ReleaseDecoder(&decoder); }

    // The picture's colour at (x, y) as the renderer will read it: chroma row y / 2.
    static YuvColor At(const DecodedPicture& p, int x, int y) {
        return YuvColor{ p.y[y * p.yStride + x], p.u[(y / 2) * p.uvStride + x / 2], p.v[(y / 2) * p.uvStride + x / 2] };
    }
    static void ExpectQuadrants(const DecodedPicture& p) {
        const int pts[4][2] = { { p.width / 4, p.height / 4 }, { 3 * p.width / 4, p.height / 4 },
                                { p.width / 4, 3 * p.height / 4 }, { 3 * p.width / 4, p.height - 2 } };
        for (int q = 0; q < 4; ++q) {
            SCOPED_TRACE(q);
            YuvColor c = At(p, pts[q][0], pts[q][1]);
            EXPECT_NEAR(c.y, kQuadrants[q].y, 4);
            EXPECT_NEAR(c.u, kQuadrants[q].u, 4);
            EXPECT_NEAR(c.v, kQuadrants[q].v, 4);
        }
    }
    AVDecoder decoder;
};

// Transmitters send both 4:2:0 and 4:2:2; both must come out in the layout the renderer
// reads, with the right colours in every quadrant, and no chroma read may leave its plane.
TEST_F(DecoderFixture, DecodeFrame_ChromaLayouts) {
    const struct {
        const char* name;
        int w, h, heightDivisor;
    } cases[] = { { "420_352x288", 352, 288, 2 }, { "422_640x360", 640, 360, 1 }, { "422_odd_1280x721", 1280, 721, 1 },
                  { "420_odd_355x289", 355, 289, 2 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> jpeg = MakeQuadrantJpeg(c.w, c.h, 2, c.heightDivisor);
        DecodedPicture p;
        ASSERT_EQ(DecodeFrame(&decoder, jpeg.data(), static_cast<int>(jpeg.size()), &p), 1);
        EXPECT_EQ(p.width, c.w);
        EXPECT_EQ(p.height, c.h);
        ExpectQuadrants(p);
        // The last chroma bytes the renderer reads (row (h - 1) / 2 at the handed-out stride)
        // lie inside the plane as the library made it: its own rows at its own stride.
        const AVFrame* frame = decoder.m_pPicture;
        ASSERT_EQ(p.u, frame->data[1]);
        ASSERT_EQ(p.v, frame->data[2]);
        const long long planeBytes = static_cast<long long>((c.h + c.heightDivisor - 1) / c.heightDivisor) * frame->linesize[1];
        const long long lastRead = static_cast<long long>((c.h - 1) / 2) * p.uvStride + ((c.w & ~7) / 2 - 1);
        EXPECT_LT(lastRead, planeBytes);

        // Through the converter too: the lower right is near white, the upper left red.
        const int pitch = c.w * 4;
        std::vector<uint8_t> rgb(static_cast<size_t>(pitch) * c.h);
        ConvertYV12ToRGB32(c.w, c.h, p.y, p.u, p.v, p.yStride, p.uvStride, rgb.data(), pitch);
        const uint8_t* ul = &rgb[(c.h / 4) * pitch + (c.w / 4) * 4];
        EXPECT_GT(ul[2], 200);
        EXPECT_LT(ul[1], 60);
        const uint8_t* lr = &rgb[(c.h - 2) * pitch + (c.w & ~7) / 2 * 4 + 16];
        EXPECT_GT(lr[0], 240);
        EXPECT_GT(lr[1], 240);
    }
}

// A picture the renderer cannot draw right (4:4:4) is not handed out; the one before stays.
TEST_F(DecoderFixture, DecodeFrame_UndrawableLayoutKeepsLastPicture) {
    std::vector<uint8_t> good = MakeQuadrantJpeg(352, 288, 2, 2);
    std::vector<uint8_t> full = MakeQuadrantJpeg(352, 288, 1, 1);
    DecodedPicture first;
    ASSERT_EQ(DecodeFrame(&decoder, good.data(), static_cast<int>(good.size()), &first), 1);
    DecodedPicture out;
    EXPECT_EQ(DecodeFrame(&decoder, full.data(), static_cast<int>(full.size()), &out), 0);
    DecodedPicture last = GetLastPicture(&decoder);
    EXPECT_EQ(last.y, first.y);
    EXPECT_EQ(last.uvStride, first.uvStride);
    ExpectQuadrants(last);
}

// The play thread redraws the last picture while frames fail: its planes must survive
// failed decodes unchanged, and the next good frame must decode normally.
TEST_F(DecoderFixture, DecodeFrame_TruncatedThenGood) {
    std::vector<uint8_t> good = MakeQuadrantJpeg(352, 288, 2, 2);
    DecodedPicture first;
    ASSERT_EQ(DecodeFrame(&decoder, good.data(), static_cast<int>(good.size()), &first), 1);
    const std::vector<uint8_t> lumaBefore(first.y, first.y + first.yStride * first.height);

    const struct {
        const char* name;
        size_t length;
        bool mayDecode;   // cut inside the scan: the library may still give a partial picture
    } cuts[] = { { "inside_headers", 100, false }, { "two_bytes", 2, false }, { "inside_scan", good.size() / 2, true } };
    for (const auto& cut : cuts) {
        SCOPED_TRACE(cut.name);
        DecodedPicture out;
        int r = DecodeFrame(&decoder, good.data(), static_cast<int>(cut.length), &out);
        if (!cut.mayDecode) {
            EXPECT_EQ(r, 0);
            DecodedPicture last = GetLastPicture(&decoder);
            ASSERT_EQ(last.y, first.y);
            EXPECT_EQ(0, memcmp(last.y, lumaBefore.data(), lumaBefore.size()));
        }
        DecodedPicture next;
        ASSERT_EQ(DecodeFrame(&decoder, good.data(), static_cast<int>(good.size()), &next), 1);
        ExpectQuadrants(next);
        first = next;
    }
    DecodedPicture out;
    const uint8_t junk[64] = { 0xFF, 0xD8, 0x12, 0x34 };
    EXPECT_EQ(DecodeFrame(&decoder, junk, sizeof(junk), &out), 0);
    EXPECT_EQ(DecodeFrame(&decoder, nullptr, 10, &out), 0);
}

// What the decoder library reports at warning level or worse while it is alive; the
// library's own writer (standard error) is put back at the end.
class LibraryLogCapture {
public:
    LibraryLogCapture() {
        Bind(m_set, "av_log_set_callback");
        Bind(m_default, "av_log_default_callback");
        if (m_set && m_default) m_set(&LibraryLogCapture::Collect);
    }
    ~LibraryLogCapture() {
        if (m_set && m_default) m_set(m_default);
    }
    bool Installed() const { return m_set && m_default; }
    std::string Text() {
        std::lock_guard<std::mutex> lock(Mutex());
        return Lines();
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(Mutex());
        Lines().clear();
    }

private:
    using Callback = void (*)(void*, int, const char*, va_list);
    template <typename F>
    static void Bind(F& f, const char* name) {
        HMODULE util = GetDecoderLibraries().hAvutil;
        f = util ? reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(util, name))) : nullptr;
    }
    static void Collect(void*, int level, const char* format, va_list args) {
        if (level > AV_LOG_WARNING) return;
        char line[512];
        vsnprintf(line, sizeof(line), format, args);
        std::lock_guard<std::mutex> lock(Mutex());
        Lines() += line;
    }
    static std::mutex& Mutex() {
        static std::mutex m;
        return m;
    }
    static std::string& Lines() {
        static std::string lines;
        return lines;
    }
    void (*m_set)(Callback) = nullptr;
    Callback m_default = nullptr;
};

// Every frame of a stream is one whole picture of the size it was coded at, small ones too,
// and a run of good frames draws no complaint from the library: pictures far shorter than
// the context's size must not be taken for the fields of an interlaced picture, which
// would drop every other frame ("No JPEG data found in image") and weave two into one.
TEST_F(DecoderFixture, DecodeFrame_EachFrameWholeAtItsOwnSize) {
    LibraryLogCapture log;
    ASSERT_TRUE(log.Installed());
    const struct {
        const char* name;
        int w, h, heightDivisor;
    } cases[] = { { "420_320x180", 320, 180, 2 }, { "420_176x144", 176, 144, 2 }, { "422_160x120", 160, 120, 1 },
                  { "420_352x288", 352, 288, 2 }, { "422_640x360", 640, 360, 1 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh decoder per size: only a stream's first picture sets how it is read.
        ReleaseDecoder(&decoder);
        decoder = AVDecoder();
        BindDecoder(&decoder);
        ASSERT_EQ(ResetAVDecoder(&decoder), 1);
        std::vector<uint8_t> jpeg = MakeQuadrantJpeg(c.w, c.h, 2, c.heightDivisor);
        log.Clear();
        for (int frame = 0; frame < 4; ++frame) {
            SCOPED_TRACE(frame);
            DecodedPicture p;
            EXPECT_EQ(DecodeFrame(&decoder, jpeg.data(), static_cast<int>(jpeg.size()), &p), 1);
            if (!p.y) continue;
            EXPECT_EQ(p.width, c.w);
            EXPECT_EQ(p.height, c.h);
            if (p.width == c.w && p.height == c.h) ExpectQuadrants(p);
        }
        EXPECT_EQ(log.Text(), "");
    }
}

TEST_F(DecoderFixture, Reset_SecondOpenIsRefused) {
    AVCodecContext* open = decoder.m_pContext;
    EXPECT_EQ(ResetAVDecoder(&decoder), 0);
    EXPECT_EQ(decoder.m_pContext, open);
}

// Without the libraries nothing opens and nothing fails: the preview just stays blank.
TEST(DecoderBinding, MissingLibraries_LeaveDecoderClosed) {
    previewtest::LogCapture log;
    AVDecoder decoder;
    BindDecoder(&decoder, DecoderLibraries());
    EXPECT_EQ(decoder.m_pCodec, nullptr);
    EXPECT_EQ(decoder.m_pPicture, nullptr);
    EXPECT_EQ(ResetAVDecoder(&decoder), 0);
    DecodedPicture out;
    const uint8_t frame[4] = { 0xFF, 0xD8, 0xFF, 0xD9 };
    EXPECT_EQ(DecodeFrame(&decoder, frame, 4, &out), 0);
    EXPECT_EQ(GetLastPicture(&decoder).y, nullptr);
    ReleaseDecoder(&decoder);
    EXPECT_EQ(log.Count("register all avcodec"), 1);
}

// Runs the load child from program (a folder of its own) with work as its working folder
// and PATH; the two lines it writes name where avutil and avcodec came from.
std::string RunLoadChild(const std::wstring& program, const std::wstring& work) {
    const std::wstring result = work + L"loaded.txt";
    ::DeleteFileW(result.c_str());
    std::wstring cmd = L"\"" + program + L"preview_decoder_load_child.exe\" \"" + result + L"\"";
    wchar_t oldPath[32767] = L"";
    ::GetEnvironmentVariableW(L"PATH", oldPath, 32767);
    ::SetEnvironmentVariableW(L"PATH", (work + L";" + oldPath).c_str());
    STARTUPINFOW si = { sizeof(si) };
    PROCESS_INFORMATION pi;
    BOOL started = ::CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, work.c_str(), &si, &pi);
    ::SetEnvironmentVariableW(L"PATH", oldPath);
    if (!started) return "<not started>";
    DWORD code = 99;
    if (::WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0) ::TerminateProcess(pi.hProcess, 98);
    ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    if (code != 0) return "<exit code " + std::to_string(code) + ">";
    return apptest::ReadBytes(result);
}

std::string Utf8(const std::wstring& text) {
    char buf[MAX_PATH * 3];
    int n = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, buf, sizeof(buf), nullptr, nullptr);
    return std::string(buf, n > 0 ? n - 1 : 0);
}

// The decoder libraries come only from the program's own folder: copies planted in the
// working folder or on PATH are never loaded, not even when the program's folder has none.
TEST(DecoderBinding, LoadsOnlyFromTheProgramFolder) {
    apptest::TempFolder root(L"decoder-load");
    const std::wstring program = root / L"program\\";
    const std::wstring work = root / L"work\\";
    ASSERT_TRUE(::CreateDirectoryW(program.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryW(work.c_str(), nullptr));
    const std::wstring here = previewtest::ModuleDir();
    ASSERT_TRUE(::CopyFileW((here + L"preview_decoder_load_child.exe").c_str(),
                            (program + L"preview_decoder_load_child.exe").c_str(), FALSE));
    for (const wchar_t* name : { kAvutilLibraryName, kAvcodecLibraryName })
        ASSERT_TRUE(::CopyFileW((here + name).c_str(), (work + name).c_str(), FALSE)) << "planted copy";

    EXPECT_EQ(RunLoadChild(program, work), "none\nnone\n") << "nothing beside the program: nothing loaded";

    for (const wchar_t* name : { kAvutilLibraryName, kAvcodecLibraryName })
        ASSERT_TRUE(::CopyFileW((here + name).c_str(), (program + name).c_str(), FALSE));
    const std::string loaded = RunLoadChild(program, work);
    const std::string expected = Utf8(program + kAvutilLibraryName) + "\n" + Utf8(program + kAvcodecLibraryName) + "\n";
    EXPECT_EQ(_stricmp(loaded.c_str(), expected.c_str()), 0) << loaded;
}

}  // namespace
