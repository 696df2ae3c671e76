/*
 * Allocation wrapper, byte order, duplication helpers and the pool allocator.
 */
#include "utils_memory.h"
#include "utils_params.h"

#include <stdlib.h>
#include <string.h>

/* AVL height stays below 1.45 log2(n + 2); 64 levels cover any tree whose
 * nodes fit an address space. */
#define MPOOL_DEPTH 64

void *mmalloc(void *pool, unsigned int size, ...)
{
    (void)pool;
    /* malloc(0) may answer null; a zero-length block is still a block. */
    return malloc(size ? size : 1);
}

int mfree(void *pool, void *block)
{
    (void)pool;
    free(block);
    return 0;
}

void *mowner(const void *block)
{
    /* No block of this layer carries an owner word in front of it, and
     * reading one there would read memory the block does not own. */
    (void)block;
    return NULL;
}

int misowned(const void *pool, const void *block)
{
    const mpool *p = (const mpool *)pool;
    const unsigned char *b = (const unsigned char *)block;
    void *owner;

    if (!block)
        return 0;
    if (!p)
        return mowner(block) != NULL;
    /* The arena starts behind the header, so the word in front of any
     * address inside it still lies in the pool's buffer. */
    if (b < (const unsigned char *)p->first || b >= p->end)
        return 0;
    memcpy(&owner, b - sizeof(void *), sizeof(owner));
    return owner == pool;
}

void *mdup(void *pool, const void *source, int length)
{
    unsigned char *copy;

    if (length < 0)
        return NULL;
    if (!pool)
        pool = mowner(source);
    copy = (unsigned char *)mmalloc(pool, (unsigned int)length + 4u, MTRACE_FORMAT,
                                    "utils_memory", __LINE__, "mdup");
    if (!copy)
        return NULL;
    if (source)
        memcpy(copy, source, (size_t)length);
    else
        memset(copy, 0, (size_t)length);
    memset(copy + length, 0, 4);
    return copy;
}

char *mstrdup(void *pool, const char *format, ...)
{
    char szbuffer[512];
    va_list arguments;
    char *text;
    int length;

    if (!pool || !format)
        return NULL;
    va_start(arguments, format);
    length = utlFormatVa(szbuffer, (int)sizeof(szbuffer), format, arguments);
    va_end(arguments);
    text = (char *)mmalloc(pool, (unsigned int)length + 1u, MTRACE_FORMAT,
                           "utils_memory", __LINE__, "mstrdup");
    if (!text)
        return NULL;
    memcpy(text, szbuffer, (size_t)length + 1);
    return text;
}

int mmove(void *destination, const void *source, int count)
{
    unsigned char *d = (unsigned char *)destination;
    const unsigned char *s = (const unsigned char *)source;
    int i;

    if (count <= 0 || d == s)
        return count > 0 ? count : 0;
    if (d > s && d < s + count) {
        for (i = count - 1; i >= 0; --i)
            d[i] = s[i];
    } else {
        for (i = 0; i < count; ++i)
            d[i] = s[i];
    }
    return count;
}

int fendleIsBigEndian(void)
{
    const uint16_t probe = 0x0102;
    unsigned char first;

    memcpy(&first, &probe, 1);
    return first == 0x01;
}

uint16_t fendleHton16(uint16_t value)
{
    if (fendleIsBigEndian())
        return value;
    return (uint16_t)((value >> 8) | (value << 8));
}

uint16_t fendleNtoh16(uint16_t value)
{
    return fendleHton16(value);
}

uint32_t fendleHton32(uint32_t value)
{
    if (fendleIsBigEndian())
        return value;
    return (value >> 24) | ((value >> 8) & 0x0000FF00u) | ((value << 8) & 0x00FF0000u) |
           (value << 24);
}

uint32_t fendleNtoh32(uint32_t value)
{
    return fendleHton32(value);
}

/* Pool allocator ---------------------------------------------------------- */

static unsigned char *mpoolNodeEnd(const mpool *pool, const mpoolNode *node)
{
    return node->end ? node->end : pool->end;
}

static int mpoolHeight(const mpoolNode *node)
{
    return node ? node->height : 0;
}

static void mpoolFixHeight(mpoolNode *node)
{
    int lower = mpoolHeight(node->lower);
    int higher = mpoolHeight(node->higher);
    node->height = 1 + (lower > higher ? lower : higher);
}

static mpoolNode *mpoolRotateToHigher(mpoolNode *node)
{
    mpoolNode *top = node->lower;
    node->lower = top->higher;
    top->higher = node;
    mpoolFixHeight(node);
    mpoolFixHeight(top);
    return top;
}

