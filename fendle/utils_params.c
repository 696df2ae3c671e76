/*
 * Sorting, integer parsing, parameter arrays, text field helpers and
 * formatters.
 */
#include "utils_params.h"
#include "utils_memory.h"

#include <stdio.h>
#include <string.h>

/* Ranges of utlQuickSort waiting for their turn; the larger half is the one
 * pushed, so the stack never holds more than log2 of the element count. */
#define UTL_SORT_STACK 30

/* Exchanges byte by byte, so elements may have any size and alignment. Two different elements must
   not overlap. */
void utlSwap(char *a, char *b, int size)
{
    char t;

    if (a == b)
        return;
    while (size-- > 0) {
        t = *a;
        *a++ = *b;
        *b++ = t;
    }
}

/* Each pass finds the largest element, swaps it to hi and shortens the range by one, so the sorted
   tail grows downwards until one element is left. Callers pass the last element as hi, not the
   position behind it. */
void utlShortSort(char *lo, char *hi, int size, utlCompareFn compare, void *context1,
                  void *context2)
{
    char *p;
    char *max;

    while (hi > lo) {
        max = lo;
        for (p = lo + size; p <= hi; p += size) {
            /* Only a strictly larger element replaces max, so among equals the first is moved to
               the end: two equal elements A, B come out as B, A. Changing this to >= would change
               the order of equal elements. */
            if (compare(p, max, context1, context2) > 0)
                max = p;
        }
        utlSwap(max, hi, size);
        hi -= size;
    }
}

/* Partitions around the middle element, continues with the smaller part and stacks the larger one;
   ranges of at most 8 elements go to utlShortSort. An empty or one-element array is left alone and
   counts as success. */
int utlQuickSort(void *base, int size, int count, utlCompareFn compare, void *context1,
                 void *context2)
{
    char *lostk[UTL_SORT_STACK];
    char *histk[UTL_SORT_STACK];
    char *lo;
    char *hi;
    char *mid;
    char *loguy;
    char *higuy;
    ptrdiff_t n;
    int stkptr = 0;

    if (!compare)
        return -1;
    if (count < 2 || size <= 0)
        return 0;

    lo = (char *)base;
    hi = (char *)base + (ptrdiff_t)size * (count - 1);

    for (;;) {
        n = (hi - lo) / size + 1;
        if (n <= 8) {
            utlShortSort(lo, hi, size, compare, context1, context2);
        } else {
            mid = lo + (n / 2) * size;
            /* The pivot is parked at lo, where both scans can compare against it while other
               elements move. With n = 9 it comes from index 4. */
            utlSwap(mid, lo, size);

            loguy = lo;
            /* Starts one element behind hi because the downward scan steps before it compares. */
            higuy = hi + size;
            for (;;) {
                do {
                    /* The bound is tested before compare, so the callback never sees an element
                       beyond hi. Elements equal to the pivot are passed over by both scans. */
                    loguy += size;
                } while (loguy <= hi && compare(loguy, lo, context1, context2) <= 0);
                do {
                    higuy -= size;
                } while (higuy > lo && compare(higuy, lo, context1, context2) >= 0);
                if (higuy < loguy)
                    break;
                utlSwap(loguy, higuy, size);
            }
            /* Here higuy is at an element that sorts before the pivot, or at lo itself, so this
               swap puts the pivot in its final place. Whatever lies between higuy and loguy equals
               the pivot and belongs to neither remaining range. */
            utlSwap(lo, higuy, size);

            /* The left byte distance covers all its elements, the right one is an element short;
               the - 1 makes this a test for left count >= right count. With 5 elements of 4 bytes
               on each side, 19 >= 16 holds and the left part is stacked. */
            if ((higuy - lo) - 1 >= hi - loguy) {
                /* Parts with fewer than two elements are already sorted and are neither stacked
                   nor continued. */
                if (lo + size < higuy) {
                    lostk[stkptr] = lo;
                    histk[stkptr] = higuy - size;
                    ++stkptr;
                }
                if (loguy < hi) {
                    lo = loguy;
                    continue;
                }
            } else {
                if (loguy < hi) {
                    lostk[stkptr] = loguy;
                    histk[stkptr] = hi;
                    ++stkptr;
                }
                if (lo + size < higuy) {
                    hi = higuy - size;
                    continue;
                }
            }
        }
        /* Reached when the current range is finished or too small to continue; the most recently
           stacked range is next, and an empty stack ends the sort. */
        --stkptr;
        if (stkptr < 0)
            return 0;
        lo = lostk[stkptr];
        hi = histk[stkptr];
    }
}

