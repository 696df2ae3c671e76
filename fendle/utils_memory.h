/*
 * Memory layer of Fendle: the allocation wrapper that every allocation of the
 * library goes through, byte-order helpers, duplication helpers and a small
 * address-ordered pool allocator. Nothing here is exported from the DLL.
 * No function keeps state outside its arguments; a pool must not be used by
 * two threads at once.
 */
#ifndef FENDLE_UTILS_MEMORY_H
#define FENDLE_UTILS_MEMORY_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Trace arguments that allocating helpers pass behind pool and size. */
#define MTRACE_FORMAT "%s:%d:%s\r\n"

/*
 * mmalloc() - allocate size bytes. The pool and any trace arguments
 * (MTRACE_FORMAT, source file, line, function) are accepted for callers that
 * pass them and are not used: every block comes from the run-time heap.
 * Returns the block, or null.
 */
void *mmalloc(void *pool, unsigned int size, ...);

/* mfree() - return a block from mmalloc() to the run-time heap. Returns 0. */
int mfree(void *pool, void *block);

/*
 * mowner() - the pool that handed out a block. Pool-served blocks would carry
 * their pool in a word in front of them, but mmalloc() takes every block from
 * the heap without such a word, so there is nothing in front of a block to
 * read: the answer is null for every block. Blocks inside a pool are asked
 * about with misowned(pool, block), which knows the pool's bounds.
 */
void *mowner(const void *block);

/*
 * misowned() - without a pool: whether the block carries a non-null owner
 * word (never, see mowner). With a pool: 1 when the block lies inside the
 * pool's arena and the word in front of it names the pool, else 0. The word
 * is read only after the bounds are known to hold it.
 */
int misowned(const void *pool, const void *block);

/*
 * mdup() - a copy of length bytes of source followed by four zero bytes
 * (length + 4 zero bytes for a null source). Returns null on allocation
 * failure or a negative length. Free with mfree().
 */
void *mdup(void *pool, const void *source, int length);

/*
 * mstrdup() - format with utlFormat() (at most 511 characters) and return a
 * heap copy of the text. A null pool or a null format gives null.
 */
char *mstrdup(void *pool, const char *format, ...);

/* mmove() - copy count bytes, correct for overlapping ranges. Returns count. */
int mmove(void *destination, const void *source, int count);

/* Byte order: the compressed format stores 16-bit numbers big-endian. */
int fendleIsBigEndian(void);
uint16_t fendleHton16(uint16_t value);
uint16_t fendleNtoh16(uint16_t value);
uint32_t fendleHton32(uint32_t value);
uint32_t fendleNtoh32(uint32_t value);

/*
 * Pool allocator. A pool is one buffer: an owner word, the pool handle
 * (mpool) and an arena whose free blocks form an AVL tree ordered by address.
 * Each block (free or handed out) starts with an mpoolNode; a caller's block
 * begins right behind it.
 */
typedef struct mpoolNode {
    struct mpoolNode *lower;  /* free subtree at lower addresses */
    struct mpoolNode *higher; /* free subtree at higher addresses */
    unsigned char *end;       /* end of the block; null: up to the pool's end */
    int height;               /* AVL height of the subtree (1 for a leaf) */
} mpoolNode;

typedef struct mpool {
    void *buffer;        /* caller's buffer, null when the pool allocated it */
    mpoolNode *first;    /* start of the arena (the first node) */
    unsigned char *end;  /* end of the pool's buffer */
    int freeBytes;       /* bytes in free blocks, node headers included */
    mpoolNode *root;     /* root of the free tree */
} mpool;

/* Bytes in front of the arena: the owner word and the handle. */
#define MPOOL_HEADER_SIZE ((int)(sizeof(void *) + sizeof(mpool)))
/* Bytes of the node in front of every block. */
#define MPOOL_NODE_SIZE ((int)sizeof(mpoolNode))

/*
 * mpoolCreate() - make a pool in buffer (aligned for a pointer), or in memory
 * of its own when buffer is null. size must exceed MPOOL_HEADER_SIZE +
 * MPOOL_NODE_SIZE, else null. Returns the pool handle, or null.
 */
mpool *mpoolCreate(void *buffer, int size);

/* mpoolDestroy() - free the pool's memory when the pool allocated it. */
void mpoolDestroy(mpool *pool);

/* mpoolAlloc() - first fit of size bytes (rounded up to a pointer's size).
 * Returns the block, or null when no free block is large enough. */
void *mpoolAlloc(mpool *pool, int size);

/* mpoolFree() - return a block of mpoolAlloc(), merging it with free
 * neighbours. A null block is ignored. */
void mpoolFree(mpool *pool, void *block);

/* AVL insert and remove of a free node in the tree at *root, ordered by the
 * nodes' addresses. Return 0, or -1 when the tree is deeper than the path
 * stack or (remove) the node is not in the tree. */
int mpoolTreeInsert(mpoolNode *node, mpoolNode **root);
int mpoolTreeRemove(mpoolNode *node, mpoolNode **root);

#ifdef __cplusplus
}
#endif

#endif /* FENDLE_UTILS_MEMORY_H */
