// The audio frame store of one channel (LockedFrameStore has its logic).
#pragma once

#include "engine/LockedFrameStore.h"

class CABuffer2 : public LockedFrameStore<352800u> {
public:
    static constexpr uint32_t kStorageSize = 441000u;
    static constexpr int kParam = 0x40000;
};
