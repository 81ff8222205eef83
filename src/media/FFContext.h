// The set-up the FFmpeg decoder and encoder share: a codec context with one
// coding thread. Any thread; the caller owns what it gets.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

// Allocates the context of codec with one coding thread and keeps codec in
// *kept. Without a codec, or when the context cannot be made: null, and
// *kept null.
AVCodecContext* FFNewContext(const AVCodec* codec, const AVCodec** kept);
