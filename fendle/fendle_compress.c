/*
 * The three compression methods. Everything a compression needs lives in the
 * call's own frame (about 10 KB) and the caller's output buffer: nothing is
 * allocated, so fendleCompress is re-entrant.
 */
#include "fendle_internal.h"
#include "utils_memory.h"
#include "utils_params.h"

#include <string.h>

/* Codes in a group before it is closed (its count byte stays below 128). */
#define FENDLE_GROUP_MAX 127
#define FENDLE_VALUE_CLUSTERS 32
/* 1024 values make at most 512 pairs, so the table can fill up. Pairs that match nothing after
   that are left uncounted and are written as literals unless a dictionary entry fits them. */
#define FENDLE_PAIR_CLUSTERS 256

/* A running group of similar values. The sum and count are kept so that value, the reference for
   the next comparison, can be averaged again after each new member. */
typedef struct fendleValueCluster {
    int32_t count;
    int32_t value;
    int32_t sum;
} fendleValueCluster;

/* Output state shared by the methods while they write items. */
typedef struct fendleWriter {
    unsigned char *out;
    int size;      /* room the caller gave */
    /* While a group is open this stays on the group's count byte; groupSize is added only when the
       group closes. */
    int pos;       /* write position */
    int groupOpen; /* a code group starts at pos */
    int groupSize; /* bytes of the open group */
    int ncnt;      /* codes in the open group */
    int failed;    /* an item did not fit */
} fendleWriter;

/* Inputs are arbitrary 32-bit numbers (a callback may give anything), so the
 * cluster arithmetic wraps like 32-bit hardware instead of overflowing. */
static int32_t fendleWrapAdd(int32_t a, int32_t b)
{
    return (int32_t)((uint32_t)a + (uint32_t)b);
}

static int32_t fendleWrapMul(int32_t a, int32_t b)
{
    return (int32_t)((uint32_t)a * (uint32_t)b);
}

/* |r - v| <= r * t / 100: v lies within the tolerance of reference r. */
static int fendleNear(int32_t r, int32_t v, int tolerance)
{
    /* The limit is taken from the reference, so the argument order matters. At 30 percent,
       reference 600 accepts 420 to 780, but reference 420 does not accept 600, since 420 * 30 /
       100 is 126 and the distance is 180. The division drops fractions, and tolerance 0 leaves
       only equality. */
    int32_t d = (int32_t)((uint32_t)r - (uint32_t)v);
    if (d < 0)
        d = (int32_t)(0u - (uint32_t)d);
    return d <= fendleWrapMul(r, tolerance) / 100;
}

int fendleAverage(int32_t sum, int32_t count)
{
    /* The count must not be 0. Halves round up, and count / 2 is itself cut down, so a sum of 10
       over 3 members gives 4: the quotient is 3 and the remainder 1 reaches 3 / 2 = 1. */
    int32_t q = sum / count;

    /* A lone member rounds up by one (sum % 1 >= 1 / 2), which would turn
     * 65535 into 65536, stored as 0: a reference is held at 65535. */
    if (q >= 65535)
        return 65535;
    if (sum % count >= count / 2)
        ++q;
    return q;
}

unsigned char fendleChecksum(const unsigned char *bytes, int length)
{
    /* Because byte 0 stores this XOR of the bytes behind it, the XOR over a whole valid code is 0. */
    unsigned char x = 0;
    int i;

    for (i = 0; i < length; ++i)
        x ^= bytes[i];
    return x;
}

int fendleCompareCount(const void *a, const void *b, void *context1, void *context2)
{
    (void)context1;
    (void)context2;
    /* Positive when b has more members, which sorts the most frequent pairs first. Counts are at
       most 512, so the subtraction cannot overflow. */
    return ((const fendlePairCluster *)b)->count - ((const fendlePairCluster *)a)->count;
}

