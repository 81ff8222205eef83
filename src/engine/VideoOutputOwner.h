// What a video output reads from and reports to the engine control that
// owns it: the display settings, the sizes it writes back, its messages and
// the overlays drawn into each picture.
#pragma once

#include <cstdint>

#include "media/FrameRecord.h"
#include "platform/Surface.h"

class VideoOutputOwner {
public:
    virtual ~VideoOutputOwner() = default;

    virtual bool GetRotate180() const = 0;
    virtual bool GetDisplayFlag() const = 0;
    // Brightness, contrast and saturation in percent (0 = unchanged).
    virtual void GetColorAdjust(int* brightness, int* contrast, int* saturation) const = 0;
    // 0 both halves, 1 channel 1, 2 channel 2.
    virtual int GetChannelMode() const = 0;
    virtual int GetReinitCount() const = 0;
    virtual void SetReinitCount(int count) = 0;
    virtual int GetSnapshotArmed(int channelIndex) const = 0;
    // The video store of the first channel (identifies channel index 0).
    virtual const void* GetFirstChannelStore() const = 0;
    virtual int GetSpeedValue() const = 0;
    virtual void SetPictureSize(uint32_t width, uint32_t height) = 0;
    virtual void SetDisplaySize(int width, int height) = 0;
    // Posted to the notify window with wParam = the engine control.
    virtual void PostNotify(uint32_t message, intptr_t lParam) = 0;
    // On-screen text and a pending snapshot, drawn into the locked surface.
    virtual void DrawOverlay(int channelIndex, velkor::Surface* surface, const _frame_t* frame, int speedValue,
                             int width, int height) = 0;
};
