// The shown-picture count for outside measures.
#include "ui/logic/ShownPictureCounter.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {

std::atomic<uint64_t>* MapCount()
{
    const char* path = std::getenv("VELKOR_PICTURE_COUNTER");
    if (!path || !*path) return nullptr;
    // Truncating first and then growing the file to 8 bytes fills it with zeros, so each run
    // counts from 0.
    const int fd = ::open(path, O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return nullptr;
    void* area = ::ftruncate(fd, sizeof(uint64_t)) == 0
                     ? ::mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                     : MAP_FAILED;
    ::close(fd);
    return area == MAP_FAILED ? nullptr : static_cast<std::atomic<uint64_t>*>(area);
}

}  // namespace

void ShownPictureCounter::PictureShown()
{
    // MapCount runs once, on the first call; a null result is kept too, so a failed set-up is not
    // retried.
    static std::atomic<uint64_t>* const count = MapCount();
    if (count) count->fetch_add(1, std::memory_order_relaxed);
}
