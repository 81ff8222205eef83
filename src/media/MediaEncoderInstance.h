// The writer interface of one recording (AVIEnc; ZTAVICodec through it).
#pragma once

#include <cstdint>

#include "media/MediaAudioChunk.h"
#include "media/MediaAudioFormat.h"
#include "media/MediaCodecInfo.h"
#include "media/MediaVideoFormat.h"
#include "media/MediaVideoFrame.h"

class MediaEncoderInstance {
public:
    // Creates the file (UTF-8 name) and writes its headers. video (nullptr or
    // code 0: no video stream) with the codec record and frames per second;
    // audio nullptr or code 0: no audio stream. The two reserved values are
    // not used. 0 on success, non-zero on failure (also for 0 frames per
    // second with video). An open writer is closed first.
    virtual int Open(const char* path, uint32_t reserved1, const MediaVideoFormat* video, const MediaCodecInfo* codec,
                     uint32_t framesPerSecond, const MediaAudioFormat* audio, uint32_t reserved2) = 0;
    // One video chunk (data, dataSize). 0 or -1.
    virtual int WriteVideo(const MediaVideoFrame* frame) = 0;
    // One audio chunk (data, dataSize) and the user block bytes behind it
    // (userBlock, userBlockLength). 0 or -1.
    virtual int WriteAudio(const MediaAudioChunk* chunk) = 0;
    // Ends the movie data; trailer chunks may follow before Close. 0 or -1.
    virtual int WriteIndex() = 0;
    // Rewrites the headers with the final counts and closes the file. 0 or -1.
    virtual int Close() = 0;
    virtual bool IsOpen() = 0;

protected:
    ~MediaEncoderInstance() = default;
};
