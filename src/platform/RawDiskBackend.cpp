#include "platform/RawDiskBackend.h"

#include <atomic>

#include "platform/LinuxRawDiskBackend.h"

namespace velkor {

namespace {
std::atomic<RawDiskBackend*> g_installed{nullptr};

RawDiskBackend& LinuxBackend() {
    // Never destroyed: static objects may still close devices at exit.
    static LinuxRawDiskBackend* backend = new LinuxRawDiskBackend();
    return *backend;
}
}  // namespace

RawDiskBackend& RawDiskBackend::Current() {
    if (RawDiskBackend* b = g_installed.load()) return *b;
    return LinuxBackend();
}

RawDiskBackend* RawDiskBackend::Install(RawDiskBackend* backend) { return g_installed.exchange(backend); }

}  // namespace velkor
