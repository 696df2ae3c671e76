/*
 * Parameter layer of Fendle: the in-place quicksort and the integer parser
 * that the codec uses, plus parameter arrays, text field helpers and small
 * formatters. Nothing here is exported from the DLL, and nothing keeps state
 * outside its arguments.
 *
 * Text helpers treat a byte 0x81..0xFE as the lead byte of a double-byte
 * character whose second byte is never taken for a separator or a blank.
 */
#ifndef FENDLE_UTILS_PARAMS_H
#define FENDLE_UTILS_PARAMS_H

#include <stdarg.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Comparison of utlQuickSort: a result above 0 means a sorts after b. */
typedef int (*utlCompareFn)(const void *a, const void *b, void *context1, void *context2);

/*
 * utlQuickSort() - sort count elements of size bytes in place. Not stable:
 * the table compression relies on the exact order of equal elements that
 * this partitioning produces, so its steps must not be "improved".
 * Returns 0, or -1 without a comparison.
 */
int utlQuickSort(void *base, int size, int count, utlCompareFn compare,
                 void *context1, void *context2);

/* utlShortSort() - selection sort of lo..hi (inclusive, element pointers)
 * that moves the last-sorting element to the end on each pass. */
void utlShortSort(char *lo, char *hi, int size, utlCompareFn compare,
                  void *context1, void *context2);

/* utlSwap() - exchange two elements of size bytes (nothing when a == b). */
void utlSwap(char *a, char *b, int size);

/*
 * utlParseInt() - read an optional '-', then "0x"/"0X" and hexadecimal
 * digits, or decimal digits. *length holds a limit on entry (0 or less: up to
 * the terminating NUL or the first non-digit) and the characters consumed on
 * return. The value accumulates with 32-bit wrap-around. A null text consumes
 * nothing and gives 0.
 */
int utlParseInt(const char *text, int *length);

/*
 * Parameter arrays: pointer-sized entries (so that a text pointer fits beside
 * the numbers) behind one leading entry that is non-zero when the array was
 * allocated and 0 when it is the caller's buffer.
 */
typedef intptr_t prmsValue;

/*
 * prmsLoadArgs() - store count values from entry start of an array. The
 * caller's buffer of entries entries is used (its first entry becomes the
 * leading one) unless it is null or too small (count >= entries - start - 1);
 * then a zeroed array of start + count + 2 entries is allocated from *pool.
 * A start outside 0..entries-1 counts as 0. Returns the address behind the
 * leading entry, or null on allocation failure. Release with prmsFree().
 */
prmsValue *prmsLoadArgs(void **pool, prmsValue *buffer, int entries, int start,
                        int count, const prmsValue *values);

/* prmsFree() - free an array of prmsLoadArgs() if it was allocated. Returns 0. */
int prmsFree(prmsValue *array);

/*
 * prmsDefine() - a copy of count source values with a closing 0. Without a
 * destination, without a source or with count <= 0 the destination (when
 * there is one) is zeroed and *countOut is 0. A source shorter than the
 * destination is copied into it. Otherwise a new array of count + 1 entries
 * is allocated; when that fails, the destination receives entries - 1 values
 * and a closing 0. Returns the array that holds the values; release it with
 * prmsFreeIfOther(destination, 0, array).
 */
prmsValue *prmsDefine(void *pool, prmsValue *destination, int entries,
                      const prmsValue *source, int count, int *countOut);

/* prmsFreeIfOther() - free array unless it is buffer. Returns 0. */
int prmsFreeIfOther(prmsValue *buffer, int unused, prmsValue *array);

/* utlStrNICmp() - 0 when a and b agree ignoring the case of ASCII letters over
 * n characters (n <= 0: over their whole length); 1 otherwise or for a null. */
int utlStrNICmp(const char *a, const char *b, int n);

/*
 * utlTrim() - strip blanks, tabs, CR and LF from both ends of the first length
 * bytes of text (length < 0: up to the NUL). The result goes to destination
 * (in place at text when it is null), at most size bytes and never a split
 * double-byte character, NUL-terminated when there is room. Returns the number
 * of bytes stored.
 */
int utlTrim(char *text, int length, char *destination, int size);

/*
 * utlGetField() - fields of text separated by separator (0 means ','). With a
 * destination: copies field n (n < 0 counts as 0) without its surrounding
 * blanks, as utlTrim() does, and returns the bytes stored, or -1 when the text
 * has fewer fields. Without one: returns the number of fields.
 */
int utlGetField(const char *text, char separator, int n, char *destination, int size);

/* utlGetFieldQ() - as utlGetField(), but separators inside single quotes or
 * (nested) parentheses do not count, and a backslash makes the next character
 * ordinary. */
int utlGetFieldQ(const char *text, char separator, int n, char *destination, int size);

/* Callback of utlForEachField: field number, offset of the field's first byte
 * in text and its length (untrimmed). Return 0 to stop. */
typedef int (*utlFieldFn)(const char *text, char separator, int index, int start,
                          int length, void *argument1, void *argument2);

/* utlForEachField() - call callback for each field (rules of utlGetFieldQ)
 * until it returns 0. Returns the number of calls that returned non-zero, or
 * the number of fields without a callback. */
int utlForEachField(const char *text, char separator, utlFieldFn callback,
                    void *argument1, void *argument2);

/*
 * utlFormat() - a small printf: "%%", "%c", "%d", "%x", "%p", "%s" (nothing
 * for null) and "%S" (text pointer and byte count); a '%' before any other
 * character is copied with it. Writes at most size - 1 characters and a NUL.
 * Returns the characters written, NUL excluded.
 */
int utlFormat(char *buffer, int size, const char *format, ...);
int utlFormatVa(char *buffer, int size, const char *format, va_list arguments);

/*
 * utlFormatArgs() - the same over an array of values: "%c", "%d", "%s", "%v"
 * (text and length, two entries) and "%%". Without values the format is
 * copied as it stands. Missing values count as 0.
 */
int utlFormatArgs(char *buffer, int size, const char *format,
                  const prmsValue *values, int count);

/* utlFormatV() - utlFormatArgs() over at most 16 variable arguments, taken by
 * the types the format names. */
int utlFormatV(char *buffer, int size, const char *format, ...);

typedef struct utlNameValue {
    const char *name; /* null ends the table */
    int value;
} utlNameValue;

/* utlNameOfValue() - name of the first row with value, or null. */
const char *utlNameOfValue(const utlNameValue *table, int value);

/* utlParseFlags() - OR of the values of the rows whose names (compared ignoring
 * case) match the '|'-separated, trimmed parts of text; *count receives the
 * number of matches. */
int utlParseFlags(const utlNameValue *table, const char *text, int *count);

#ifdef __cplusplus
}
#endif

#endif /* FENDLE_UTILS_PARAMS_H */
