/*
 * Checking and attaching a compressed code, decoding it into pages and
 * reading single values. Every reader is told how many bytes remain behind
 * its item, so a malformed code can make a read fail but never read past the
 * stored copy.
 */
#include "fendle_internal.h"
#include "utils_memory.h"

#include <string.h>

static int fendleGet16(const unsigned char *at)
{
    uint16_t be;
    memcpy(&be, at, 2);
    return fendleNtoh16(be);
}

/* The group count of methods 0 and 1 is a signed byte: 128..255 is no
 * count these readers accept. */
static int fendleSignedCount(unsigned char byte)
{
    return byte >= 128 ? (int)byte - 256 : (int)byte;
}

static void fendlePairOut(const unsigned char *item, int index, int *first, int *second)
{
    int a = fendleGet16(item + 1);
    int b = fendleGet16(item + 3);

    if (index % 2 == 0) {
        *first = a;
        *second = b;
    } else {
        *first = b;
        *second = a;
    }
}

int fendleGetValue(const fendleHandle *handle, const unsigned char *item, int remaining, int index,
                   int *value)
{
    int n;
    int size;

    if (remaining < 1 || index < 0)
        return -1;
    n = fendleSignedCount(item[0]);
    if (n == 0) {
        if (remaining < 3)
            return -1;
        *value = fendleGet16(item + 1);
        return 3;
    }
    if (n < 0 || index >= n)
        return -1;
    size = (n - 1) / 8 + 2;
    if (remaining < size)
        return -1;
    *value = (item[1 + index / 8] & (1u << (index % 8))) ? handle->ref[1] : handle->ref[0];
    return size;
}

int fendleGetPair(const fendleHandle *handle, const unsigned char *item, int remaining, int index,
                  int *first, int *second)
{
    int n;
    int k;
    int size;
    int v;

    if (remaining < 1 || index < 0)
        return -1;
    n = fendleSignedCount(item[0]);
    if (n == 0) {
        if (remaining < 5)
            return -1;
        fendlePairOut(item, index, first, second);
        return 5;
    }
    k = index / 2;
    if (n < 0 || k >= n)
        return -1;
    size = (n - 1) / 8 + 2;
    if (remaining < size)
        return -1;
    if (item[1 + k / 8] & (1u << (k % 8)))
        v = index % 2 == 0 ? handle->ref[2] : handle->ref[3];
    else
        v = index % 2 == 0 ? handle->ref[0] : handle->ref[1];
    *first = v;
    *second = v;
    return size;
}

int fendleGetTablePair(const fendleHandle *handle, const unsigned char *item, int remaining,
                       int index, int *first, int *second)
{
    const unsigned char *entry;
    int width = handle->width;
    int n;
    int k;
    int size;
    int code = 0;
    int j;

    if (remaining < 1 || index < 0)
        return -1;
    n = item[0];
    if (n == 0) {
        if (remaining < 5)
            return -1;
        fendlePairOut(item, index, first, second);
        return 5;
    }
    k = index / 2;
    if (k >= n || width < 1 || width > 8)
        return -1;
    size = (n * width - 1) / 8 + 2;
    if (remaining < size)
        return -1;
    for (j = 0; j < width; ++j) {
        int bit = width * k + j;
        if (item[1 + bit / 8] & (1u << (bit % 8)))
            code |= 1 << j;
    }
    /* Only dictionary entries that the header announces and the stored code
     * holds can stand behind a code. */
    if (!handle->data || handle->dataLength < 5 || code >= handle->data[4] ||
        5 + 5 * code + 5 > handle->dataLength)
        return -1;
    entry = handle->data + 5 + 5 * code;
    fendlePairOut(entry, index, first, second);
    return size;
}

/* Value at index within the item at pos, by the handle's method. */
static int fendleReadItem(const fendleHandle *handle, int pos, int index, int *value)
{
    const unsigned char *item = handle->data + pos;
    int remaining = handle->dataLength - pos;
    int second;

    switch (handle->method) {
    case 0:
        return fendleGetValue(handle, item, remaining, index, value);
    case 1:
        return fendleGetPair(handle, item, remaining, index, value, &second);
    default:
        return fendleGetTablePair(handle, item, remaining, index, value, &second);
    }
}

