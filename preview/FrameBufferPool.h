#pragma once
// CFrameBufferPool: carries compressed frames from a player's download thread (PutFrame) to
// its play thread (GetFrame) through a fixed set of buffers, first in, first out. A buffer
// takes memory only once it carries a frame, as much as its largest frame needs, and the
// buffer freed last is used first: a player whose play thread keeps up holds one or two
// frames' worth, however large the set. AllocateBuffers and FreeBuffers run on the owner's
// thread while neither worker runs.
#include "framework/CriticalSection.h"
#include <cstddef>
#include <list>

struct FrameBuffer {
    unsigned char* m_pData = nullptr;
    int m_nLength = 0;      // the frame's bytes once one is stored
    int m_nCapacity = 0;    // bytes that m_pData holds; 0 when its allocation failed
};

// A work buffer for the play thread: one node of the pool's size, or one without data
// when the allocation failed.
FrameBuffer* CreateFrameBuffer();
void DeleteFrameBuffer(FrameBuffer* node);

class CFrameBufferPool {
public:
    static constexpr int kBufferCount = 30;
    static constexpr int kBufferSize = 51200;

    CFrameBufferPool() = default;
    ~CFrameBufferPool() = default;   // frees no node: the owner calls FreeBuffers first
    CFrameBufferPool(const CFrameBufferPool&) = delete;
    CFrameBufferPool& operator=(const CFrameBufferPool&) = delete;

    // Creates the 30 buffers, each still without memory. Returns 0.
    int AllocateBuffers();
    // Frees every node of both lists.
    void FreeBuffers();
    // Copies a frame into the free buffer freed last, growing its memory to the frame: 0
    // queued, -1 when data is null, the length is not 1 to 51200 bytes, no buffer is free
    // or its memory cannot grow (the frame is dropped).
    int PutFrame(const unsigned char* data, int length);
    // Moves the oldest frame into node's buffer: 0 taken, -1 when the pool is empty or the
    // node cannot hold it.
    int GetFrame(FrameBuffer* node);

    // For tests and measurements: frames waiting, and buffers in all.
    int GetFilledCount();
    int GetBufferCount();
    // Bytes of frame memory the buffers hold.
    size_t GetAllocatedBytes();

    // Buffers grow in steps of this many bytes, so that frames of a stream whose sizes vary
    // a little reuse their memory.
    static constexpr int kGrowStep = 4096;

private:
    std::list<FrameBuffer*> m_filled;   // oldest first
    std::list<FrameBuffer*> m_free;
    CCriticalSection m_lock;
};