static int utlHexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/* For example, "-0x1F," gives -31 and consumes 5 characters. A lone "-" or "0x" is consumed as
   well and gives 0, so a nonzero length does not prove that a digit was read. */
int utlParseInt(const char *text, int *length)
{
    int limit = length ? *length : 0;
    int i = 0;
    int hex = 0;
    int sign = 1;
    uint32_t value = 0;

    if (!text) {
        if (length)
            *length = 0;
        return 0;
    }
/* The limit is tested before the character is read, so with a positive limit the text needs no
   terminating NUL. */
#define UTL_HAVE(k) ((limit <= 0 || (k) < limit) && text[k] != '\0')
    if (UTL_HAVE(i) && text[i] == '-') {
        sign = -1;
        ++i;
    }
    /* The prefix counts only when both characters lie within the limit: "0x10" with a limit of 1
       is read as the decimal digit 0. */
    if (UTL_HAVE(i) && text[i] == '0' && UTL_HAVE(i + 1) &&
        (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = 1;
        i += 2;
    }
    while (UTL_HAVE(i)) {
        int digit = hex ? utlHexDigit(text[i])
                        : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (digit < 0)
            break;
        /* Unsigned arithmetic keeps the wrap-around defined; a signed accumulator would overflow
           on long input. */
        value = value * (hex ? 16u : 10u) + (uint32_t)digit;
        ++i;
    }
#undef UTL_HAVE
    if (length)
        *length = i;
    /* Multiplying by the unsigned form of -1 negates modulo 2^32, so even "-2147483648" needs no
       signed negation that could overflow. */
    return (int)(value * (uint32_t)sign);
}

/* Parameter arrays -------------------------------------------------------- */

prmsValue *prmsLoadArgs(void **pool, prmsValue *buffer, int entries, int start, int count,
                        const prmsValue *values)
{
    prmsValue *array;

    /* The check uses entries even when buffer is null, so a caller that wants an allocated array
       with a start above 0 must still pass a larger entries. */
    if (start < 0 || start >= entries)
        start = 0;
    if (count < 0)
        count = 0;
    /* The buffer must hold the leading entry, start + count values and one spare entry. With 18
       entries and start 0, 16 values fit and 17 lead to an allocation. */
    if (!buffer || count >= entries - start - 1) {
        size_t bytes = ((size_t)start + (size_t)count + 2) * sizeof(prmsValue);
        array = (prmsValue *)mmalloc(pool ? *pool : NULL, (unsigned int)bytes, MTRACE_FORMAT,
                                     "utils_params", __LINE__, "prmsLoadArgs");
        if (!array)
            return NULL;
        memset(array, 0, bytes);
        /* This mark is what prmsFree reads through array[-1] to decide whether the block goes back
           to the heap. */
        array[0] = 1;
    } else {
        array = buffer;
        /* Unlike an allocated array, the buffer is not cleared: entries before start and behind
           the copied values keep their old content. */
        array[0] = 0;
    }
    if (values && count > 0)
        memcpy(array + 1 + start, values, (size_t)count * sizeof(prmsValue));
    return array + 1;
}

/* Accepts only null or the address that prmsLoadArgs returned. An array from prmsDefine has no
   leading entry, so array[-1] would lie outside it. */
int prmsFree(prmsValue *array)
{
    if (array && array[-1] != 0)
        mfree(NULL, array - 1);
    return 0;
}

prmsValue *prmsDefine(void *pool, prmsValue *destination, int entries, const prmsValue *source,
                      int count, int *countOut)
{
    prmsValue *array;
    int stored;

    if (!destination || !source || count <= 0) {
        if (destination && entries > 0)
            memset(destination, 0, (size_t)entries * sizeof(prmsValue));
        if (countOut)
            *countOut = 0;
        return destination;
    }
    /* Strictly less, because the closing 0 needs an entry too: with 4 entries, 3 values are copied
       in place and 4 values are allocated. */
    if (count < entries) {
        memcpy(destination, source, (size_t)count * sizeof(prmsValue));
        destination[count] = 0;
        if (countOut)
            *countOut = count;
        return destination;
    }
    array = (prmsValue *)mmalloc(pool, (unsigned int)(((size_t)count + 1) * sizeof(prmsValue)),
                                 MTRACE_FORMAT, "utils_params", __LINE__, "prmsDefine");
    if (array) {
        memcpy(array, source, (size_t)count * sizeof(prmsValue));
        array[count] = 0;
        if (countOut)
            *countOut = count;
        return array;
    }
    /* Allocation failed, so the values are cut to what fits. The caller notices this only by
       *countOut being smaller than count. */
    stored = entries > 0 ? entries - 1 : 0;
    if (entries > 0) {
        memcpy(destination, source, (size_t)stored * sizeof(prmsValue));
        destination[stored] = 0;
    }
    if (countOut)
        *countOut = stored;
    return destination;
}

/* Ownership is decided by comparing addresses alone, so buffer must be the same destination that
   was given to prmsDefine; any other pointer would free the caller's own storage. */
int prmsFreeIfOther(prmsValue *buffer, int unused, prmsValue *array)
{
    (void)unused;
    if (array && array != buffer)
        mfree(NULL, array);
    return 0;
}

/* Text helpers ------------------------------------------------------------ */

static int utlIsLead(char c)
{
    /* Plain char may be signed, which would make bytes from 0x80 up negative and the range test
       fail. */
    unsigned char u = (unsigned char)c;
    return u >= 0x81 && u <= 0xFE;
}

static int utlIsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

static char utlLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

/* Tells equal from unequal only; the result gives no order and cannot serve as a sort comparison. */
int utlStrNICmp(const char *a, const char *b, int n)
{
    int i;

    if (!a || !b)
        return 1;
    for (i = 0; n <= 0 || i < n; ++i) {
        if (utlLower(a[i]) != utlLower(b[i]))
            return 1;
        /* Both strings end here, as the characters were just found equal. This also keeps the loop
           from running past the NUL when n is larger than the text. */
        if (a[i] == '\0')
            return 0;
    }
    return 0;
}

/* Length of the longest prefix of text[0..length) that ends on a character
 * boundary and is at most limit bytes. */
static int utlWholeChars(const char *text, int length, int limit)
{
    int i = 0;

    while (i < length) {
        /* A lead byte at the very end has no partner and counts as a single byte. */
        int step = (utlIsLead(text[i]) && i + 1 < length) ? 2 : 1;
        /* For 'a', 0x81, 0x40 and a limit of 2, the pair would end at 3, so the result is 1. */
        if (i + step > limit)
            break;
        i += step;
    }
    return i;
}

/* Trim text[0..length) into out (which may be text itself). */
static int utlTrimInto(const char *text, int length, char *out, int size)
{
    int start = 0;
    int end;
    int i;
    int stored;

    while (start < length && utlIsBlank(text[start]))
        ++start;
    /* Walk forward so that a trail byte is never mistaken for a blank. */
    end = start;
    i = start;
    while (i < length) {
        /* A pair is never blank, so the end moves behind it without looking at the second byte. */
        if (utlIsLead(text[i]) && i + 1 < length) {
            i += 2;
            end = i;
        } else {
            if (!utlIsBlank(text[i]))
                end = i + 1;
            ++i;
        }
    }
    if (size <= 0)
        return 0;
    /* The whole size may be filled with text, and then no NUL is written. Callers that need a
       terminated string must hold back a byte, as utlParseFlags does. */
    stored = utlWholeChars(text + start, end - start, size);
    /* The ranges overlap when trimming in place, which memcpy would not allow. */
    memmove(out, text + start, (size_t)stored);
    if (stored < size)
        out[stored] = '\0';
    return stored;
}

int utlTrim(char *text, int length, char *destination, int size)
{
    if (!text)
        return 0;
    if (length < 0)
        length = (int)strlen(text);
    return utlTrimInto(text, length, destination ? destination : text, size);
}

/* End (offset of its separator or of the NUL) of the field that starts at
 * pos. */
static int utlFieldEnd(const char *text, int pos, char separator, int quoted)
{
    /* Quote and parenthesis state start afresh for each field. One left open hides all later
       separators, so the field then runs to the NUL. */
    int inQuote = 0;
    int depth = 0;

    while (text[pos] != '\0') {
        char c = text[pos];
        /* The check for a NUL in second place keeps the two-byte step from jumping over the end of
           the text. */
        if (utlIsLead(c) && text[pos + 1] != '\0') {
            pos += 2;
            continue;
        }
        if (quoted) {
            if (c == '\\' && text[pos + 1] != '\0') {
                pos += 2;
                continue;
            }
            /* Quotes are also tracked inside parentheses, while parentheses inside quotes are
               ordinary characters. In "a(b,c),d" with ',' the first field therefore ends at offset
               6. */
            if (c == '\'') {
                inQuote = !inQuote;
            } else if (!inQuote && c == '(') {
                ++depth;
            } else if (!inQuote && c == ')' && depth > 0) {
                --depth;
            } else if (c == separator && !inQuote && depth == 0) {
                return pos;
            }
        } else if (c == separator) {
            return pos;
        }
        ++pos;
    }
    return pos;
}

/* Shared by the plain and the quote-aware variant. The destination selects the mode: with one,
   field n is extracted; without one, n is ignored and the fields are counted. */
static int utlGetFieldWith(const char *text, char separator, int n, char *destination, int size,
                           int quoted)
{
    int pos = 0;
    int field = 0;
    int end;

    if (separator == '\0')
        separator = ',';
    if (!text)
        return destination ? -1 : 0;
    if (n < 0)
        n = 0;
    for (;;) {
        end = utlFieldEnd(text, pos, separator, quoted);
        /* An empty field gives 0 and a missing one -1, so callers can tell them apart. */
        if (destination && field == n)
            return utlTrimInto(text + pos, end - pos, destination, size);
        if (text[end] == '\0')
            break;
        pos = end + 1;
        ++field;
    }
    /* The last field has no separator behind it, hence the + 1: "" has 1 field, "a," has 2 and
       "a,,b" has 3. */
    return destination ? -1 : field + 1;
}

int utlGetField(const char *text, char separator, int n, char *destination, int size)
{
    return utlGetFieldWith(text, separator, n, destination, size, 0);
}

int utlGetFieldQ(const char *text, char separator, int n, char *destination, int size)
{
    return utlGetFieldWith(text, separator, n, destination, size, 1);
}

int utlForEachField(const char *text, char separator, utlFieldFn callback, void *argument1,
                    void *argument2)
{
    int pos = 0;
    int field = 0;
    int accepted = 0;
    int end;

    if (separator == '\0')
        separator = ',';
    if (!text)
        return 0;
    if (!callback)
        return utlGetFieldQ(text, separator, 0, NULL, 0);
    for (;;) {
        end = utlFieldEnd(text, pos, separator, 1);
        /* The field is not NUL-terminated; the callback must use the offset and length. A call
           that returns 0 is not counted, so stopping at the second field gives 1. */
        if (!callback(text, separator, field, pos, end - pos, argument1, argument2))
            break;
        ++accepted;
        if (text[end] == '\0')
            break;
        pos = end + 1;
        ++field;
    }
    return accepted;
}

/* Formatters -------------------------------------------------------------- */

typedef struct utlOut {
    char *buffer;
    int size;
    /* Stays at or below size - 1, so buffer[length] always has room for the closing NUL. */
    int length;
} utlOut;

static void utlPut(utlOut *out, const char *text, int count)
{
    /* Text that does not fit is dropped silently, and a negative count writes nothing. With size
       4, "hello" leaves "hel" and length 3. */
    while (count-- > 0 && out->length < out->size - 1)
        out->buffer[out->length++] = *text++;
}

static void utlPutText(utlOut *out, const char *text)
{
    if (text)
        utlPut(out, text, (int)strlen(text));
}

/* Conversions are still processed once the buffer is full, so the result is the truncated length,
   not the length that would have been needed. */
int utlFormatVa(char *buffer, int size, const char *format, va_list arguments)
{
    utlOut out;
    char number[64];
    const char *p;

    if (!buffer || size <= 0)
        return 0;
    out.buffer = buffer;
    out.size = size;
    out.length = 0;
    for (p = format ? format : ""; *p; ++p) {
        /* A '%' as the last character is copied as it stands, so the code below can rely on a
           conversion character. */
        if (*p != '%' || p[1] == '\0') {
            utlPut(&out, p, 1);
            continue;
        }
        ++p;
        switch (*p) {
        case '%':
            utlPut(&out, "%", 1);
            break;
        case 'c': {
            /* A char passed through variable arguments arrives promoted to int and must be fetched
               as one. */
            char c = (char)va_arg(arguments, int);
            utlPut(&out, &c, 1);
            break;
        }
        case 'd':
            snprintf(number, sizeof(number), "%d", va_arg(arguments, int));
            utlPutText(&out, number);
            break;
        case 'x':
            snprintf(number, sizeof(number), "%x", va_arg(arguments, unsigned int));
            utlPutText(&out, number);
            break;
        case 'p':
            snprintf(number, sizeof(number), "%p", va_arg(arguments, void *));
            utlPutText(&out, number);
            break;
        case 's':
            utlPutText(&out, va_arg(arguments, const char *));
            break;
        case 'S': {
            const char *text = va_arg(arguments, const char *);
            /* The count is fetched even for a null text, so that the following arguments stay in
               step. */
            int count = va_arg(arguments, int);
            if (text)
                utlPut(&out, text, count);
            break;
        }
        default:
            /* An unknown conversion takes no argument: "%q" comes out as "%q". */
            utlPut(&out, p - 1, 2);
            break;
        }
    }
    out.buffer[out.length] = '\0';
    return out.length;
}

int utlFormat(char *buffer, int size, const char *format, ...)
{
    va_list arguments;
    int length;

    va_start(arguments, format);
    length = utlFormatVa(buffer, size, format, arguments);
    va_end(arguments);
    return length;
}

int utlFormatArgs(char *buffer, int size, const char *format, const prmsValue *values, int count)
{
    utlOut out;
    char number[32];
    const char *p;
    int next = 0;

    if (!buffer || size <= 0)
        return 0;
    out.buffer = buffer;
    out.size = size;
    out.length = 0;
    if (!format)
        format = "";
    /* In this case "%%" is not reduced either and stays two characters. */
    if (!values || count <= 0) {
        utlPutText(&out, format);
        out.buffer[out.length] = '\0';
        return out.length;
    }
/* Entries that run out read as 0: "%d %d" with the single value 7 gives "7 0", and a missing "%s"
   prints nothing. */
#define UTL_NEXT() (next < count ? values[next++] : (prmsValue)0)
    for (p = format; *p; ++p) {
        if (*p != '%' || p[1] == '\0') {
            utlPut(&out, p, 1);
            continue;
        }
        ++p;
        switch (*p) {
        case '%':
            utlPut(&out, "%", 1);
            break;
        case 'c': {
            char c = (char)UTL_NEXT();
            utlPut(&out, &c, 1);
            break;
        }
        case 'd':
            snprintf(number, sizeof(number), "%d", (int)UTL_NEXT());
            utlPutText(&out, number);
            break;
        case 's':
            utlPutText(&out, (const char *)UTL_NEXT());
            break;
        case 'v': {
            const char *text = (const char *)UTL_NEXT();
            /* Text and length are taken in separate statements because each use of UTL_NEXT
               advances next; their order must match the array. */
            int length = (int)UTL_NEXT();
            if (text)
                utlPut(&out, text, length);
            break;
        }
        default:
            utlPut(&out, p - 1, 2);
            break;
        }
    }
#undef UTL_NEXT
    out.buffer[out.length] = '\0';
    return out.length;
}

int utlFormatV(char *buffer, int size, const char *format, ...)
{
    /* One leading entry, 16 values and the spare entry that prmsLoadArgs asks for, so this call
       never needs an allocation. */
    prmsValue vpparams[18];
    prmsValue values[16];
    prmsValue *array;
    va_list arguments;
    const char *p;
    int count = 0;
    int length;

    /* Each argument is fetched with the type its conversion names: an int
     * read as a pointer-sized value would carry garbage in its upper half. */
    va_start(arguments, format);
    /* This scan must recognise the same conversions as utlFormatArgs and store as many entries for
       each; otherwise later values would be matched to the wrong conversions. */
    for (p = format ? format : ""; *p && count < 16; ++p) {
        if (*p != '%' || p[1] == '\0')
            continue;
        ++p;
        if (*p == 'c' || *p == 'd') {
            values[count++] = (prmsValue)va_arg(arguments, int);
        } else if (*p == 's') {
            values[count++] = (prmsValue)va_arg(arguments, const char *);
        } else if (*p == 'v') {
            values[count++] = (prmsValue)va_arg(arguments, const char *);
            /* When the text takes the 16th entry there is no room for its length; utlFormatArgs
               then reads the length as 0 and prints nothing for it. */
            if (count < 16)
                values[count++] = (prmsValue)va_arg(arguments, int);
        }
    }
    va_end(arguments);

    array = prmsLoadArgs(NULL, vpparams, 18, 0, count, values);
    if (!array)
        return 0;
    length = utlFormatArgs(buffer, size, format, count ? array : NULL, count);
    prmsFree(array);
    return length;
}

const char *utlNameOfValue(const utlNameValue *table, int value)
{
    if (!table)
        return NULL;
    for (; table->name; ++table) {
        if (table->value == value)
            return table->name;
    }
    return NULL;
}

/* With rows "read" = 1 and "write" = 2, the text "Read | WRITE" gives 3 and a count of 2. Unknown
   parts are skipped without an error; they show only in the count. */
int utlParseFlags(const utlNameValue *table, const char *text, int *count)
{
    char szvalue[256];
    int flags = 0;
    int matches = 0;
    int pos = 0;

    if (table && text) {
        for (;;) {
            int end = utlFieldEnd(text, pos, '|', 0);
            const utlNameValue *row;
            int length = end - pos;
            /* The last byte is held back for the NUL set below, since trimming writes none when
               the text fills its space. Parts are cut at 255 bytes before they are compared. */
            utlTrimInto(text + pos, length, szvalue, (int)sizeof(szvalue) - 1);
            szvalue[sizeof(szvalue) - 1] = '\0';
            /* The search goes on after a match, so several rows with the same name all add their
               values and each raises the count. */
            for (row = table; row->name; ++row) {
                if (utlStrNICmp(szvalue, row->name, 0) == 0) {
                    flags |= row->value;
                    ++matches;
                }
            }
            if (text[end] == '\0')
                break;
            pos = end + 1;
        }
    }
    if (count)
        *count = matches;
    return flags;
}