/* Values the item at pos stands for and its size; -1 when the code ends
 * before it. */
static int fendleItemSpan(const fendleHandle *handle, int pos, int *values, int *bytes)
{
    int n;
    int width = handle->method >= 2 ? handle->width : 1;

    if (pos < 0 || pos >= handle->dataLength)
        return -1;
    n = handle->data[pos];
    if (handle->method == 0) {
        *values = n == 0 ? 1 : n;
        *bytes = n == 0 ? 3 : (n - 1) / 8 + 2;
    } else {
        *values = n == 0 ? 2 : 2 * n;
        *bytes = n == 0 ? 5 : (n * width - 1) / 8 + 2;
    }
    return 0;
}

void fendleFreePages(fendleHandle *handle)
{
    int i;

    if (handle->pages) {
        for (i = 0; i < handle->pageCount; ++i)
            mfree(NULL, handle->pages[i]);
        mfree(NULL, handle->pages);
    }
    handle->pages = NULL;
    handle->pageCount = 0;
}

void fendleFreeCopy(fendleHandle *handle)
{
    mfree(NULL, handle->heapCopy);
    handle->heapCopy = NULL;
    handle->heapCapacity = 0;
    handle->data = NULL;
    handle->dataLength = 0;
}

void fendleRelease(fendleHandle *handle)
{
    fendleFreePages(handle);
    fendleFreeCopy(handle);
}

int fendleStoreCode(fendleHandle *handle, const unsigned char *code, int length)
{
    unsigned char *home;

    if (length <= handle->bufferSize - FENDLE_HANDLE_SIZE) {
        home = (unsigned char *)handle + FENDLE_HANDLE_SIZE;
        memmove(home, code, (size_t)length);
    } else if (handle->heapCopy && length <= handle->heapCapacity) {
        home = handle->heapCopy;
        memmove(home, code, (size_t)length);
    } else {
        /* The old copy goes only once the new one holds the code, so that a
         * failed allocation leaves the attached code readable. */
        home = (unsigned char *)mmalloc(NULL, (unsigned int)length + 1u);
        if (!home)
            return -1;
        memcpy(home, code, (size_t)length);
        mfree(NULL, handle->heapCopy);
        handle->heapCopy = home;
        handle->heapCapacity = length;
    }
    handle->data = home;
    handle->dataLength = length;
    return length;
}

int fendleDecodeAll(fendleHandle *handle)
{
    int32_t **table;
    int count;
    int pages;
    int p;
    int i;
    int pos;
    int base = 0;
    int values = 0;
    int bytes = 0;
    int haveItem = 0;
    int decoded = 0;

    if (!handle || !handle->data)
        return -1;
    count = handle->valueCount;
    pages = (count - 1) / FENDLE_PAGE_VALUES + 1;

    if (!handle->pages || handle->pageCount < pages) {
        table = (int32_t **)mmalloc(NULL, (unsigned int)(sizeof(int32_t *) * (size_t)(pages + 1)));
        if (!table)
            return -1;
        memset(table, 0, sizeof(int32_t *) * (size_t)(pages + 1));
        if (handle->pages) {
            memcpy(table, handle->pages, sizeof(int32_t *) * (size_t)handle->pageCount);
            mfree(NULL, handle->pages);
        }
        handle->pages = table;
        handle->pageCount = pages;
    }

    pos = handle->dataStart;
    for (p = 0; p < pages; ++p) {
        int end = FENDLE_PAGE_VALUES * p + FENDLE_PAGE_VALUES;
        int32_t *page = handle->pages[p];
        if (!page) {
            page = (int32_t *)mmalloc(NULL, (unsigned int)(sizeof(int32_t) * FENDLE_PAGE_VALUES));
            if (!page)
                break;
            handle->pages[p] = page;
        }
        if (end > count)
            end = count;
        for (i = FENDLE_PAGE_VALUES * p; i < end; ++i) {
            int v;
            while (!haveItem || i >= base + values) {
                if (haveItem) {
                    base += values;
                    pos += bytes;
                }
                if (fendleItemSpan(handle, pos, &values, &bytes) < 0)
                    return -1;
                haveItem = 1;
            }
            if (fendleReadItem(handle, pos, i - base, &v) <= 0)
                return -1;
            page[i % FENDLE_PAGE_VALUES] = v;
            ++decoded;
        }
    }
    return decoded == count ? 0 : -1;
}

