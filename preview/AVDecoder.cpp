#include "preview/AVDecoder.h"
#include "app/Helpers.h"
#include "app/LogFile.h"
#include "app/PexoraApp.h"
#include "framework/CriticalSection.h"
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

const wchar_t kAvcodecLibraryName[] = L"avcodec-59.dll";
const wchar_t kAvutilLibraryName[] = L"avutil-57.dll";

namespace {
DecoderLibraries g_libraries;
bool g_registered = false;

template <typename F>
void Bind(F& entry, HMODULE module, const char* name) {
    entry = module ? reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name))) : nullptr;
}

bool FillPicture(const AVFrame* f, DecodedPicture* out) {
    if (!f->data[0] || !f->data[1] || !f->data[2] || f->width <= 0 || f->height <= 0) return false;
    if (f->linesize[1] != f->linesize[2]) return false;
    int chromaRowStep;
    switch (f->format) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
        chromaRowStep = 1;
        break;
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_YUVJ422P:
        chromaRowStep = 2;
        break;
    default:
        // 4:4:4, 4:4:0, grey and the rest would need a converter of their own; drawing them
        // as 4:2:0 would show wrong colours, so they are not drawn.
        return false;
    }
    out->y = f->data[0];
    out->u = f->data[1];
    out->v = f->data[2];
    out->yStride = f->linesize[0];
    out->uvStride = f->linesize[1] * chromaRowStep;
    out->width = f->width;
    out->height = f->height;
    return true;
}
}  // namespace

