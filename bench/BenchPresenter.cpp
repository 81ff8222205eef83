/*
 * Lets the memory presenter finish its work and then appends a record of the time, the frame and
 * the thread's CPU use. The frame index comes from the last position posted on the same thread, so
 * the position must be posted before the picture is presented. Readers get a copy of the list,
 * taken under the lock.
 */
#include "BenchPresenter.h"

#include <time.h>
#include <unistd.h>

#include "BenchNotifyTarget.h"
#include "platform/Clock.h"

void BenchPresenter::Present(const velkor::Surface& surface, const velkor::VRect& src, const velkor::VRect& dst,
                             bool rotate180)
{
    MemoryPresenter::Present(surface, src, dst, rotate180);
    Note();
}

void BenchPresenter::PresentSurface(std::shared_ptr<const velkor::Surface> surface, const velkor::VRect& src,
                                    const velkor::VRect& dst, bool rotate180)
{
    MemoryPresenter::PresentSurface(std::move(surface), src, dst, rotate180);
    Note();
}

void BenchPresenter::Note()
{
    // Both clocks are read before taking the lock, so waiting for it cannot delay the recorded
    // times.
    const uint64_t now = velkor::TickCountNs();
    timespec cpu{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    const uint64_t cpuNs = static_cast<uint64_t>(cpu.tv_sec) * 1000000000ull + static_cast<uint64_t>(cpu.tv_nsec);
    const pid_t thread = gettid();
    std::lock_guard<std::mutex> lock(m_shownMutex);
    m_shown.push_back({now, BenchNotifyTarget::LastPositionOfThisThread(), cpuNs, thread});
}

std::vector<BenchPresenter::Shown> BenchPresenter::Records() const
{
    std::lock_guard<std::mutex> lock(m_shownMutex);
    return m_shown;
}
