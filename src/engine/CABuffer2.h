// The audio frame store of one channel.
#pragma once

#include "engine/CBuffer2.h"
#include "engine/CCritSecs.h"

class CABuffer2 : public CBuffer2, public CCritSecs {
public:
    static constexpr uint32_t kStorageSize = 441000u;
    static constexpr uint32_t kWrapMark = 352800u;
    static constexpr int kParam = 0x40000;

    CABuffer2() = default;
    ~CABuffer2() override;

    bool Init(uint32_t size, int param, int sync) override;
    void Reset() override;
    bool TakeStorage(_frame_t* frame) override;
    bool PeekStorage(_frame_t* frame) override;
    bool Put(const _frame_t& frame) override;
    bool Get(_frame_t* frame) override;
    uint8_t* GetStorage() override { return m_storage; }
    uint32_t GetWrapMark() const override { return kWrapMark; }

private:
};
