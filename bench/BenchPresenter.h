// The memory presenter of the benchmark's display window, which also notes
// when each frame reached the window, which frame it was, and how much CPU
// time the presenting thread (the play thread) had used by then.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/MemoryPresenter.h"

class BenchPresenter : public velkor::MemoryPresenter {
public:
    struct Shown {
        uint64_t atNs = 0;  // tick time when the picture was in the window
        int frameIndex = -1;
        uint64_t threadCpuNs = 0;  // CPU time of the presenting (play) thread so far
        pid_t thread = 0;
    };

    BenchPresenter(int width, int height) : MemoryPresenter(width, height) { m_shown.reserve(1 << 16); }

    void Present(const velkor::Surface& surface, const velkor::VRect& src, const velkor::VRect& dst,
                 bool rotate180) override;
    void PresentSurface(std::shared_ptr<const velkor::Surface> surface, const velkor::VRect& src,
                        const velkor::VRect& dst, bool rotate180) override;

    std::vector<Shown> Records() const;

private:
    void Note();

    mutable std::mutex m_shownMutex;
    std::vector<Shown> m_shown;
};
