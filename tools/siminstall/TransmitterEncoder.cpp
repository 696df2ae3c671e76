/*
 * Turns YuvPicture planes into JPEG frames through FFmpeg functions that are looked up in its DLLs
 * on first use. Opening picks a pixel format from the chroma divisors and creates a codec context,
 * a frame and a packet; encoding points the frame at the caller's planes and copies the finished
 * packet out; closing frees all three. The function table is filled once and shared, while
 * context, frame and packet belong to one encoder. Encoding fails until an open has succeeded.
 */
#include "tools/siminstall/TransmitterEncoder.h"
#include <windows.h>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

struct CJpegEncoder::Api {
    const AVCodec* (*findEncoder)(enum AVCodecID) = nullptr;
    AVCodecContext* (*allocContext)(const AVCodec*) = nullptr;
    int (*open)(AVCodecContext*, const AVCodec*, AVDictionary**) = nullptr;
    int (*sendFrame)(AVCodecContext*, const AVFrame*) = nullptr;
    int (*receivePacket)(AVCodecContext*, AVPacket*) = nullptr;
    void (*freeContext)(AVCodecContext**) = nullptr;
    AVPacket* (*packetAlloc)() = nullptr;
    void (*packetFree)(AVPacket**) = nullptr;
    void (*packetUnref)(AVPacket*) = nullptr;
    AVFrame* (*frameAlloc)() = nullptr;
    void (*frameFree)(AVFrame**) = nullptr;
    // Set once every pointer above was found, so callers test this one flag.
    bool complete = false;
};

namespace {
template <typename F>
void Bind(F& f, HMODULE m, const char* name) {
    f = m ? reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(m, name))) : nullptr;
}

const CJpegEncoder::Api* LoadApi() {
    static CJpegEncoder::Api api;
    static std::once_flag once;
    // The first caller loads while others wait. A failed load is remembered too: later opens fail
    // the same way until the process restarts.
    std::call_once(once, [] {
        // The major versions in these names must match the FFmpeg headers compiled against,
        // because the code reads and writes AVCodecContext, AVFrame and AVPacket fields directly.
        HMODULE util = ::LoadLibraryW(L"avutil-57.dll");
        HMODULE codec = ::LoadLibraryW(L"avcodec-59.dll");
        Bind(api.findEncoder, codec, "avcodec_find_encoder");
        Bind(api.allocContext, codec, "avcodec_alloc_context3");
        Bind(api.open, codec, "avcodec_open2");
        Bind(api.sendFrame, codec, "avcodec_send_frame");
        Bind(api.receivePacket, codec, "avcodec_receive_packet");
        Bind(api.freeContext, codec, "avcodec_free_context");
        Bind(api.packetAlloc, codec, "av_packet_alloc");
        Bind(api.packetFree, codec, "av_packet_free");
        Bind(api.packetUnref, codec, "av_packet_unref");
        Bind(api.frameAlloc, util, "av_frame_alloc");
        Bind(api.frameFree, util, "av_frame_free");
        api.complete = api.findEncoder && api.allocContext && api.open && api.sendFrame && api.receivePacket &&
                       api.freeContext && api.packetAlloc && api.packetFree && api.packetUnref && api.frameAlloc &&
                       api.frameFree;
    });
    return &api;
}
}  // namespace

CJpegEncoder::~CJpegEncoder() { Close(); }

void CJpegEncoder::Close() {
    // A null m_api means nothing is held, so repeated calls do nothing.
    if (!m_api) return;
    AVCodecContext* c = static_cast<AVCodecContext*>(m_context);
    AVFrame* f = static_cast<AVFrame*>(m_frame);
    AVPacket* p = static_cast<AVPacket*>(m_packet);
    if (c) m_api->freeContext(&c);
    // The frame's planes belong to the caller's picture; with no buffer references set,
    // av_frame_free leaves them alone.
    if (f) m_api->frameFree(&f);
    if (p) m_api->packetFree(&p);
    m_context = m_frame = m_packet = nullptr;
    m_api = nullptr;
}

bool CJpegEncoder::Open(int width, int height, bool chroma422, std::string* error) {
    return OpenLayout(width, height, 2, chroma422 ? 1 : 2, error);
}

