#pragma once
// The decoder binding: FFmpeg's libavcodec and libavutil are loaded at run time from the
// program's own folder and their functions bound by name, so that a missing library only
// leaves the previews blank. One AVDecoder per player; BindDecoder runs on the
// user-interface thread before the player's threads start, the rest on the play thread.
// Opening and decoding are serialised across all players by the application's two decoder
// locks.
#include <windows.h>

extern "C" {
struct AVCodec;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AVDictionary;
}

// The process-wide module handles; empty when a library was not found.
struct DecoderLibraries {
    HMODULE hAvcodec = nullptr;
    HMODULE hAvutil = nullptr;
};

extern const wchar_t kAvcodecLibraryName[];   // "avcodec-59.dll"
extern const wchar_t kAvutilLibraryName[];    // "avutil-57.dll"

// Loads avutil, then avcodec, by full path from the program's folder (never by bare name)
// whenever either handle is still empty; the libraries stay loaded until the process ends.
// User-interface thread.
void LoadDecoderLibraries();
const DecoderLibraries& GetDecoderLibraries();

struct AVDecoder {
    AVCodecContext* m_pContext = nullptr;
    const AVCodec* m_pCodec = nullptr;
    AVFrame* m_pPicture = nullptr;   // the last good picture: its planes are what was drawn
    AVFrame* m_pScratch = nullptr;   // receives each decode, so a failure keeps m_pPicture
    AVPacket* m_pPacket = nullptr;

    const AVCodec* (*m_pfnFindDecoder)(int id) = nullptr;
    AVCodecContext* (*m_pfnAllocContext)(const AVCodec*) = nullptr;
    int (*m_pfnOpen)(AVCodecContext*, const AVCodec*, AVDictionary**) = nullptr;
    int (*m_pfnSendPacket)(AVCodecContext*, const AVPacket*) = nullptr;
    int (*m_pfnReceiveFrame)(AVCodecContext*, AVFrame*) = nullptr;
    void (*m_pfnFreeContext)(AVCodecContext**) = nullptr;
    AVPacket* (*m_pfnPacketAlloc)() = nullptr;
    void (*m_pfnPacketFree)(AVPacket**) = nullptr;
    AVFrame* (*m_pfnFrameAlloc)() = nullptr;
    void (*m_pfnFrameFree)(AVFrame**) = nullptr;
    void (*m_pfnFrameUnref)(AVFrame*) = nullptr;
    void (*m_pfnFrameMoveRef)(AVFrame*, AVFrame*) = nullptr;
};

// One decoded picture as the renderer takes it: YUV 4:2:0 planes, where chroma row r / 2
// serves picture row r. A 4:2:2 picture is handed out with its chroma stride doubled, so
// that every other chroma row is used: the colours stay right and no read leaves a plane.
struct DecodedPicture {
    const unsigned char* y = nullptr;
    const unsigned char* u = nullptr;
    const unsigned char* v = nullptr;
    int yStride = 0;
    int uvStride = 0;
    int width = 0;
    int height = 0;
};

// Binds the functions from the given libraries (the process-wide ones by default), finds
// the Motion-JPEG decoder and allocates the picture objects; logs "register all avcodec".
void BindDecoder(AVDecoder* decoder, const DecoderLibraries& libraries = GetDecoderLibraries());
// Allocates and opens the codec context: 1 opened, 0 not (also when one exists already).
int ResetAVDecoder(AVDecoder* decoder);
// Decodes one JPEG frame: 1 with a new picture in out, 0 when none came (the previous
// picture stays valid and is what out would have held before). Pictures in a layout the
// renderer cannot draw give 0.
int DecodeFrame(AVDecoder* decoder, const unsigned char* data, int length, DecodedPicture* out);
// The last good picture, or one with null planes before the first.
DecodedPicture GetLastPicture(const AVDecoder* decoder);
// Frees the context and the picture objects: the end of the play thread.
void ReleaseDecoder(AVDecoder* decoder);