static mpoolNode *mpoolRotateToLower(mpoolNode *node)
{
    mpoolNode *top = node->higher;
    node->higher = top->lower;
    top->lower = node;
    mpoolFixHeight(node);
    mpoolFixHeight(top);
    return top;
}

static mpoolNode *mpoolBalance(mpoolNode *node)
{
    int balance;

    mpoolFixHeight(node);
    balance = mpoolHeight(node->lower) - mpoolHeight(node->higher);
    if (balance > 1) {
        if (mpoolHeight(node->lower->lower) < mpoolHeight(node->lower->higher))
            node->lower = mpoolRotateToLower(node->lower);
        return mpoolRotateToHigher(node);
    }
    if (balance < -1) {
        if (mpoolHeight(node->higher->higher) < mpoolHeight(node->higher->lower))
            node->higher = mpoolRotateToHigher(node->higher);
        return mpoolRotateToLower(node);
    }
    return node;
}

static int mpoolBefore(const mpoolNode *a, const mpoolNode *b)
{
    return (uintptr_t)a < (uintptr_t)b;
}

int mpoolTreeInsert(mpoolNode *node, mpoolNode **root)
{
    mpoolNode **stack[MPOOL_DEPTH];
    mpoolNode **link = root;
    int top = 0;

    while (*link) {
        if (top == MPOOL_DEPTH)
            return -1;
        stack[top++] = link;
        link = mpoolBefore(node, *link) ? &(*link)->lower : &(*link)->higher;
    }
    node->lower = NULL;
    node->higher = NULL;
    node->height = 1;
    *link = node;
    while (top > 0) {
        link = stack[--top];
        *link = mpoolBalance(*link);
    }
    return 0;
}

int mpoolTreeRemove(mpoolNode *node, mpoolNode **root)
{
    mpoolNode **stack[MPOOL_DEPTH];
    mpoolNode **link = root;
    int top = 0;

    while (*link && *link != node) {
        if (top == MPOOL_DEPTH)
            return -1;
        stack[top++] = link;
        link = mpoolBefore(node, *link) ? &(*link)->lower : &(*link)->higher;
    }
    if (!*link)
        return -1;

    if (!node->lower || !node->higher) {
        *link = node->lower ? node->lower : node->higher;
    } else {
        /* Replace the node by its successor, the lowest node of its higher
         * subtree; the path to the successor runs through node->higher,
         * which becomes successor->higher once the successor is in place. */
        mpoolNode **successorLink = &node->higher;
        mpoolNode *successor;
        int below;

        if (top + 1 >= MPOOL_DEPTH)
            return -1;
        stack[top++] = link;
        below = top;
        while ((*successorLink)->lower) {
            if (top == MPOOL_DEPTH)
                return -1;
            stack[top++] = successorLink;
            successorLink = &(*successorLink)->lower;
        }
        successor = *successorLink;
        *successorLink = successor->higher;
        successor->lower = node->lower;
        successor->higher = node->higher;
        successor->height = node->height;
        *link = successor;
        if (top > below)
            stack[below] = &successor->higher;
    }
    while (top > 0) {
        link = stack[--top];
        *link = mpoolBalance(*link);
    }
    node->lower = NULL;
    node->higher = NULL;
    return 0;
}

/* Link (root or child pointer) that holds node; null when it is not in the
 * tree. */
static mpoolNode **mpoolFindLink(mpool *pool, const mpoolNode *node)
{
    mpoolNode **link = &pool->root;

    while (*link && *link != node)
        link = mpoolBefore(node, *link) ? &(*link)->lower : &(*link)->higher;
    return *link ? link : NULL;
}

mpool *mpoolCreate(void *buffer, int size)
{
    unsigned char *base;
    mpool *pool;
    mpoolNode *node;

    if (size <= MPOOL_HEADER_SIZE + MPOOL_NODE_SIZE)
        return NULL;
    base = (unsigned char *)buffer;
    if (!base) {
        base = (unsigned char *)mmalloc(NULL, (unsigned int)size, MTRACE_FORMAT,
                                        "utils_memory", __LINE__, "mpoolCreate");
        if (!base)
            return NULL;
    }
    memset(base, 0, (size_t)MPOOL_HEADER_SIZE);
    pool = (mpool *)(base + sizeof(void *));
    memcpy(base, &pool, sizeof(pool));
    pool->buffer = buffer;
    pool->first = (mpoolNode *)(base + MPOOL_HEADER_SIZE);
    pool->end = base + size;
    pool->freeBytes = size - MPOOL_HEADER_SIZE;
    node = pool->first;
    node->lower = NULL;
    node->higher = NULL;
    node->end = NULL;
    node->height = 1;
    pool->root = node;
    return pool;
}