int fendleCollect(int *values, int max, fendleValueFn callback, void *user, int count)
{
    const char *text = (const char *)user;
    int n = 0;
    int pos = 0;

    if (!values || max <= 0)
        return -1;
    if (callback) {
        /* The limit is tested before the call, so a source with more than max values is not asked
           for one that would be dropped. */
        while (n < max) {
            int v = callback(user, count);
            if (v < 0)
                break;
            values[n++] = v;
        }
        return n;
    }
    if (!text)
        return 0;
    while (n < max && pos < count) {
        /* length goes in as the characters left and is used afterwards as the characters consumed.
           For "560,1120" with count 8, the first number takes 3 and moves pos to 4, the second
           takes 4 and moves it to 9, which ends the loop with two values. */
        int length = count - pos;
        int v = utlParseInt(text + pos, &length);
        if (length <= 0)
            break;
        values[n++] = v;
        /* Exactly one character, whatever it is, separates two numbers. */
        pos += length + 1;
    }
    return n;
}

static void fendlePut16(unsigned char *at, int value)
{
    /* The copy goes through memcpy because the target is often at an odd address. The mask keeps
       the low 16 bits, so 65536 is stored as 0. */
    uint16_t be = fendleHton16((uint16_t)(value & 0xFFFF));
    memcpy(at, &be, 2);
}

int fendlePutValue(int value, int *groupCount, unsigned char *position, int room)
{
    if (room < 3)
        return -1;
    /* The zero lead byte marks a literal: a written code group has a count of at least 1 there.
       Value 300 becomes 00 01 2C. */
    position[0] = 0;
    fendlePut16(position + 1, value);
    *groupCount = 0;
    return 3;
}

int fendlePutPair(int first, int second, int *groupCount, unsigned char *position, int room)
{
    if (room < 5)
        return -1;
    /* The same zero mark as for a single value, but with 5 bytes in all, so the item's length
       follows from the method and not from the item. The pair 9000, 4500 becomes 00 23 28 11 94. */
    position[0] = 0;
    fendlePut16(position + 1, first);
    fendlePut16(position + 3, second);
    *groupCount = 0;
    return 5;
}

int fendlePutCode(int width, int code, int *groupCount, unsigned char *position, int room)
{
    static const unsigned char mask[9] = {0x00, 0x01, 0x03, 0x07, 0x0F, 0x1F, 0x3F, 0x7F, 0xFF};
    unsigned char *bits = position + 1;
    int c;
    int bit;
    int size;
    int j;

    if (width < 1 || width > 8 || room < 1)
        return -1;
    /* The count byte at position is the group's whole state: 0 means empty, and each call finds
       the next free bit from it. The caller must therefore pass the group's start every time and
       have set that byte to 0 first. */
    c = position[0];
    if (c == 0) {
        if (room < 2)
            return -1;
        position[0] = 1;
        bits[0] = (unsigned char)(code & mask[width]);
        *groupCount = 1;
        return 2;
    }
    if (c >= 255)
        return -1;
    /* One count byte plus the bits rounded up to whole bytes. With width 3, the third code needs 9
       bits: (9 - 1) / 8 + 2 = 3 bytes. */
    size = (width * (c + 1) - 1) / 8 + 2;
    if (size > room)
        return -1;
    position[0] = (unsigned char)(c + 1);
    /* Codes are packed from the lowest bit upwards. With width 3, the third code starts at bit 6
       and puts two bits into the first byte and its last bit into the second. */
    bit = c * width;
    if (bit % 8 == 0) {
        bits[bit / 8] = (unsigned char)(code & mask[width]);
    } else {
        /* The code runs into a byte not yet used, so that byte is cleared first; otherwise old
           contents of the caller's buffer would stay in its unused bits and enter the code. */
        if (bit % 8 + width > 8)
            bits[bit / 8 + 1] = 0;
        for (j = 0; j < width; ++j, ++bit) {
            unsigned char m = (unsigned char)(1u << (bit % 8));
            if ((code >> j) & 1)
                bits[bit / 8] |= m;
            else
                bits[bit / 8] &= (unsigned char)~m;
        }
    }
    *groupCount = c + 1;
    return size;
}

