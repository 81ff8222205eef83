// What the file player presents video frames through: the channel's video
// output (decode, overlays, drawing).
#pragma once

#include "media/FrameRecord.h"

class VideoOutputInstance {
public:
    virtual ~VideoOutputInstance() = default;

    // Presents one frame record whose data lies in the channel's frame
    // store. Runs on the play thread, or on the UI thread for the first
    // picture after an open or a seek while paused. 0 when shown.
    virtual int ShowFrame(_frame_t* frame) = 0;
    // Forgets the last frame shown (its data is about to be reused).
    virtual void ClearLastFrame() = 0;
};
