#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "common/WrenThread.h"

namespace {

using namespace std::chrono_literals;

// A worker whose body counts its starts and spins until asked to stop (or
// until released, when it ends by itself).
class Worker : public WrenThread<Worker> {
public:
    ~Worker() override { Stop(); }

    std::atomic<int> runs{0};
    std::atomic<bool> inBody{false};
    std::atomic<bool> endByItself{false};

protected:
    void Run(Worker*) override
    {
        ++runs;
        inBody = true;
        while (!m_bStop.load() && !endByItself.load()) std::this_thread::sleep_for(1ms);
        inBody = false;
    }
};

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

TEST(WrenThreadTest, StartReturnsOnceTheBodyRunsAndStartsNoSecondThread)
{
    Worker w;
    EXPECT_EQ(w.GetState(), 0);
    EXPECT_FALSE(w.IsAlive());
    ASSERT_TRUE(w.Start());
    EXPECT_EQ(w.GetState(), 1);
    EXPECT_TRUE(w.IsAlive());
    ASSERT_TRUE(WaitUntil([&] { return w.runs.load() == 1; }));

    EXPECT_TRUE(w.Start());       // already running
    EXPECT_TRUE(w.StartAsync());  // likewise
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(w.runs.load(), 1);

    w.Stop();
    EXPECT_FALSE(w.IsAlive());
    EXPECT_FALSE(w.inBody.load());  // Stop returned after the body left
    EXPECT_EQ(w.GetState(), 2);
    w.Stop();  // not alive: nothing happens
}

TEST(WrenThreadTest, EndedBaseStartsAgain)
{
    Worker w;
    w.endByItself = true;
    ASSERT_TRUE(w.Start());
    ASSERT_TRUE(WaitUntil([&] { return !w.IsAlive(); }));
    EXPECT_EQ(w.GetState(), 2);

    w.endByItself = false;
    ASSERT_TRUE(w.Start());
    EXPECT_EQ(w.GetState(), 1);
    ASSERT_TRUE(WaitUntil([&] { return w.runs.load() == 2; }));
    EXPECT_FALSE(w.IsStopRequested());  // the earlier stop does not carry over
    w.Stop();
    EXPECT_EQ(w.runs.load(), 2);
}

TEST(WrenThreadTest, StopRightAfterStartAsyncIsNotLost)
{
    for (int i = 0; i < 200; ++i) {
        Worker w;
        ASSERT_TRUE(w.StartAsync());
        w.Stop();  // before the thread has (probably) begun
        EXPECT_FALSE(w.IsAlive()) << "round " << i;
        // A lost stop shows when the thread begins after Stop returned.
        std::this_thread::sleep_for(2ms);
        EXPECT_FALSE(w.IsAlive()) << "round " << i;
        EXPECT_FALSE(w.inBody.load()) << "round " << i;
        EXPECT_LE(w.runs.load(), 1);
    }
}

// The body touches only the base: the derived part is gone by the time the
// base destructor runs.
class BareWorker : public WrenThread<BareWorker> {
public:
    static std::atomic<bool> entered;

protected:
    void Run(BareWorker*) override
    {
        entered = true;
        while (!m_bStop.load()) std::this_thread::sleep_for(1ms);
    }
};
std::atomic<bool> BareWorker::entered{false};

TEST(WrenThreadTest, DestroyedWhileRunningPrintsThePanicLineOnceAndEndsTheThread)
{
    BareWorker::entered = false;
    testing::internal::CaptureStdout();
    {
        BareWorker w;
        ASSERT_TRUE(w.Start());
        ASSERT_TRUE(WaitUntil([] { return BareWorker::entered.load(); }));
    }  // joins the thread: returning proves the stop flag was set
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Panic: ~WrenThread() alive \n");

    // A stopped or never started object is destroyed silently.
    testing::internal::CaptureStdout();
    {
        Worker stopped;
        ASSERT_TRUE(stopped.Start());
        stopped.Stop();
        Worker never;
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// One class, two bases with their own threads.
class TwoThreads : public WrenThread<int>, public WrenThread<char> {
public:
    ~TwoThreads() override
    {
        WrenThread<int>::Stop();
        WrenThread<char>::Stop();
    }
    std::atomic<int> ints{0}, chars{0};

protected:
    void Run(int*) override
    {
        ++ints;
        while (!WrenThread<int>::m_bStop.load()) std::this_thread::sleep_for(1ms);
    }
    void Run(char*) override
    {
        ++chars;
        while (!WrenThread<char>::m_bStop.load()) std::this_thread::sleep_for(1ms);
    }
};

TEST(WrenThreadTest, EachBaseRunsItsOwnBody)
{
    TwoThreads t;
    ASSERT_TRUE(t.WrenThread<int>::Start());
    ASSERT_TRUE(WaitUntil([&] { return t.ints.load() == 1; }));
    EXPECT_EQ(t.chars.load(), 0);
    EXPECT_FALSE(t.WrenThread<char>::IsAlive());
    ASSERT_TRUE(t.WrenThread<char>::Start());
    ASSERT_TRUE(WaitUntil([&] { return t.chars.load() == 1; }));
    t.WrenThread<int>::Stop();
    EXPECT_FALSE(t.WrenThread<int>::IsAlive());
    EXPECT_TRUE(t.WrenThread<char>::IsAlive());
}

}  // namespace
