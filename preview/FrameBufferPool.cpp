#include "preview/FrameBufferPool.h"
#include <cstring>
#include <new>

FrameBuffer* CreateFrameBuffer() {
    FrameBuffer* node = new (std::nothrow) FrameBuffer();
    if (!node) return nullptr;
    node->m_pData = new (std::nothrow) unsigned char[CFrameBufferPool::kBufferSize];
    if (node->m_pData) {
        node->m_nCapacity = CFrameBufferPool::kBufferSize;
        node->m_nLength = CFrameBufferPool::kBufferSize;
    }
    return node;
}

void DeleteFrameBuffer(FrameBuffer* node) {
    if (!node) return;
    delete[] node->m_pData;
    delete node;
}

int CFrameBufferPool::AllocateBuffers() {
    for (int i = 0; i < kBufferCount; ++i) {
        FrameBuffer* node = new (std::nothrow) FrameBuffer();
        if (node) m_free.push_back(node);
    }
    return 0;
}

void CFrameBufferPool::FreeBuffers() {
    for (FrameBuffer* node : m_free) DeleteFrameBuffer(node);
    // The list holds plain pointers, so clearing it keeps a second call from deleting the nodes
    // again.
    m_free.clear();
    for (FrameBuffer* node : m_filled) DeleteFrameBuffer(node);
    m_filled.clear();
}

int CFrameBufferPool::PutFrame(const unsigned char* data, int length) {
    if (!data || length <= 0 || length > kBufferSize) return -1;
    CScopedLock lock(m_lock);
    if (m_free.empty()) return -1;
    FrameBuffer* node = m_free.front();
    if (node->m_nCapacity < length) {
        // Only a frame larger than any this buffer carried before allocates: at most one
        // buffer of the frame's size, as long as the stream stays in its sizes.
        int capacity = (length + kGrowStep - 1) / kGrowStep * kGrowStep;
        if (capacity > kBufferSize) capacity = kBufferSize;
        unsigned char* grown = new (std::nothrow) unsigned char[capacity];
        if (!grown) return -1;
        delete[] node->m_pData;
        node->m_pData = grown;
        node->m_nCapacity = capacity;
    }
    memcpy(node->m_pData, data, length);
    node->m_nLength = length;
    // splice moves the list node itself: nothing is allocated while the threads run.
    m_filled.splice(m_filled.end(), m_free, m_free.begin());
    return 0;
}

int CFrameBufferPool::GetFrame(FrameBuffer* node) {
    if (!node || !node->m_pData) return -1;
    CScopedLock lock(m_lock);
    if (m_filled.empty()) return -1;
    FrameBuffer* frame = m_filled.front();
    if (frame->m_nLength > node->m_nCapacity) return -1;
    memcpy(node->m_pData, frame->m_pData, frame->m_nLength);
    node->m_nLength = frame->m_nLength;
    // To the front: the next frame goes into this buffer, whose memory is already there.
    m_free.splice(m_free.begin(), m_filled, m_filled.begin());
    return 0;
}

int CFrameBufferPool::GetFilledCount() {
    CScopedLock lock(m_lock);
    return static_cast<int>(m_filled.size());
}

int CFrameBufferPool::GetBufferCount() {
    CScopedLock lock(m_lock);
    return static_cast<int>(m_filled.size() + m_free.size());
}

size_t CFrameBufferPool::GetAllocatedBytes() {
    CScopedLock lock(m_lock);
    size_t bytes = 0;
    for (const FrameBuffer* node : m_free) bytes += static_cast<size_t>(node->m_nCapacity);
    for (const FrameBuffer* node : m_filled) bytes += static_cast<size_t>(node->m_nCapacity);
    return bytes;
}
