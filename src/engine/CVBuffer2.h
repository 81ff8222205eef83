// The video frame store of one channel.
#pragma once

#include "engine/CBuffer2.h"
#include "engine/CCritSecs.h"

class CVBuffer2 : public CBuffer2, public CCritSecs {
public:
    static constexpr uint32_t kStorageSize = 0x300000u;
    static constexpr uint32_t kWrapMark = 0xC0000u;
    static constexpr int kParam = 0x40000;

    CVBuffer2() = default;
    ~CVBuffer2() override;

    bool Init(uint32_t size, int param, int sync) override;
    void Reset() override;
    bool TakeStorage(_frame_t* frame) override;
    bool PeekStorage(_frame_t* frame) override;
    bool Put(const _frame_t& frame) override;
    bool Get(_frame_t* frame) override;
    uint8_t* GetStorage() override { return m_storage; }
    uint32_t GetWrapMark() const override { return kWrapMark; }

    // Frame limit of the record queue (the engine control sets its own).
    int GetFrameLimit() const { return m_frameLimit; }
    void SetFrameLimit(int limit) { m_frameLimit = limit; }

private:
    int m_frameLimit = 3600;
};