void LoadDecoderLibraries() {
    if (g_libraries.hAvutil && g_libraries.hAvcodec) return;
    // Only the copies that ship beside the program: a bare name would let the working
    // folder or PATH supply a library of the same name (library planting). The altered
    // search path makes avcodec's own import of avutil resolve from that folder too.
    const std::wstring folder = GetModuleDirW();
    if (folder.empty()) return;
    auto load = [&folder](const wchar_t* name) {
        return ::LoadLibraryExW((folder + name).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    };
    if (!g_libraries.hAvutil) g_libraries.hAvutil = load(kAvutilLibraryName);
    if (!g_libraries.hAvcodec) g_libraries.hAvcodec = load(kAvcodecLibraryName);
}

const DecoderLibraries& GetDecoderLibraries() { return g_libraries; }

void BindDecoder(AVDecoder* d, const DecoderLibraries& libs) {
    if (!d) return;
    if (!g_registered) {
        // Codecs register themselves since FFmpeg 4; the old entry is still looked for so
        // that an older library would be prepared the way it needs.
        void (*registerAll)() = nullptr;
        Bind(registerAll, libs.hAvcodec, "avcodec_register_all");
        if (registerAll) registerAll();
        g_registered = true;
    }
    Bind(d->m_pfnFindDecoder, libs.hAvcodec, "avcodec_find_decoder");
    Bind(d->m_pfnAllocContext, libs.hAvcodec, "avcodec_alloc_context3");
    Bind(d->m_pfnOpen, libs.hAvcodec, "avcodec_open2");
    Bind(d->m_pfnSendPacket, libs.hAvcodec, "avcodec_send_packet");
    Bind(d->m_pfnReceiveFrame, libs.hAvcodec, "avcodec_receive_frame");
    Bind(d->m_pfnFreeContext, libs.hAvcodec, "avcodec_free_context");
    Bind(d->m_pfnPacketAlloc, libs.hAvcodec, "av_packet_alloc");
    Bind(d->m_pfnPacketFree, libs.hAvcodec, "av_packet_free");
    Bind(d->m_pfnFrameAlloc, libs.hAvutil, "av_frame_alloc");
    Bind(d->m_pfnFrameFree, libs.hAvutil, "av_frame_free");
    Bind(d->m_pfnFrameUnref, libs.hAvutil, "av_frame_unref");
    Bind(d->m_pfnFrameMoveRef, libs.hAvutil, "av_frame_move_ref");

    if (d->m_pfnFindDecoder && d->m_pfnFrameAlloc) {
        d->m_pCodec = d->m_pfnFindDecoder(AV_CODEC_ID_MJPEG);
        if (!d->m_pPicture) d->m_pPicture = d->m_pfnFrameAlloc();
        if (!d->m_pScratch) d->m_pScratch = d->m_pfnFrameAlloc();
    }
    if (d->m_pfnPacketAlloc && !d->m_pPacket) d->m_pPacket = d->m_pfnPacketAlloc();
    CLogFile::GetInstance()->Write("register all avcodec");
}

int ResetAVDecoder(AVDecoder* d) {
    if (!d) return 0;
    CScopedLock lock(theApp.m_csDecoderOpen);
    if (d->m_pContext || !d->m_pfnAllocContext || !d->m_pfnOpen) return 0;
    d->m_pContext = d->m_pfnAllocContext(d->m_pCodec);
    if (!d->m_pContext) return 0;
    AVCodecContext* c = d->m_pContext;
    // The settings a Motion-JPEG stream of the transmitters was always opened with; the
    // decoder reads size and format from each frame and needs none of them. No size is
    // given, though: the decoder takes a first picture less than three quarters as tall as
    // the context's size for one field of an interlaced picture, and would then drop every
    // other frame of a small stream and weave the rest in pairs.
    c->flags |= AV_CODEC_FLAG_TRUNCATED;
    c->bit_rate = 2048000;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base.num = 1;
    c->time_base.den = 30;
    c->gop_size = 12;
    c->max_b_frames = 3;
    return d->m_pfnOpen(c, d->m_pCodec, nullptr) >= 0 ? 1 : 0;
}

int DecodeFrame(AVDecoder* d, const unsigned char* data, int length, DecodedPicture* out) {
    if (!d || !data || length <= 0 || !out) return 0;
    CScopedLock lock(theApp.m_csDecode);
    if (!d->m_pContext || !d->m_pPacket || !d->m_pScratch || !d->m_pPicture || !d->m_pfnSendPacket ||
        !d->m_pfnReceiveFrame || !d->m_pfnFrameUnref || !d->m_pfnFrameMoveRef)
        return 0;
    try {
        d->m_pPacket->data = const_cast<unsigned char*>(data);
        d->m_pPacket->size = length;
        int sent = d->m_pfnSendPacket(d->m_pContext, d->m_pPacket);
        if (sent == AVERROR(EAGAIN)) {
            // A picture of an earlier packet was never taken: drop it and try once more.
            d->m_pfnReceiveFrame(d->m_pContext, d->m_pScratch);
            d->m_pfnFrameUnref(d->m_pScratch);
            sent = d->m_pfnSendPacket(d->m_pContext, d->m_pPacket);
        }
        d->m_pPacket->data = nullptr;
        d->m_pPacket->size = 0;
        if (sent < 0) return 0;
        int received = d->m_pfnReceiveFrame(d->m_pContext, d->m_pScratch);
        if (received < 0) return 0;
        DecodedPicture picture;
        if (!FillPicture(d->m_pScratch, &picture)) {
            d->m_pfnFrameUnref(d->m_pScratch);
            return 0;
        }
        // Only now is the previous picture let go: until here its planes were still what
        // the renderers redraw.
        d->m_pfnFrameUnref(d->m_pPicture);
        d->m_pfnFrameMoveRef(d->m_pPicture, d->m_pScratch);
        *out = picture;
        return 1;
    } catch (...) {
        return 0;
    }
}

DecodedPicture GetLastPicture(const AVDecoder* d) {
    DecodedPicture picture;
    if (d && d->m_pPicture) FillPicture(d->m_pPicture, &picture);
    return picture;
}

void ReleaseDecoder(AVDecoder* d) {
    if (!d) return;
    if (d->m_pContext && d->m_pfnFreeContext) d->m_pfnFreeContext(&d->m_pContext);
    if (d->m_pfnFrameFree) {
        if (d->m_pPicture) d->m_pfnFrameFree(&d->m_pPicture);
        if (d->m_pScratch) d->m_pfnFrameFree(&d->m_pScratch);
    }
    if (d->m_pPacket && d->m_pfnPacketFree) d->m_pfnPacketFree(&d->m_pPacket);
}
