/*
 * Holds text in a std::basic_string and offers it through int lengths and positions, with Clamp
 * and ToIndex converting to and from size_t and -1 standing for not found. The fwk_detail
 * overloads choose the char or wchar_t run-time function, so one template serves both widths.
 * Format and AppendFormat end in FormatV, which measures the text and then writes it. GetBuffer
 * and ReleaseBuffer work through m_buf, and until the release the string keeps its old text.
 */
#pragma once
// CString (wide) and CStringA (narrow): value strings over std::basic_string with the
// subset of the familiar CString interface that the client uses. Unlike the ATL class,
// GetBuffer always hands out a private, NUL-terminated buffer that ReleaseBuffer copies back.
#include <windows.h>
#include <cstdarg>
#include <cwchar>
#include <cstdio>
#include <string>
#include <vector>
#include <algorithm>

namespace fwk_detail {
// The length functions use up ap, so a caller that formats afterwards must pass a copy, as FormatV
// does.
inline int FormatLength(const char* fmt, va_list ap) { return _vscprintf(fmt, ap); }
inline int FormatLength(const wchar_t* fmt, va_list ap) { return _vscwprintf(fmt, ap); }
inline int FormatInto(char* buf, size_t n, const char* fmt, va_list ap) { return _vsnprintf(buf, n, fmt, ap); }
inline int FormatInto(wchar_t* buf, size_t n, const wchar_t* fmt, va_list ap) { return _vsnwprintf(buf, n, fmt, ap); }
inline size_t Length(const char* s) { return s ? strlen(s) : 0; }
inline size_t Length(const wchar_t* s) { return s ? wcslen(s) : 0; }
inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
inline bool IsSpace(wchar_t c) { return iswspace(c) != 0; }
}  // namespace fwk_detail

template <typename Ch>
class CStringT {
public:
    using XCHAR = Ch;
    using PCXSTR = const Ch*;
    using StdString = std::basic_string<Ch>;

    CStringT() = default;
    CStringT(const Ch* s) : m_s(s ? s : StdString()) {}
    // Takes exactly n characters, so s must have that many; embedded NULs are kept.
    CStringT(const Ch* s, int n) : m_s(s && n > 0 ? StdString(s, n) : StdString()) {}
    CStringT(Ch c, int n = 1) : m_s(n > 0 ? n : 0, c) {}
    CStringT(const StdString& s) : m_s(s) {}

