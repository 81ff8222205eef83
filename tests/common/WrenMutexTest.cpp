/*
 * Exercises a lock that works like an event with a counter: it has no owner, any thread may
 * release it, and each release lets one locker through. The count includes the holder and the
 * threads still waiting, which lets a test see that a thread has arrived in Lock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "common/WrenMutex.h"

namespace {

using namespace std::chrono_literals;

// Polls until the condition holds or the time limit has passed. The condition is tested first, so
// one that is already true costs no sleep.
template <typename Pred>
bool WaitUntil(Pred pred, std::chrono::milliseconds limit = 5000ms)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(WrenMutexTest, HolderAndWaiterCountTwoAndUnlockFromAnotherThreadWakesTheWaiter)
{
    WrenMutex mutex("video");
    EXPECT_STREQ(mutex.GetName(), "video");
    EXPECT_EQ(mutex.GetLockCount(), 0);

    mutex.Lock();
    EXPECT_EQ(mutex.GetLockCount(), 1);

    std::atomic<bool> acquired{false};
    std::thread waiter([&] {
        mutex.Lock();
        acquired = true;
    });
    // A count of 2 shows the waiter is inside Lock; the pause then gives a faulty lock time to let
    // it through.
    ASSERT_TRUE(WaitUntil([&] { return mutex.GetLockCount() == 2; }));
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(acquired.load());

    // No owner: a third thread may release it.
    std::thread([&] { mutex.Unlock(); }).join();
    ASSERT_TRUE(WaitUntil([&] { return acquired.load(); }));
    waiter.join();
    EXPECT_EQ(mutex.GetLockCount(), 1);  // the waiter holds it now
    mutex.Unlock();
    EXPECT_EQ(mutex.GetLockCount(), 0);
}

TEST(WrenMutexTest, UnlockOfAFreeLockKeepsItFreeForOneLocker)
{
    WrenMutex mutex;
    mutex.Unlock();  // the event just stays signalled
    mutex.Lock();
    std::atomic<bool> acquired{false};
    std::thread second([&] {
        mutex.Lock();
        acquired = true;
        mutex.Unlock();
    });
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(acquired.load());  // still one at a time
    mutex.Unlock();
    second.join();
    EXPECT_TRUE(acquired.load());
}

TEST(WrenMutexTest, LongNameIsCutTo63Characters)
{
    std::string name(100, 'n');
    WrenMutex mutex(name.c_str());
    EXPECT_EQ(std::strlen(mutex.GetName()), 63u);
    // A null name is accepted and reads back as empty.
    WrenMutex unnamed(nullptr);
    EXPECT_STREQ(unnamed.GetName(), "");
}

}  // namespace
