// Writer of the saved recordings: RIFF AVI with "00db" video and "01wb"
// audio chunks, the "idx1" index of the first RIFF and OpenDML "AVIX"
// continuation parts, over a FileIOInstance given by its owner.
//
// The headers are written at Open with zero counts and rewritten with the
// final counts at Close. Between WriteIndex and Close the file stays open so
// that the owner can append its trailer chunks at the current position.
#pragma once

#include <cstdint>
#include <memory>

#include "card/FileIOInstance.h"
#include "media/MediaEncoderInstance.h"

class AVIEnc : public MediaEncoderInstance {
public:
    // Movie data of one RIFF above which the next chunks go into a new part.
    static constexpr uint64_t kDefaultPartLimit = 0x7D000000;

    // The writer uses the file but does not own it.
    explicit AVIEnc(FileIOInstance* file, uint64_t partLimit = kDefaultPartLimit);
    ~AVIEnc();
    AVIEnc(const AVIEnc&) = delete;
    AVIEnc& operator=(const AVIEnc&) = delete;

    int Open(const char* path, uint32_t reserved1, const MediaVideoFormat* video, const MediaCodecInfo* codec,
             uint32_t framesPerSecond, const MediaAudioFormat* audio, uint32_t reserved2) override;
    int WriteVideo(const MediaVideoFrame* frame) override;
    int WriteAudio(const MediaAudioChunk* chunk) override;
    int WriteIndex() override;
    int Close() override;
    bool IsOpen() override;

    // Repeats the previous video frame: in the first RIFF by a second index
    // entry for the same chunk, in an AVIX part by writing that frame's bytes
    // again. 0, or -1 before any video frame or when a write fails.
    int WriteDummyVideo();

    // Takes effect for the next part decision (tests use a small limit).
    void SetPartLimit(uint64_t limit) { m_partLimit = limit; }

    FileIOInstance* GetFile() const { return m_file; }
    // File position of the next byte the writer writes (0 when closed).
    uint64_t GetWritePosition() const;
    // Counters: all video frames, those of the first RIFF, AVIX parts begun.
    uint32_t GetTotalFrames() const;
    uint32_t GetFirstRiffFrames() const;
    uint32_t GetPartCount() const;

private:
    struct State;

    int WriteBytes(const void* data, uint32_t count);
    int WriteAt(uint64_t pos, const void* data, uint32_t count);
    int RewriteHeaders();
    int WriteFirstIndex();
    int ClosePart();
    int StartPart();
    int WriteVideoChunk(const uint8_t* data, uint32_t size);
    void BuildHeaders(uint8_t* out, uint32_t* length);

    FileIOInstance* m_file;
    uint64_t m_partLimit;
    std::unique_ptr<State> m_state;
};
