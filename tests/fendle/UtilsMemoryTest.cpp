#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "fendle/utils_memory.h"

// The compressed format stores 16-bit numbers big-endian on every host.
TEST(FendleByteOrder_Cases, BigEndianOnTheWire)
{
    const uint16_t v16 = fendleHton16(0x1234);
    unsigned char b16[2];
    std::memcpy(b16, &v16, 2);
    EXPECT_EQ(0x12, b16[0]);
    EXPECT_EQ(0x34, b16[1]);
    EXPECT_EQ(0x1234, fendleNtoh16(v16));
    const uint32_t v32 = fendleHton32(0x12345678u);
    unsigned char b32[4];
    std::memcpy(b32, &v32, 4);
    EXPECT_EQ((std::vector<unsigned char>{0x12, 0x34, 0x56, 0x78}),
              std::vector<unsigned char>(b32, b32 + 4));
    EXPECT_EQ(0x12345678u, fendleNtoh32(v32));
    EXPECT_EQ(0, fendleIsBigEndian()); // x86-64
}

// Owner queries on heap blocks: under the sanitizers, a read in front of a
// one-byte block would hit its red zone.
TEST(MOwner_HeapBlocks, NothingReadInFront)
{
    void* block = mmalloc(nullptr, 1);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(nullptr, mowner(block));
    EXPECT_EQ(0, misowned(nullptr, block));
    EXPECT_EQ(nullptr, mowner(nullptr));
    std::vector<int64_t> storage(32);
    mpool* pool = mpoolCreate(storage.data(), 256);
    ASSERT_NE(nullptr, pool);
    EXPECT_EQ(0, misowned(pool, block)); // outside the pool: not read
    EXPECT_EQ(0, misowned(pool, nullptr));
    mfree(nullptr, block);
}

// Inside a pool, misowned reads the word in front of the block.
TEST(MOwner_PoolBlocks, WordInFrontNamesThePool)
{
    std::vector<int64_t> storage(64);
    mpool* pool = mpoolCreate(storage.data(), 512);
    ASSERT_NE(nullptr, pool);
    unsigned char* block = static_cast<unsigned char*>(mpoolAlloc(pool, 32));
    ASSERT_NE(nullptr, block);
    std::memcpy(block, &pool, sizeof(pool));
    EXPECT_EQ(1, misowned(pool, block + sizeof(void*)));
    EXPECT_EQ(0, misowned(pool, block + 2 * sizeof(void*)));
}

// mdup appends four zero bytes; a null source gives zeros.
TEST(MDup_Cases, CopyAndZeros)
{
    unsigned char* copy = static_cast<unsigned char*>(mdup(nullptr, "abc", 3));
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(0, std::memcmp(copy, "abc\0\0\0\0", 7));
    mfree(nullptr, copy);
    unsigned char* zeros = static_cast<unsigned char*>(mdup(nullptr, nullptr, 5));
    ASSERT_NE(nullptr, zeros);
    EXPECT_TRUE(std::all_of(zeros, zeros + 9, [](unsigned char c) { return c == 0; }));
    mfree(nullptr, zeros);
    EXPECT_EQ(nullptr, mdup(nullptr, "x", -1));
}

// Overlapping moves in both directions.
TEST(MMove_Cases, Overlap)
{
    char forward[] = "abcdefgh";
    EXPECT_EQ(5, mmove(forward + 2, forward, 5));
    EXPECT_STREQ("ababcdeh", forward);
    char backward[] = "abcdefgh";
    EXPECT_EQ(5, mmove(backward, backward + 2, 5));
    EXPECT_STREQ("cdefgfgh", backward);
}

namespace
{

// Checks the AVL and address order of the free tree; returns its height.
int CheckTree(const mpoolNode* node, const mpoolNode* low, const mpoolNode* high, int* nodes)
{
    if (!node)
        return 0;
    ++*nodes;
    EXPECT_TRUE(!low || node > low);
    EXPECT_TRUE(!high || node < high);
    const int lower = CheckTree(node->lower, low, node, nodes);
    const int higher = CheckTree(node->higher, node, high, nodes);
    EXPECT_LE(std::abs(lower - higher), 1);
    EXPECT_EQ(1 + std::max(lower, higher), node->height);
    return node->height;
}

void CollectFree(const mpool* pool, const mpoolNode* node,
                 std::map<const unsigned char*, const unsigned char*>& out)
{
    if (!node)
        return;
    out[reinterpret_cast<const unsigned char*>(node)] = node->end ? node->end : pool->end;
    CollectFree(pool, node->lower, out);
    CollectFree(pool, node->higher, out);
}

// Free blocks are disjoint, never adjacent (merged), inside the arena, and
// add up to the pool's free count.
void CheckPool(const mpool* pool)
{
    int nodes = 0;
    CheckTree(pool->root, nullptr, nullptr, &nodes);
    std::map<const unsigned char*, const unsigned char*> blocks;
    CollectFree(pool, pool->root, blocks);
    long long total = 0;
    const unsigned char* previousEnd = nullptr;
    for (const auto& b : blocks) {
        EXPECT_GE(b.first, reinterpret_cast<const unsigned char*>(pool->first));
        EXPECT_LE(b.second, pool->end);
        EXPECT_LT(b.first, b.second);
        if (previousEnd) {
            EXPECT_LT(previousEnd, b.first);
        }
        previousEnd = b.second;
        total += b.second - b.first;
    }
    EXPECT_EQ(total, pool->freeBytes);
}

} // namespace

