#pragma once
// CBeReader: a cursor over bytes that came from the node. It knows how many bytes are left
// and fails instead of reading past them; once a read has failed every later read fails
// too, so a handler can read a whole layout and check Ok() once before it acts on it.
// Numbers are big-endian 32-bit words or single bytes. Not tied to any thread.
#include <cstddef>
#include <cstdint>
#include <string>

class CBeReader {
public:
    CBeReader(const void* data, size_t size)
        : m_p(static_cast<const uint8_t*>(data)), m_size(data ? size : 0) {}

    bool Ok() const { return m_ok; }
    size_t Offset() const { return m_pos; }
    size_t Left() const { return m_ok ? m_size - m_pos : 0; }

    // Moves the cursor to an absolute offset; an offset past the end fails the reader.
    bool Seek(size_t offset) {
        if (!m_ok || offset > m_size) return Fail();
        m_pos = offset;
        return true;
    }

    bool Skip(size_t n) {
        if (!Need(n)) return false;
        m_pos += n;
        return true;
    }

    bool U8(uint8_t* out) {
        if (!Need(1)) return false;
        *out = m_p[m_pos++];
        return true;
    }

    bool U32(uint32_t* out) {
        if (!Need(4)) return false;
        const uint8_t* b = m_p + m_pos;
        *out = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
        m_pos += 4;
        return true;
    }

    bool I32(int32_t* out) {
        uint32_t v = 0;
        if (!U32(&v)) return false;
        *out = static_cast<int32_t>(v);
        return true;
    }

    // n raw bytes (they may hold NULs); fails when fewer are left.
    bool Bytes(size_t n, std::string* out) {
        if (!Need(n)) return false;
        out->assign(reinterpret_cast<const char*>(m_p + m_pos), n);
        m_pos += n;
        return true;
    }

    // A length-prefixed text whose length word counts its own four bytes. A length word
    // below 4 cannot be a text, so it fails the reader like an overrun does.
    bool Text(std::string* out) {
        uint32_t len = 0;
        if (!U32(&len)) return false;
        if (len < 4) return Fail();
        return Bytes(len - 4, out);
    }

    bool Fail() {
        m_ok = false;
        return false;
    }

private:
    bool Need(size_t n) {
        if (!m_ok || n > m_size - m_pos) return Fail();
        return true;
    }

    const uint8_t* m_p;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};
