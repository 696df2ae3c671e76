/*
 * Fendle - compact, checksummed storage of infra-red remote-control codes.
 *
 * An IR code is a list of up to FENDLE_MAX_VALUES timing values (each
 * 0..65535). fendleCompress() turns such a list into a self-contained byte
 * string; a decoder handle (fendleOpen / fendleDecompress / fendleRead /
 * fendleClose) gives random access to the values of such a string again.
 *
 * The library keeps no global state, opens no files and starts no threads.
 * Different handles may be used from different threads at the same time;
 * one handle must not be used by two threads at once. fendleCompress() is
 * re-entrant and allocates nothing.
 *
 * Every function reports failure as -1 (fendleOpen as a null handle); no
 * function logs or shows anything.
 *
 * Compressed code layout (all 16-bit numbers big-endian on every host):
 *   byte 0      XOR of bytes 1 .. length-1
 *   byte 1      low nibble: method (0, 1, 2); high nibble: code width
 *               (method 2 only, 1..8)
 *   bytes 2-3   number of values the code stands for
 *   bytes 4..   method header, then literal items and bit-packed code groups
 */
#ifndef FENDLE_H
#define FENDLE_H

#ifdef __cplusplus
extern "C" {
#endif

/* Callers that link against an import library may define FENDLE_API as
 * __declspec(dllimport); the exported names and ordinals are fixed by
 * Fendle.def, so nothing is needed on the library's side. */
#ifndef FENDLE_API
#define FENDLE_API
#endif

/* Ordinals of the exports, for callers that bind by ordinal
 * (GetProcAddress(module, MAKEINTRESOURCEA(FENDLE_ORDINAL_OPEN))). */
#define FENDLE_ORDINAL_COMPRESS   1
#define FENDLE_ORDINAL_OPEN       2
#define FENDLE_ORDINAL_CLOSE      3
#define FENDLE_ORDINAL_DECOMPRESS 4
#define FENDLE_ORDINAL_READ       5

/* Compression methods (fendleCompress's first argument). Any other value
 * selects FENDLE_METHOD_SINGLES. */
#define FENDLE_METHOD_SINGLES 0 /* two reference values, 1-bit codes */
#define FENDLE_METHOD_PAIRS   1 /* leader pair and two reference pairs, 1-bit codes */
#define FENDLE_METHOD_TABLE   2 /* dictionary of up to 2^w pairs, w-bit codes */

/* At most this many values are taken from the input of one compression. */
#define FENDLE_MAX_VALUES 1024

/* No code written by fendleCompress() is longer than this, whatever the
 * input: an output buffer of this size never makes it fail for room. */
#define FENDLE_CODE_BOUND 4096

/* fendleDecompress() flag: decode all values into pages at once, so that
 * every later fendleRead() is a direct lookup instead of a walk. */
#define FENDLE_DECODE_PAGES 0x100

/* Size in bytes of a decoder handle. A caller that places the handle in a
 * buffer of its own must give at least this many bytes; the bytes behind
 * the handle are used as an inline area for the code (see fendleOpen). It
 * equals sizeof(struct fendleHandle) of this x86-64 build; the library
 * checks that at compile time. */
#define FENDLE_HANDLE_SIZE 80

/* Largest caller buffer the handle records: its size lives in a signed
 * 16-bit field, so a larger buffer is used as this many bytes. */
#define FENDLE_BUFFER_MAX 32767

typedef struct fendleHandle fendleHandle;

/*
 * Value source of fendleCompress(): called as callback(user, count) again and
 * again with the same two arguments (the callback keeps its own position).
 * Each non-negative result is the next value; a negative result ends the
 * input. It is called at most FENDLE_MAX_VALUES times per compression.
 */
typedef int (*fendleValueFn)(void *user, int count);

/*
 * fendleCompress() - write the values of one IR code as a compressed code.
 *
 * method    FENDLE_METHOD_PAIRS, FENDLE_METHOD_TABLE, or anything else for
 *           FENDLE_METHOD_SINGLES.
 * out       output buffer (must not be null); owned by the caller. Nothing is
 *           written at or beyond out + outsize.
 * outsize   room in bytes at out. FENDLE_CODE_BOUND is always enough.
 * tolerance percentage 0..100 by which a value may differ from the reference
 *           that stands for it (|ref - v| <= ref * tolerance / 100). A value
 *           outside 0..100 means 50 for method 0 and 30 for methods 1 and 2.
 *           0 makes the compression lossless for values 0..65535.
 * callback  value source, or null to read the values from text.
 * user      passed to the callback; without a callback it points to text of
 *           count characters holding numbers (decimal, or hexadecimal after
 *           "0x"/"0X", an optional leading '-'), each followed by exactly one
 *           separator character. Must not be null in either case. The
 *           library does not keep it.
 * count     passed to the callback; without one, the length of the text.
 *
 * Only values 0..65535 survive a round trip: a value is stored as its low
 * 16 bits.
 *
 * Returns the length of the code in bytes, or -1 when out or user is null,
 * when method 0 finds fewer than two distinct clusters of values, or when the
 * code does not fit into outsize bytes (never a truncated length).
 */
FENDLE_API int fendleCompress(int method, void *out, int outsize, int tolerance,
                              fendleValueFn callback, void *user, int count);

/*
 * fendleOpen() - create an empty decoder handle.
 *
 * context   allocation context, passed to the allocator and otherwise unused;
 *           may be null.
 * buffer    optional caller memory for the handle, aligned for a pointer.
 * size      size of buffer in bytes.
 *
 * When buffer is null or size is below FENDLE_HANDLE_SIZE, the library
 * allocates the handle and fendleClose() frees it. Otherwise the handle is
 * placed at the start of buffer, which stays the caller's: fendleClose()
 * never frees it, and the caller must keep it alive until then. The bytes
 * behind the handle (at most FENDLE_BUFFER_MAX - FENDLE_HANDLE_SIZE of them;
 * a larger buffer is used only that far) hold any code that fits there, so
 * that decompressing it needs no heap memory.
 *
 * Returns the handle, or null when the allocation fails.
 */
FENDLE_API fendleHandle *fendleOpen(void *context, void *buffer, unsigned int size);

/*
 * fendleClose() - end a handle: free the library's copy of the code, the
 * decoded pages and, when the library allocated it, the handle itself. The
 * handle must not be used afterwards.
 *
 * Returns 0, or -1 for a null handle.
 */
FENDLE_API int fendleClose(fendleHandle *handle);

/*
 * fendleDecompress() - check a compressed code and attach a copy of it to the
 * handle, replacing any code attached before.
 *
 * handle    from fendleOpen().
 * flags     FENDLE_DECODE_PAGES to decode every value at once; other bits are
 *           ignored.
 * code      the compressed code; stays the caller's, who may discard it as
 *           soon as the call returns (the handle keeps its own copy, in the
 *           inline area of the caller's buffer or on the heap).
 * length    length of code in bytes.
 *
 * Returns the code's value count (0..65535), or -1 for a null handle, a null
 * code, a length of 0 or less, a wrong checksum, a header that cannot be read
 * or an allocation failure. On failure the handle is left exactly as it was.
 * A code whose body turns out to be malformed is still attached; reads of the
 * values it cannot give then return -1.
 */
FENDLE_API int fendleDecompress(fendleHandle *handle, int flags, const void *code, int length);

/*
 * fendleRead() - one value of the attached code.
 *
 * index     0 .. count-1 for a value; a negative index asks for the count.
 *
 * Returns the value (0..65535), the value count for a negative index, or -1
 * for a null handle, an index at or past the count, or a value the code
 * cannot give.
 */
FENDLE_API int fendleRead(fendleHandle *handle, int index);

#ifdef __cplusplus
}
#endif

#endif /* FENDLE_H */
