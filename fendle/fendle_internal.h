/*
 * Inside of the codec: the decoder handle's layout and the functions the
 * exports are built from. Only fendle.h is public; the tests include this one
 * to check the pieces one by one.
 */
#ifndef FENDLE_INTERNAL_H
#define FENDLE_INTERNAL_H

#include "fendle.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Values in one decoded page. */
#define FENDLE_PAGE_VALUES 64

/* Decoder handle. Its bytes are zeroed by fendleOpen; everything it points to
 * is the library's except a caller's buffer that holds the handle itself. */
struct fendleHandle {
    int16_t bufferSize;     /* caller's buffer size; 0: the library owns the handle */
    uint8_t method;         /* low nibble of the code's method byte */
    uint8_t width;          /* high nibble: bits per code (method 2) */
    unsigned char *data;    /* attached code: inline area or heapCopy; null: none */
    int32_t dataLength;     /* bytes at data */
    unsigned char *heapCopy; /* heap home of codes that miss the inline area */
    int32_t heapCapacity;   /* code bytes heapCopy takes (allocated one more) */
    int32_t **pages;        /* decoded pages; pageCount + 1 entries, last null */
    int32_t pageCount;
    int32_t valueCount;     /* values the attached code stands for */
    int32_t ref[4];         /* references of methods 0 and 1 (see fendleDecompress) */
    int32_t dataStart;      /* offset of the first item behind the header */
};

/* Compression ------------------------------------------------------------- */

/* Fills values with up to max input values; the number taken, or -1. */
int fendleCollect(int *values, int max, fendleValueFn callback, void *user, int count);

int fendleCompressSingles(unsigned char *out, int outsize, int tolerance,
                          fendleValueFn callback, void *user, int count);
int fendleCompressPairs(unsigned char *out, int outsize, int tolerance,
                        fendleValueFn callback, void *user, int count);
int fendleCompressTable(unsigned char *out, int outsize, int tolerance,
                        fendleValueFn callback, void *user, int count);

/* Item writers: write at position within room bytes; return the bytes the
 * item now takes, or -1 when it does not fit. *groupCount receives the codes
 * in the group (0 after a literal). */
int fendlePutValue(int value, int *groupCount, unsigned char *position, int room);
int fendlePutPair(int first, int second, int *groupCount, unsigned char *position, int room);
int fendlePutCode(int width, int code, int *groupCount, unsigned char *position, int room);

/* XOR of length bytes (0 for length <= 0). */
unsigned char fendleChecksum(const unsigned char *bytes, int length);

/* Pair cluster of methods 1 and 2; the sort moves these as 20-byte elements. */
typedef struct fendlePairCluster {
    int32_t count;
    int32_t first;
    int32_t second;
    int32_t sumFirst;
    int32_t sumSecond;
} fendlePairCluster;

/* Descending by count: the second element's count minus the first's. */
int fendleCompareCount(const void *a, const void *b, void *context1, void *context2);

/* Rounding average of the clusters, held at 65535 so that a reference always
 * fits its 16-bit literal. */
int fendleAverage(int32_t sum, int32_t count);

/* Decompression ----------------------------------------------------------- */

int fendleStoreCode(fendleHandle *handle, const unsigned char *code, int length);
int fendleDecodeAll(fendleHandle *handle);
void fendleFreePages(fendleHandle *handle);
void fendleFreeCopy(fendleHandle *handle);
void fendleRelease(fendleHandle *handle);

/* Item readers: the item at item with remaining bytes behind its start; index
 * counts values within the item. Return the item's size (> 0) or -1. */
int fendleGetValue(const fendleHandle *handle, const unsigned char *item, int remaining,
                   int index, int *value);
int fendleGetPair(const fendleHandle *handle, const unsigned char *item, int remaining,
                  int index, int *first, int *second);
int fendleGetTablePair(const fendleHandle *handle, const unsigned char *item, int remaining,
                       int index, int *first, int *second);

#ifdef __cplusplus
}
#endif

#endif /* FENDLE_INTERNAL_H */