    operator const Ch*() const { return m_s.c_str(); }
    const Ch* GetString() const { return m_s.c_str(); }
    const StdString& Str() const { return m_s; }
    int GetLength() const { return static_cast<int>(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    // at() throws std::out_of_range for an index outside the text; a negative one becomes a huge
    // size_t and throws as well.
    Ch GetAt(int i) const { return m_s.at(i); }
    Ch operator[](int i) const { return m_s.at(i); }
    void SetAt(int i, Ch c) { m_s.at(i) = c; }

    // Null empties the string. The right side is a finished copy before m_s changes, so s may
    // point into this string.
    CStringT& operator=(const Ch* s) { m_s = s ? s : StdString(); return *this; }
    CStringT& operator+=(const CStringT& o) { m_s += o.m_s; return *this; }
    CStringT& operator+=(const Ch* s) { if (s) m_s += s; return *this; }
    CStringT& operator+=(Ch c) { m_s += c; return *this; }
    void Append(const Ch* s) { if (s) m_s += s; }
    void AppendChar(Ch c) { m_s += c; }

    friend CStringT operator+(const CStringT& a, const CStringT& b) { return CStringT(a.m_s + b.m_s); }
    friend CStringT operator+(const CStringT& a, const Ch* b) { CStringT r(a); r += b; return r; }
    friend CStringT operator+(const Ch* a, const CStringT& b) { CStringT r(a); r += b; return r; }
    friend CStringT operator+(const CStringT& a, Ch b) { CStringT r(a); r += b; return r; }
    friend bool operator==(const CStringT& a, const CStringT& b) { return a.m_s == b.m_s; }
    friend bool operator==(const CStringT& a, const Ch* b) { return a.m_s == (b ? b : StdString()); }
    friend bool operator==(const Ch* a, const CStringT& b) { return b == a; }
    friend bool operator!=(const CStringT& a, const CStringT& b) { return !(a == b); }
    friend bool operator!=(const CStringT& a, const Ch* b) { return !(a == b); }
    friend bool operator<(const CStringT& a, const CStringT& b) { return a.m_s < b.m_s; }

    int Compare(const Ch* s) const { return m_s.compare(s ? s : StdString()); }
    int CompareNoCase(const Ch* s) const {
        CStringT a(*this), b(s);
        a.MakeLower(); b.MakeLower();
        return a.Compare(b);
    }

    // A negative start searches from 0, and one past the end finds nothing and gives -1.
    int Find(Ch c, int start = 0) const { return ToIndex(m_s.find(c, Clamp(start))); }
    int Find(const Ch* s, int start = 0) const {
        return s ? ToIndex(m_s.find(s, Clamp(start))) : -1;
    }
    int ReverseFind(Ch c) const { return ToIndex(m_s.rfind(c)); }
    int FindOneOf(const Ch* set) const { return set ? ToIndex(m_s.find_first_of(set)) : -1; }

    CStringT Left(int n) const { return CStringT(m_s.substr(0, Clamp(n))); }
    CStringT Right(int n) const {
        // For "abcde" and n = 2 the copy starts at 5 - 2 = 3 and gives "de". A larger n gives the
        // whole text, a negative one an empty string.
        size_t k = Clamp(n);
        return k >= m_s.size() ? *this : CStringT(m_s.substr(m_s.size() - k));
    }
    CStringT Mid(int first) const { return first >= GetLength() ? CStringT() : CStringT(m_s.substr(Clamp(first))); }
    CStringT Mid(int first, int count) const {
        // Only first is moved, not count: Mid(-2, 3) of "abcde" is "abc".
        if (first < 0) first = 0;
        if (first >= GetLength() || count <= 0) return CStringT();
        return CStringT(m_s.substr(first, count));
    }

    int Replace(const Ch* from, const Ch* to) {
        size_t fl = fwk_detail::Length(from);
        // An empty search text would match at every position and the loop would not end.
        if (fl == 0) return 0;
        StdString t = to ? to : StdString();
        int n = 0;
        // The search resumes after the inserted text, so replacing "a" by "aa" in "aa" makes two
        // replacements and stops at "aaaa".
        for (size_t p = m_s.find(from); p != StdString::npos; p = m_s.find(from, p + t.size())) {
            m_s.replace(p, fl, t);
            ++n;
        }
        return n;
    }
    int Replace(Ch from, Ch to) {
        int n = 0;
        for (auto& c : m_s) if (c == from) { c = to; ++n; }
        return n;
    }
    int Remove(Ch c) {
        size_t before = m_s.size();
        m_s.erase(std::remove(m_s.begin(), m_s.end(), c), m_s.end());
        return static_cast<int>(before - m_s.size());
    }
    int Delete(int index, int count = 1) {
        if (index >= 0 && index < GetLength() && count > 0) m_s.erase(index, count);
        return GetLength();
    }
    int Insert(int index, const Ch* s) {
        // An index out of range is pulled to the nearest end, whereas Delete ignores one.
        if (s) m_s.insert(static_cast<size_t>(index < 0 ? 0 : (index > GetLength() ? GetLength() : index)), s);
        return GetLength();
    }

    CStringT& TrimLeft() {
        size_t i = 0;
        while (i < m_s.size() && fwk_detail::IsSpace(m_s[i])) ++i;
        m_s.erase(0, i);
        return *this;
    }
    CStringT& TrimRight() {
        while (!m_s.empty() && fwk_detail::IsSpace(m_s.back())) m_s.pop_back();
        return *this;
    }
    CStringT& Trim() { return TrimRight().TrimLeft(); }
    CStringT& MakeLower() { for (auto& c : m_s) c = Lower(c); return *this; }
    CStringT& MakeUpper() { for (auto& c : m_s) c = Upper(c); return *this; }

    // Returns the next token after *pos, skipping leading delimiters; empty and pos -1 at the end.
    CStringT Tokenize(const Ch* delims, int& pos) const {
        if (pos < 0) return CStringT();
        size_t b = m_s.find_first_not_of(delims, Clamp(pos));
        if (b == StdString::npos) { pos = -1; return CStringT(); }
        size_t e = m_s.find_first_of(delims, b);
        if (e == StdString::npos) e = m_s.size();
        // Steps over the delimiter. For "a,b" split at "," the calls give "a" with pos 2, "b" with
        // pos 4, then an empty string with pos -1. Adjacent delimiters yield no empty token.
        pos = static_cast<int>(e + 1);
        return CStringT(m_s.substr(b, e - b));
    }

    // Arguments after fmt are not converted to pointers, so pass GetString() for a CStringT.
    void Format(const Ch* fmt, ...) {
        va_list ap;
        va_start(ap, fmt);
        FormatV(fmt, ap);
        va_end(ap);
    }
    void AppendFormat(const Ch* fmt, ...) {
        CStringT t;
        va_list ap;
        va_start(ap, fmt);
        t.FormatV(fmt, ap);
        va_end(ap);
        m_s += t.m_s;
    }
    void FormatV(const Ch* fmt, va_list ap) {
        va_list copy;
        va_copy(copy, ap);
        int n = fwk_detail::FormatLength(fmt, copy);
        va_end(copy);
        if (n < 0) { m_s.clear(); return; }
        std::vector<Ch> buf(static_cast<size_t>(n) + 1);
        // The text is built in buf before m_s changes, so the arguments may point into this very
        // string.
        fwk_detail::FormatInto(buf.data(), buf.size(), fmt, ap);
        buf[n] = 0;
        m_s.assign(buf.data(), n);
    }

    Ch* GetBuffer(int minLength = 0) {
        m_buf.assign(m_s.begin(), m_s.end());
        // For "abc" and minLength 10 the buffer gets 11 elements: 10 to write and the final NUL.
        // Another GetBuffer call refills it from m_s, discards unreleased edits and may invalidate
        // the earlier pointer.
        if (static_cast<int>(m_buf.size()) < minLength) m_buf.resize(minLength);
        m_buf.push_back(0);
        return m_buf.data();
    }
    void ReleaseBuffer(int newLength = -1) {
        // Without a GetBuffer before it, m_buf is empty and the text stays as it is.
        if (m_buf.empty()) return;
        // A negative length takes the text up to its first NUL. A given length is cut to the
        // buffer's room, so 50 in a buffer made for 10 becomes 10.
        size_t n = newLength >= 0 ? static_cast<size_t>(newLength) : fwk_detail::Length(m_buf.data());
        if (n > m_buf.size() - 1) n = m_buf.size() - 1;
        m_s.assign(m_buf.data(), n);
        m_buf.clear();
    }

private:
    static size_t Clamp(int i) { return i < 0 ? 0 : static_cast<size_t>(i); }
    static int ToIndex(size_t p) { return p == StdString::npos ? -1 : static_cast<int>(p); }
    // Only A to Z change, whatever the locale, so CompareNoCase treats accented capitals and their
    // small letters as different.
    static Ch Lower(Ch c) { return (c >= 'A' && c <= 'Z') ? static_cast<Ch>(c + 32) : c; }
    static Ch Upper(Ch c) { return (c >= 'a' && c <= 'z') ? static_cast<Ch>(c - 32) : c; }

    StdString m_s;
    std::vector<Ch> m_buf;
};

using CString = CStringT<wchar_t>;
using CStringW = CStringT<wchar_t>;
using CStringA = CStringT<char>;
