/*
 * Swaps the process-wide backend and puts the earlier one back, so nested scopes must end in
 * reverse order.
 */
#include "platform/ScopedRawDiskBackend.h"

namespace velkor {

ScopedRawDiskBackend::ScopedRawDiskBackend(RawDiskBackend& backend)
    : m_previous(RawDiskBackend::Install(&backend)) {}

ScopedRawDiskBackend::~ScopedRawDiskBackend() { RawDiskBackend::Install(m_previous); }

}  // namespace velkor