static void fendleWriterStart(fendleWriter *w, unsigned char *out, int size, int pos)
{
    /* pos is the size of the method's header. The writer does not fill the bytes before it; each
       method does that itself. */
    w->out = out;
    w->size = size;
    w->pos = pos;
    w->groupOpen = 0;
    w->groupSize = 0;
    w->ncnt = 0;
    w->failed = 0;
}

static void fendleWriteCode(fendleWriter *w, int width, int code)
{
    int size;

    /* A failure sticks: later items are skipped, so the methods need not test each write and
       fendleFinish reports it once. */
    if (w->failed)
        return;
    if (!w->groupOpen) {
        if (w->pos >= w->size) {
            w->failed = 1;
            return;
        }
        w->out[w->pos] = 0;
        w->groupOpen = 1;
    }
    size = fendlePutCode(width, code, &w->ncnt, w->out + w->pos, w->size - w->pos);
    if (size < 0) {
        w->failed = 1;
        return;
    }
    w->groupSize = size;
    /* A full group is closed here and the next code opens a new one. With width 1 such a group
       takes 17 bytes, with width 8 it takes 128. */
    if (w->ncnt == FENDLE_GROUP_MAX) {
        w->pos += size;
        w->groupOpen = 0;
        /* Cleared for the next group; past the room there is nothing to
         * clear, and the next code's group sets it anyway. */
        if (w->pos < w->size)
            w->out[w->pos] = 0;
    }
}

static void fendleEndGroup(fendleWriter *w)
{
    /* This must run before a literal is written: pos still points at the open group's count byte,
       and the literal would overwrite the group. A closed group has already been added to pos, so
       a second call changes nothing. */
    if (w->groupOpen) {
        w->pos += w->groupSize;
        w->groupOpen = 0;
    }
}

static void fendleWriteValue(fendleWriter *w, int value)
{
    int size;

    if (w->failed)
        return;
    fendleEndGroup(w);
    size = fendlePutValue(value, &w->ncnt, w->out + w->pos, w->size - w->pos);
    if (size < 0)
        w->failed = 1;
    else
        w->pos += size;
}

static void fendleWritePair(fendleWriter *w, int first, int second)
{
    int size;

    if (w->failed)
        return;
    fendleEndGroup(w);
    size = fendlePutPair(first, second, &w->ncnt, w->out + w->pos, w->size - w->pos);
    if (size < 0)
        w->failed = 1;
    else
        w->pos += size;
}

/* Count and checksum go in last, over the complete code. */
static int fendleFinish(fendleWriter *w, int n)
{
    if (w->failed)
        return -1;
    /* The last group is usually still open and not yet in pos; without this call its bytes would
       be missing from both the checksum and the returned length. */
    fendleEndGroup(w);
    fendlePut16(w->out + 2, n);
    w->out[0] = fendleChecksum(w->out + 1, w->pos - 1);
    return w->pos;
}

static int fendlePairNear(const fendlePairCluster *c, int a, int b, int tolerance)
{
    return fendleNear(c->first, a, tolerance) && fendleNear(c->second, b, tolerance);
}

static void fendlePairAdd(fendlePairCluster *c, int a, int b)
{
    ++c->count;
    c->sumFirst = fendleWrapAdd(c->sumFirst, a);
    c->sumSecond = fendleWrapAdd(c->sumSecond, b);
}

static void fendlePairSettle(fendlePairCluster *c)
{
    /* The averages come from the full sums, not from the earlier averages, so rounding does not
       build up. The count must be above 0. */
    c->first = fendleAverage(c->sumFirst, c->count);
    c->second = fendleAverage(c->sumSecond, c->count);
}

