// The reader interface of one recording (AVIDec; ZTAVICodec and
// ZTCardAVICodec through it).
#pragma once

#include <cstdint>

#include "media/MediaAudioChunk.h"
#include "media/MediaAudioFormat.h"
#include "media/MediaChunk.h"
#include "media/MediaVideoFormat.h"
#include "media/MediaVideoFrame.h"
#include "media/MediaWaveFormat.h"

class MediaDecoderInstance {
public:
    // Opens the file (UTF-8 name; for a card codec the directory entry's
    // name) and reads its structure; parse false checks only the RIFF header.
    // 0 on success, non-zero on failure. An open reader is closed first.
    virtual int Open(const char* path, bool parse) = 0;
    virtual bool IsOpen() = 0;
    virtual void Close() = 0;
    virtual const MediaVideoFormat* GetVideoFormat() = 0;
    // nullptr when the file has no usable audio stream.
    virtual const MediaAudioFormat* GetAudioFormat() = 0;
    // The stored 16-byte wave format; nullptr when closed.
    virtual const MediaWaveFormat* GetWaveFormat() = 0;
    // The next video or audio chunk in file order; *chunk is made on first
    // use (free it with FreeChunk). nullptr at the end.
    virtual MediaChunk* ReadNextChunk(MediaChunk** chunk) = 0;
    virtual void FreeChunk(MediaChunk* chunk) = 0;
    // Skips `skip` frames, then reads the next one into the caller's frame
    // (data and capacity set). A frame larger than the capacity is skipped
    // and reported. nullptr at the end.
    virtual MediaVideoFrame* ReadVideoFrame(MediaVideoFrame* frame, uint32_t skip) = 0;
    // The same; a null *frame gets a new frame of the reader.
    virtual MediaVideoFrame* ReadVideoFrameAlloc(MediaVideoFrame** frame, uint32_t skip) = 0;
    // Advances over n frames, counting them. 0, or -1 when the end was met.
    virtual int SkipVideoFrames(uint32_t n) = 0;
    virtual MediaVideoFrame* ReadNextVideoFrame(MediaVideoFrame** frame) = 0;
    // Reads the next audio chunk into the caller's chunk (data and capacity
    // set; the capacity must cover the data and MEDIA_USER_BLOCK_ROOM). A
    // chunk that does not fit is skipped and reported. nullptr at the end.
    virtual MediaAudioChunk* ReadAudioChunk(MediaAudioChunk* chunk) = 0;
    // The same; a null *chunk gets a new chunk, a reader's chunk that is too
    // small is made anew with room for the data.
    virtual MediaAudioChunk* ReadAudioChunkAlloc(MediaAudioChunk** chunk) = 0;
    // Advances over one audio chunk, counting it. 0, or -1 at the end.
    virtual int SkipAudioChunk() = 0;
    virtual void ReleaseVideoFrame(MediaVideoFrame* frame) = 0;
    virtual void FreeAudioChunk(MediaAudioChunk* chunk) = 0;
    virtual uint64_t GetFrameDuration() = 0;  // ns per video frame
    virtual uint32_t GetFrameRate() = 0;      // whole frames per second, 0 unknown
    virtual uint32_t GetTotalFrames() = 0;
    // Positions on video frame n; the frame index reached, -1 without an index.
    virtual int SeekVideo(uint32_t n) = 0;
    virtual int Seek(uint32_t n) = 0;
    virtual uint64_t GetPosition() = 0;    // ns: frame index x frame duration
    virtual uint32_t GetFrameIndex() = 0;  // index of the next frame to be read

protected:
    ~MediaDecoderInstance() = default;
};