int fendleDecompress(fendleHandle *handle, int flags, const void *code, int length)
{
    const unsigned char *bytes = (const unsigned char *)code;
    fendleHandle header;
    int start;

    if (!handle || !bytes || length <= 0)
        return -1;
    if (fendleChecksum(bytes + 1, length - 1) != bytes[0])
        return -1;
    if (length < 4)
        return -1;

    /* The header is read into a handle of its own and committed only after
     * the code is stored: a code that fails any check leaves the handle and
     * its attached code exactly as they were. */
    memset(&header, 0, sizeof(header));
    header.method = bytes[1] & 0x0F;
    header.width = bytes[1] >> 4;
    header.valueCount = fendleGet16(bytes + 2);

    if (header.method == 0 || header.method == 1) {
        int item = header.method == 0 ? 3 : 5;
        /* The references must be literals: a group here would stand for
         * references that do not exist yet. */
        if (length < 4 + 2 * item || bytes[4] != 0 || bytes[4 + item] != 0)
            return -1;
        if (header.method == 0) {
            if (fendleGetValue(&header, bytes + 4, length - 4, 0, &header.ref[0]) <= 0 ||
                fendleGetValue(&header, bytes + 7, length - 7, 0, &header.ref[1]) <= 0)
                return -1;
        } else {
            if (fendleGetPair(&header, bytes + 4, length - 4, 0, &header.ref[0], &header.ref[1]) <= 0 ||
                fendleGetPair(&header, bytes + 9, length - 9, 0, &header.ref[2], &header.ref[3]) <= 0)
                return -1;
        }
        start = 4 + 2 * item;
    } else {
        if (length < 5 || header.width < 1 || header.width > 8)
            return -1;
        start = 5 + 5 * bytes[4];
    }

    if (fendleStoreCode(handle, bytes, length) < 0)
        return -1;
    handle->method = header.method;
    handle->width = header.width;
    handle->valueCount = header.valueCount;
    memcpy(handle->ref, header.ref, sizeof(handle->ref));
    handle->dataStart = start;

    if (flags & FENDLE_DECODE_PAGES) {
        /* Pages of a half-decoded code would mix its values with those of
         * the code before; without pages, reads walk the code and answer -1
         * where it cannot give a value. */
        if (fendleDecodeAll(handle) < 0)
            fendleFreePages(handle);
    } else {
        fendleFreePages(handle);
    }
    return handle->valueCount;
}

int fendleRead(fendleHandle *handle, int index)
{
    int pos;
    int base = 0;
    int values;
    int bytes;
    int v;

    if (!handle)
        return -1;
    if (index < 0)
        return handle->valueCount;
    if (index >= handle->valueCount)
        return -1;

    if (handle->pages) {
        int p = index / FENDLE_PAGE_VALUES;
        if (p >= handle->pageCount || !handle->pages[p])
            return -1;
        return handle->pages[p][index % FENDLE_PAGE_VALUES];
    }

    if (!handle->data)
        return -1;
    pos = handle->dataStart;
    for (;;) {
        if (fendleItemSpan(handle, pos, &values, &bytes) < 0)
            return -1;
        if (index < base + values)
            return fendleReadItem(handle, pos, index - base, &v) > 0 ? v : -1;
        base += values;
        pos += bytes;
    }
}