int fendleCompressSingles(unsigned char *out, int outsize, int tolerance, fendleValueFn callback,
                          void *user, int count)
{
    int vncode[FENDLE_MAX_VALUES];
    fendleValueCluster vnbits[FENDLE_VALUE_CLUSTERS];
    fendleValueCluster *a;
    fendleValueCluster *b;
    fendleWriter w;
    int clusters = 0;
    int n;
    int i;
    int k;

    memset(vncode, 0, sizeof(vncode));
    memset(vnbits, 0, sizeof(vnbits));
    if (!out || !user)
        return -1;
    n = fendleCollect(vncode, FENDLE_MAX_VALUES, callback, user, count);
    if (n < 0)
        return -1;
    if (tolerance < 0 || tolerance > 100)
        tolerance = 50;

    /* The last value takes no part in the histogram. */
    for (i = 0; i < n - 1; ++i) {
        int v = vncode[i];
        /* The first cluster that accepts the value takes it, even if a later one is nearer. At
           tolerance 50, the inputs 560, 570, 1690 make cluster 0 with average 565 and, as 1690 is
           1125 away against a limit of 282, cluster 1. */
        for (k = 0; k < clusters; ++k) {
            if (fendleNear(vnbits[k].value, v, tolerance))
                break;
        }
        if (k < clusters) {
            ++vnbits[k].count;
            vnbits[k].sum = fendleWrapAdd(vnbits[k].sum, v);
            vnbits[k].value = fendleAverage(vnbits[k].sum, vnbits[k].count);
        } else if (clusters < FENDLE_VALUE_CLUSTERS) {
            vnbits[clusters].count = 1;
            vnbits[clusters].value = v;
            vnbits[clusters].sum = v;
            ++clusters;
        }
    }
    /* Both references are needed, so empty input, a single value or values that all fall into one
       cluster end here. */
    if (clusters < 2)
        return -1;

    a = &vnbits[0];
    b = &vnbits[1];
    /* Keeps the two largest clusters by replacing the smaller one, or b on a tie. With counts 5,
       3, 4 the third cluster replaces b. */
    for (k = 2; k < clusters; ++k) {
        if (vnbits[k].count > a->count || vnbits[k].count > b->count) {
            if (a->count < b->count)
                a = &vnbits[k];
            else
                b = &vnbits[k];
        }
    }
    /* A cluster with one member moves up by 1 here, so 1690 becomes 1691. At tolerance 0 the value
       then no longer matches and is written as a literal, which keeps it exact. */
    a->value = fendleAverage(a->sum, a->count);
    b->value = fendleAverage(b->sum, b->count);

    /* 4 header bytes and two literals of 3 bytes for the references, which the body follows
       directly. */
    if (outsize < 10)
        return -1;
    out[1] = 0;
    fendleWriterStart(&w, out, outsize, 4);
    fendleWriteValue(&w, a->value);
    fendleWriteValue(&w, b->value);
    /* All n values are encoded, including the last one that the histogram left out. A value near
       both references gets code 0, because a is tested first. */
    for (i = 0; i < n; ++i) {
        int v = vncode[i];
        if (fendleNear(a->value, v, tolerance))
            fendleWriteCode(&w, 1, 0);
        else if (fendleNear(b->value, v, tolerance))
            fendleWriteCode(&w, 1, 1);
        else
            fendleWriteValue(&w, v);
    }
    return fendleFinish(&w, n);
}

