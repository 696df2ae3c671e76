#include "preview/FrameBufferPool.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

std::vector<unsigned char> Frame(int length, unsigned char tag) {
    std::vector<unsigned char> f(length);
    for (int i = 0; i < length; ++i) f[i] = static_cast<unsigned char>(tag + i);
    return f;
}

struct PoolFixture : ::testing::Test {
    void SetUp() override {
        work = CreateFrameBuffer();
        ASSERT_NE(work, nullptr);
        ASSERT_EQ(work->m_nCapacity, CFrameBufferPool::kBufferSize);
    }
    void TearDown() override {
        pool.FreeBuffers();
        DeleteFrameBuffer(work);
    }
    CFrameBufferPool pool;
    FrameBuffer* work = nullptr;
};

TEST_F(PoolFixture, Fresh_HasNothingToGive) {
    EXPECT_EQ(pool.GetFrame(work), -1);
    EXPECT_EQ(pool.PutFrame(Frame(10, 1).data(), 10), -1);   // no buffers yet
    pool.AllocateBuffers();
    EXPECT_EQ(pool.GetBufferCount(), 30);
    EXPECT_EQ(pool.GetFrame(work), -1);
}

// A lagging play thread sees the oldest frames first; the newest are dropped when full, and
// a taken frame frees a buffer for the next one.
TEST_F(PoolFixture, Order_OverflowDropsNewest) {
    pool.AllocateBuffers();
    for (int i = 0; i < 30; ++i) {
        auto f = Frame(100 + i, static_cast<unsigned char>(i));
        ASSERT_EQ(pool.PutFrame(f.data(), static_cast<int>(f.size())), 0) << i;
    }
    auto late = Frame(7, 200);
    EXPECT_EQ(pool.PutFrame(late.data(), 7), -1);
    EXPECT_EQ(pool.GetFilledCount(), 30);

    ASSERT_EQ(pool.GetFrame(work), 0);
    EXPECT_EQ(work->m_nLength, 100);
    EXPECT_EQ(std::vector<unsigned char>(work->m_pData, work->m_pData + 100), Frame(100, 0));
    EXPECT_EQ(pool.PutFrame(late.data(), 7), 0);
    for (int i = 1; i < 30; ++i) {
        ASSERT_EQ(pool.GetFrame(work), 0);
        EXPECT_EQ(work->m_nLength, 100 + i);
        EXPECT_EQ(work->m_pData[0], i);
    }
    ASSERT_EQ(pool.GetFrame(work), 0);
    EXPECT_EQ(work->m_nLength, 7);
    EXPECT_EQ(pool.GetFrame(work), -1);
    EXPECT_EQ(pool.GetBufferCount(), 30);
}

// A frame larger than a buffer would overrun it; such frames, and null or empty ones, are
// refused and leave the pool as it was.
TEST_F(PoolFixture, PutFrame_RefusesWhatDoesNotFit) {
    pool.AllocateBuffers();
    std::vector<unsigned char> big(CFrameBufferPool::kBufferSize + 1, 0xAB);
    const struct {
        const char* name;
        const unsigned char* data;
        int length;
        int expected;
    } cases[] = {
        { "null", nullptr, 10, -1 },
        { "zero", big.data(), 0, -1 },
        { "negative", big.data(), -1, -1 },
        { "one_over", big.data(), CFrameBufferPool::kBufferSize + 1, -1 },
        { "exactly_full", big.data(), CFrameBufferPool::kBufferSize, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pool.PutFrame(c.data, c.length), c.expected);
    }
    EXPECT_EQ(pool.GetFilledCount(), 1);
    ASSERT_EQ(pool.GetFrame(work), 0);
    EXPECT_EQ(work->m_nLength, CFrameBufferPool::kBufferSize);

    // A work node without data (its allocation failed) is never written into.
    FrameBuffer empty;
    pool.PutFrame(big.data(), 10);
    EXPECT_EQ(pool.GetFrame(&empty), -1);
    EXPECT_EQ(pool.GetFilledCount(), 1);
}

TEST_F(PoolFixture, FreeBuffers_EmptiesBothLists) {
    pool.AllocateBuffers();
    auto f = Frame(50, 3);
    pool.PutFrame(f.data(), 50);
    pool.FreeBuffers();
    EXPECT_EQ(pool.GetBufferCount(), 0);
    EXPECT_EQ(pool.GetFrame(work), -1);
    EXPECT_EQ(pool.PutFrame(f.data(), 50), -1);
    pool.AllocateBuffers();
    EXPECT_EQ(pool.PutFrame(f.data(), 50), 0);
}

// The two threads of a player at full speed: every frame that got in comes out once, in
// order, and none is torn.
TEST_F(PoolFixture, Threads_NoFrameLostOrReordered) {
    pool.AllocateBuffers();
    const int kFrames = 20000;
    std::atomic<int> accepted{ 0 };
    std::atomic<bool> done{ false };
    std::thread producer([&] {
        std::vector<unsigned char> f(400);
        for (int i = 0; i < kFrames; ++i) {
            memcpy(f.data(), &i, sizeof(i));
            memcpy(f.data() + 396, &i, sizeof(i));
            if (pool.PutFrame(f.data(), 400) == 0) ++accepted;
        }
        done = true;
    });
    std::vector<int> seen;
    bool torn = false;
    for (;;) {
        bool finished = done;   // read before the pool, so nothing put later is missed
        if (pool.GetFrame(work) == 0) {
            int head, tail;
            memcpy(&head, work->m_pData, 4);
            memcpy(&tail, work->m_pData + 396, 4);
            torn |= head != tail;
            seen.push_back(head);
        } else if (finished) {
            break;
        } else {
            std::this_thread::yield();
        }
    }
    producer.join();
    EXPECT_FALSE(torn);
    EXPECT_EQ(static_cast<int>(seen.size()), accepted.load());
    for (size_t i = 1; i < seen.size(); ++i) ASSERT_LT(seen[i - 1], seen[i]);
    EXPECT_EQ(pool.GetBufferCount(), 30);
}

}  // namespace
