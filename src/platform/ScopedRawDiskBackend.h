// Installs a raw disk backend for the lifetime of this object (tests).
#pragma once

#include "platform/RawDiskBackend.h"

namespace velkor {

class ScopedRawDiskBackend {
public:
    explicit ScopedRawDiskBackend(RawDiskBackend& backend);
    ~ScopedRawDiskBackend();
    ScopedRawDiskBackend(const ScopedRawDiskBackend&) = delete;
    ScopedRawDiskBackend& operator=(const ScopedRawDiskBackend&) = delete;

private:
    RawDiskBackend* m_previous;
};

}  // namespace velkor