bool CJpegEncoder::OpenLayout(int width, int height, int widthDivisor, int heightDivisor, std::string* error) {
    // Any earlier encoder is gone from here on, even if this open then fails.
    Close();
    AVPixelFormat format;
    if (widthDivisor == 2 && heightDivisor == 2) format = AV_PIX_FMT_YUVJ420P;
    else if (widthDivisor == 2 && heightDivisor == 1) format = AV_PIX_FMT_YUVJ422P;
    else if (widthDivisor == 1 && heightDivisor == 1) format = AV_PIX_FMT_YUVJ444P;
    else {
        if (error) *error = "no such chroma layout";
        return false;
    }
    const Api* api = LoadApi();
    if (!api->complete) {
        if (error) *error = "avcodec-59.dll or avutil-57.dll with the Motion-JPEG encoder was not found";
        return false;
    }
    const AVCodec* codec = api->findEncoder(AV_CODEC_ID_MJPEG);
    if (!codec) {
        if (error) *error = "the FFmpeg build has no Motion-JPEG encoder";
        return false;
    }
    // Set before the allocations so that Close can free whichever of them succeeded.
    m_api = api;
    AVCodecContext* c = api->allocContext(codec);
    m_context = c;
    m_frame = api->frameAlloc();
    m_packet = api->packetAlloc();
    if (!c || !m_frame || !m_packet) {
        Close();
        if (error) *error = "out of memory";
        return false;
    }
    c->width = width;
    c->height = height;
    c->pix_fmt = format;
    c->color_range = AVCOL_RANGE_JPEG;
    c->time_base.num = 1;
    c->time_base.den = 25;
    // Makes the encoder take its quantiser from each frame's quality field instead of steering
    // towards a bit rate.
    c->flags |= AV_CODEC_FLAG_QSCALE;
    // Frame threading would delay output, but Encode expects the packet right after sending its
    // frame.
    c->thread_count = 1;
    if (api->open(c, codec, nullptr) < 0) {
        Close();
        if (error) *error = "the Motion-JPEG encoder did not open";
        return false;
    }
    return true;
}

bool CJpegEncoder::Encode(const YuvPicture& picture, int quality, std::vector<uint8_t>* jpeg) {
    if (!m_api || !jpeg) return false;
    AVCodecContext* c = static_cast<AVCodecContext*>(m_context);
    AVFrame* f = static_cast<AVFrame*>(m_frame);
    AVPacket* p = static_cast<AVPacket*>(m_packet);
    // The chroma layout must also be the one given to Open: the format comes from the context, the
    // strides from the picture.
    if (picture.width != c->width || picture.height != c->height) return false;
    f->format = c->pix_fmt;
    f->width = picture.width;
    f->height = picture.height;
    f->data[0] = const_cast<uint8_t*>(picture.y.data());
    f->data[1] = const_cast<uint8_t*>(picture.u.data());
    f->data[2] = const_cast<uint8_t*>(picture.v.data());
    f->linesize[0] = picture.yStride();
    f->linesize[1] = picture.uvStride();
    f->linesize[2] = picture.uvStride();
    // FFmpeg wants lambda units, 118 per quantiser step, so quality 2 becomes 236.
    f->quality = FF_QP2LAMBDA * quality;
    f->pts = m_pts++;
    if (m_api->sendFrame(c, f) < 0) return false;
    if (m_api->receivePacket(c, p) < 0) return false;
    // Copied before the unref below, which releases the packet's data.
    jpeg->assign(p->data, p->data + p->size);
    m_api->packetUnref(p);
    return !jpeg->empty();
}

bool CJpegEncoder::EncodeWithin(const YuvPicture& picture, int quality, size_t maxBytes, std::vector<uint8_t>* jpeg) {
    // With quality 5, a limit of 50000 and sizes 60000, 52000 and 48000, it stops at 7. If even 31
    // is too large, the result is false but jpeg still holds that last frame.
    for (int q = quality; q <= 31; ++q) {
        if (!Encode(picture, q, jpeg)) return false;
        if (jpeg->size() <= maxBytes) return true;
    }
    return false;
}
