/*
 * Creating and ending decoder handles.
 */
#include "fendle_internal.h"
#include "utils_memory.h"

#include <string.h>

/* Callers size their buffers by the public constant; it must be the real
 * size of the handle of this build. */
typedef char fendleHandleSizeCheck[sizeof(struct fendleHandle) == FENDLE_HANDLE_SIZE ? 1 : -1];

fendleHandle *fendleOpen(void *context, void *buffer, unsigned int size)
{
    fendleHandle *handle;

    if (!buffer || size < FENDLE_HANDLE_SIZE) {
        handle = (fendleHandle *)mmalloc(context, FENDLE_HANDLE_SIZE);
        if (!handle)
            return NULL;
        memset(handle, 0, FENDLE_HANDLE_SIZE);
        /* 0 marks the handle as the library's own, whatever size came in. */
        handle->bufferSize = 0;
        return handle;
    }
    handle = (fendleHandle *)buffer;
    memset(handle, 0, FENDLE_HANDLE_SIZE);
    /* A larger buffer would not fit the signed 16-bit field (and would read
     * as the library's own memory); it is used only this far. */
    handle->bufferSize = (int16_t)(size > FENDLE_BUFFER_MAX ? FENDLE_BUFFER_MAX : size);
    return handle;
}

int fendleClose(fendleHandle *handle)
{
    if (!handle)
        return -1;
    fendleRelease(handle);
    if (handle->bufferSize <= 0)
        mfree(NULL, handle);
    return 0;
}
