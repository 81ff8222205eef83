/*
 * Makes a codec context limited to one coding thread; *kept gets the codec only once that context
 * exists.
 */
#include "media/FFContext.h"

AVCodecContext* FFNewContext(const AVCodec* codec, const AVCodec** kept)
{
    *kept = nullptr;
    if (codec == nullptr) return nullptr;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    if (ctx == nullptr) return nullptr;
    ctx->thread_count = 1;
    *kept = codec;
    return ctx;
}