int fendleCompressPairs(unsigned char *out, int outsize, int tolerance, fendleValueFn callback,
                        void *user, int count)
{
    /* An odd count is at most 1023, so its last pair reads a zeroed entry. */
    int vncode[FENDLE_MAX_VALUES];
    fendlePairCluster vdouble[FENDLE_PAIR_CLUSTERS];
    fendlePairCluster *a = &vdouble[0];
    fendlePairCluster *b = &vdouble[1];
    fendlePairCluster *c = &vdouble[2];
    fendleWriter w;
    int run = 0;
    int n;
    int p;

    memset(vncode, 0, sizeof(vncode));
    memset(vdouble, 0, sizeof(vdouble));
    if (!out || !user)
        return -1;
    n = fendleCollect(vncode, FENDLE_MAX_VALUES, callback, user, count);
    if (n < 0)
        return -1;
    if (tolerance < 0 || tolerance > 100)
        tolerance = 30;

    /* The first pair of the input is the leader reference and the second seeds B; their counts are
       still 0 and rise when the training loop meets the same pairs. With fewer than four values,
       the zeroed array fills the gaps. */
    a->first = vncode[0];
    a->second = vncode[1];
    b->first = vncode[2];
    b->second = vncode[3];

    /* Training: only the pairs close behind a leader (run < 64 values) shape
     * B and C. */
    for (p = 0; p < n - 1; p += 2) {
        int x = vncode[p];
        int y = vncode[p + 1];
        if (fendlePairNear(a, x, y, tolerance)) {
            fendlePairAdd(a, x, y);
            /* The first two pairs leave the reference as it was read. At p = 0 the sum has one
               member, and averaging 9000 alone would give 9001. */
            if (p > 3)
                fendlePairSettle(a);
            run = 0;
        } else if (run >= 64) {
            run += 2;
        } else if (fendlePairNear(b, x, y, tolerance)) {
            fendlePairAdd(b, x, y);
            if (p > 3)
                fendlePairSettle(b);
            run += 2;
        } else if (c->count == 0) {
            /* C is the first pair close behind a leader that matches neither A nor B. If none
               turns up, C stays 0, 0 and matches only such a pair. */
            c->count = 1;
            c->first = x;
            c->second = y;
            c->sumFirst = x;
            c->sumSecond = y;
            run += 2;
        } else if (fendlePairNear(c, x, y, tolerance)) {
            fendlePairAdd(c, x, y);
            fendlePairSettle(c);
            run += 2;
        } else {
            run += 2;
        }
    }

    /* 4 header bytes and two pairs of 5 bytes, at offsets 4 and 9. */
    if (outsize < 14)
        return -1;
    out[1] = 1;
    fendleWriterStart(&w, out, outsize, 14);
    run = 0;
    /* Unlike training, this loop also takes the last value of an odd count, paired with a zero.
       The stored count stays odd, so the added zero is not counted as a value. */
    for (p = 0; p < n; p += 2) {
        int x = vncode[p];
        int y = vncode[p + 1];
        if (fendlePairNear(a, x, y, tolerance)) {
            /* A leader is written as a literal with the averaged reference, so slightly different
               leaders come out equal. It also restarts run, which must count as in training: 32
               pairs behind a leader, codes stop and pairs are written as they are. */
            fendleWritePair(&w, a->first, a->second);
            run = 0;
        } else {
            if (run >= 64)
                fendleWritePair(&w, x, y);
            else if (fendlePairNear(b, x, y, tolerance))
                fendleWriteCode(&w, 1, 0);
            else if (fendlePairNear(c, x, y, tolerance))
                fendleWriteCode(&w, 1, 1);
            else
                fendleWritePair(&w, x, y);
            run += 2;
        }
    }
    {
        /* The references did not change in the loop above, but they must be in place before
           fendleFinish, because the checksum covers them. */
        int unused;
        fendlePutPair(b->first, b->second, &unused, out + 4, 5);
        fendlePutPair(c->first, c->second, &unused, out + 9, 5);
    }
    return fendleFinish(&w, n);
}

