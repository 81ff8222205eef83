// The video frame store of one channel (LockedFrameStore has its logic).
#pragma once

#include "engine/LockedFrameStore.h"

class CVBuffer2 : public LockedFrameStore<0xC0000u> {
public:
    static constexpr uint32_t kStorageSize = 0x300000u;
    static constexpr int kParam = 0x40000;

    // Frame limit of the record queue (the engine control sets its own).
    int GetFrameLimit() const { return m_frameLimit; }
    void SetFrameLimit(int limit) { m_frameLimit = limit; }

private:
    int m_frameLimit = 3600;
};