// The smallest pool: header and one node are not enough, one byte more is.
TEST(MPoolCreate_Sizes, SmallestPool)
{
    std::vector<int64_t> storage(32);
    EXPECT_EQ(nullptr, mpoolCreate(storage.data(), MPOOL_HEADER_SIZE + MPOOL_NODE_SIZE));
    mpool* pool = mpoolCreate(storage.data(), MPOOL_HEADER_SIZE + MPOOL_NODE_SIZE + 1);
    ASSERT_NE(nullptr, pool);
    EXPECT_EQ(MPOOL_NODE_SIZE + 1, pool->freeBytes);
    void* owner = nullptr;
    std::memcpy(&owner, storage.data(), sizeof(owner));
    EXPECT_EQ(static_cast<void*>(pool), owner); // the owner word names the handle
    EXPECT_EQ(storage.data(), pool->buffer);
    mpoolDestroy(pool); // the caller's buffer is not freed
}

// Random allocations and frees keep blocks disjoint and writable, the free
// tree balanced and merged, and freeing everything restores one free block.
TEST(MPool_Random, AllocFreeInvariants)
{
    for (int own : {0, 1}) {
        SCOPED_TRACE(own ? "pool allocates its memory" : "caller's buffer");
        const int size = 64 * 1024;
        std::vector<int64_t> storage(size / 8);
        mpool* pool = mpoolCreate(own ? nullptr : storage.data(), size);
        ASSERT_NE(nullptr, pool);
        std::mt19937 rng(5);
        std::map<unsigned char*, int> live;
        for (int step = 0; step < 4000; ++step) {
            if (live.empty() || rng() % 3 != 0) {
                const int want = static_cast<int>(rng() % 300);
                unsigned char* block = static_cast<unsigned char*>(mpoolAlloc(pool, want));
                if (!block)
                    continue;
                ASSERT_EQ(0u, reinterpret_cast<uintptr_t>(block) % sizeof(void*));
                ASSERT_GE(block, reinterpret_cast<unsigned char*>(pool->first));
                ASSERT_LE(block + want, pool->end);
                auto next = live.lower_bound(block);
                if (next != live.end()) {
                    ASSERT_LE(block + want, next->first);
                }
                if (next != live.begin()) {
                    auto prev = std::prev(next);
                    ASSERT_LE(prev->first + prev->second, block);
                }
                std::memset(block, 0xA5, static_cast<size_t>(want));
                live[block] = want;
            } else {
                auto it = live.begin();
                std::advance(it, static_cast<long>(rng() % live.size()));
                mpoolFree(pool, it->first);
                live.erase(it);
            }
            if (step % 100 == 0) {
                CheckPool(pool);
                if (HasFailure())
                    return;
            }
        }
        for (auto& b : live)
            mpoolFree(pool, b.first);
        CheckPool(pool);
        ASSERT_NE(nullptr, pool->root);
        EXPECT_EQ(pool->first, pool->root);
        EXPECT_EQ(nullptr, pool->root->lower);
        EXPECT_EQ(nullptr, pool->root->higher);
        EXPECT_EQ(size - MPOOL_HEADER_SIZE, pool->freeBytes);
        mpoolDestroy(pool);
    }
}

// First fit from the tree and null when nothing fits.
TEST(MPoolAlloc_Cases, ExhaustionAndReuse)
{
    std::vector<int64_t> storage(64);
    mpool* pool = mpoolCreate(storage.data(), 512);
    ASSERT_NE(nullptr, pool);
    std::vector<void*> blocks;
    while (void* b = mpoolAlloc(pool, 24))
        blocks.push_back(b);
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(nullptr, mpoolAlloc(pool, 24));
    mpoolFree(pool, blocks[1]);
    EXPECT_EQ(blocks[1], mpoolAlloc(pool, 24));
    EXPECT_EQ(nullptr, mpoolAlloc(pool, 1 << 20));
}

// The AVL operations on their own: random inserts and removals of nodes in
// one array stay balanced and ordered.
TEST(MPoolTree_Random, InsertRemoveBalanced)
{
    std::vector<mpoolNode> nodes(2000);
    std::vector<size_t> order(nodes.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::mt19937 rng(11);
    std::shuffle(order.begin(), order.end(), rng);
    mpoolNode* root = nullptr;
    for (size_t i : order)
        ASSERT_EQ(0, mpoolTreeInsert(&nodes[i], &root));
    int count = 0;
    const int height = CheckTree(root, nullptr, nullptr, &count);
    EXPECT_EQ(2000, count);
    EXPECT_LE(height, 16); // 1.44 log2(2000) is about 15.8
    std::shuffle(order.begin(), order.end(), rng);
    for (size_t k = 0; k < 1500; ++k)
        ASSERT_EQ(0, mpoolTreeRemove(&nodes[order[k]], &root));
    EXPECT_EQ(-1, mpoolTreeRemove(&nodes[order[0]], &root)); // no longer there
    count = 0;
    CheckTree(root, nullptr, nullptr, &count);
    EXPECT_EQ(500, count);
}