int fendleCompressTable(unsigned char *out, int outsize, int tolerance, fendleValueFn callback,
                        void *user, int count)
{
    int vncode[FENDLE_MAX_VALUES];
    fendlePairCluster vdouble[FENDLE_PAIR_CLUSTERS];
    fendleWriter w;
    int clusters = 0;
    int chosen = 0;
    int width = 1;
    int entries;
    int n;
    int p;
    int k;
    int bits;

    memset(vncode, 0, sizeof(vncode));
    memset(vdouble, 0, sizeof(vdouble));
    if (!out || !user)
        return -1;
    n = fendleCollect(vncode, FENDLE_MAX_VALUES, callback, user, count);
    if (n < 0)
        return -1;
    if (tolerance < 0 || tolerance > 100)
        tolerance = 30;

    for (p = 0; p < n - 1; p += 2) {
        int x = vncode[p];
        int y = vncode[p + 1];
        for (k = 0; k < clusters; ++k) {
            if (fendlePairNear(&vdouble[k], x, y, tolerance))
                break;
        }
        if (k < clusters) {
            fendlePairAdd(&vdouble[k], x, y);
            /* Only a cluster with at least two members is averaged, so a pair that occurs once
               keeps its exact values. */
            fendlePairSettle(&vdouble[k]);
        } else if (clusters < FENDLE_PAIR_CLUSTERS) {
            vdouble[clusters].count = 1;
            vdouble[clusters].first = x;
            vdouble[clusters].second = y;
            vdouble[clusters].sumFirst = x;
            vdouble[clusters].sumSecond = y;
            ++clusters;
        }
    }

    /* The sort must come before the estimate and the header: the first entries become the
       dictionary, and a pair's code is its index after sorting. */
    utlQuickSort(vdouble, (int)sizeof(fendlePairCluster), clusters, fendleCompareCount, NULL, NULL);

    /* Dictionary width by estimated size: the smallest estimate wins and a
     * tie keeps the narrower width. */
    for (bits = 1; bits <= 8; ++bits) {
        int d = 1 << bits;
        /* Each entry costs 5 bytes, its codes cost their bits plus some group overhead, and pairs
           outside the dictionary cost 5 bytes per use. Counts 40, 20, 2 give 10 + 7 + 4 + 10 = 31
           for width 1 and 15 + 12 + 7 + 2 = 36 for width 2, so the third pair stays literal. */
        int est = 5 * (clusters < d ? clusters : d);
        for (k = 0; k < clusters; ++k) {
            if (k < d) {
                int t = bits * vdouble[k].count;
                est += t / 8 + 2 * (t / 256) + 2;
            } else {
                est += 5 * vdouble[k].count;
            }
        }
        if (chosen == 0 || est < chosen) {
            chosen = est;
            width = bits;
        }
    }
    entries = clusters < (1 << width) ? clusters : (1 << width);
    /* 512 input pairs never make 256 entries the cheapest choice, but the
     * entry count must fit its byte whatever the estimate says. */
    if (entries > 255)
        return -1;

    if (outsize < 5 + 5 * entries)
        return -1;
    /* Width 3 gives 0x32: the width in the high nibble, the method in the low one. */
    out[1] = (unsigned char)((width << 4) | 2);
    out[4] = (unsigned char)entries;
    for (k = 0; k < entries; ++k) {
        int unused;
        fendlePutPair(vdouble[k].first, vdouble[k].second, &unused, out + 5 + 5 * k, 5);
    }
    fendleWriterStart(&w, out, outsize, 5 + 5 * entries);
    for (p = 0; p < n; p += 2) {
        int x = vncode[p];
        int y = vncode[p + 1];
        /* Pairs are compared again with the final averages, so a pair may land in another entry
           than the one it was counted in, or in none. The lowest matching index, the more frequent
           entry, wins. */
        for (k = 0; k < entries; ++k) {
            if (fendlePairNear(&vdouble[k], x, y, tolerance))
                break;
        }
        if (k < entries)
            fendleWriteCode(&w, width, k);
        else
            fendleWritePair(&w, x, y);
    }
    return fendleFinish(&w, n);
}

int fendleCompress(int method, void *out, int outsize, int tolerance, fendleValueFn callback,
                   void *user, int count)
{
    /* Null pointers and the tolerance range are checked in the methods, since each has its own
       default. */
    unsigned char *bytes = (unsigned char *)out;

    switch (method) {
    case FENDLE_METHOD_PAIRS:
        return fendleCompressPairs(bytes, outsize, tolerance, callback, user, count);
    case FENDLE_METHOD_TABLE:
        return fendleCompressTable(bytes, outsize, tolerance, callback, user, count);
    default:
        return fendleCompressSingles(bytes, outsize, tolerance, callback, user, count);
    }
}