void mpoolDestroy(mpool *pool)
{
    if (pool && !pool->buffer)
        mfree(NULL, (unsigned char *)pool - sizeof(void *));
}

void *mpoolAlloc(mpool *pool, int size)
{
    mpoolNode *stack[MPOOL_DEPTH];
    mpoolNode *found = NULL;
    int top = 0;
    long long need;

    if (!pool || size < 0)
        return NULL;
    /* Whole pointer units keep every node that follows a block aligned. */
    need = ((long long)size + (long long)sizeof(void *) - 1) & ~((long long)sizeof(void *) - 1);

    if (pool->root)
        stack[top++] = pool->root;
    while (top > 0) {
        mpoolNode *node = stack[--top];
        long long room = (long long)(mpoolNodeEnd(pool, node) - (unsigned char *)node) -
                         MPOOL_NODE_SIZE;
        if (room >= need) {
            found = node;
            break;
        }
        /* Lower-address subtree first: pushed last. */
        if (node->higher && top < MPOOL_DEPTH)
            stack[top++] = node->higher;
        if (node->lower && top < MPOOL_DEPTH)
            stack[top++] = node->lower;
    }
    if (!found)
        return NULL;

    {
        unsigned char *blockEnd = mpoolNodeEnd(pool, found);
        long long rest = (long long)(blockEnd - (unsigned char *)found) - MPOOL_NODE_SIZE - need;

        if (rest > MPOOL_NODE_SIZE) {
            /* The rest lies between the taken block and everything above it,
             * so it takes the taken node's place in the tree unchanged. */
            mpoolNode *restNode = (mpoolNode *)((unsigned char *)found + MPOOL_NODE_SIZE + need);
            mpoolNode **link = mpoolFindLink(pool, found);
            restNode->lower = found->lower;
            restNode->higher = found->higher;
            restNode->height = found->height;
            restNode->end = found->end;
            *link = restNode;
            found->end = (unsigned char *)restNode;
            pool->freeBytes -= (int)(MPOOL_NODE_SIZE + need);
        } else {
            mpoolTreeRemove(found, &pool->root);
            pool->freeBytes -= (int)(blockEnd - (unsigned char *)found);
        }
    }
    return (unsigned char *)found + MPOOL_NODE_SIZE;
}

void mpoolFree(mpool *pool, void *block)
{
    mpoolNode **Path[MPOOL_DEPTH];
    int Dir[MPOOL_DEPTH];
    mpoolNode *node;
    mpoolNode *lowerNeighbour = NULL;
    mpoolNode **higherLink = NULL;
    mpoolNode *higherNeighbour;
    mpoolNode **link;
    unsigned char *blockEnd;
    int depth = 0;
    int i;
    int mergeLower;
    int mergeHigher;

    if (!pool || !block)
        return;
    node = (mpoolNode *)((unsigned char *)block - MPOOL_NODE_SIZE);
    blockEnd = mpoolNodeEnd(pool, node);

    /* Search path to the place the block would take in the tree. */
    link = &pool->root;
    while (*link && depth < MPOOL_DEPTH) {
        Path[depth] = link;
        Dir[depth] = mpoolBefore(node, *link) ? 0 : 1;
        link = Dir[depth] == 0 ? &(*link)->lower : &(*link)->higher;
        ++depth;
    }
    /* The last turn to the higher side passes the nearest free block below
     * the block, the last turn to the lower side the nearest one above. */
    for (i = depth - 1; i >= 0; --i) {
        if (Dir[i] == 1 && !lowerNeighbour)
            lowerNeighbour = *Path[i];
        if (Dir[i] == 0 && !higherLink)
            higherLink = Path[i];
    }
    higherNeighbour = higherLink ? *higherLink : NULL;

    mergeLower = lowerNeighbour && mpoolNodeEnd(pool, lowerNeighbour) == (unsigned char *)node;
    mergeHigher = higherNeighbour && (unsigned char *)higherNeighbour == blockEnd;
    pool->freeBytes += (int)(blockEnd - (unsigned char *)node);

    if (mergeLower && mergeHigher) {
        unsigned char *end = higherNeighbour->end;
        mpoolTreeRemove(higherNeighbour, &pool->root);
        lowerNeighbour->end = end;
    } else if (mergeLower) {
        lowerNeighbour->end = node->end;
    } else if (mergeHigher) {
        /* Nothing free lies between the block and its higher neighbour, so
         * the block can stand in the neighbour's place in the tree. */
        node->lower = higherNeighbour->lower;
        node->higher = higherNeighbour->higher;
        node->height = higherNeighbour->height;
        node->end = higherNeighbour->end;
        *higherLink = node;
    } else {
        mpoolTreeInsert(node, &pool->root);
    }
}
