// Reader of RIFF AVI recordings (saved files and the recorder's card files)
// over a FileIOInstance given by its owner.
//
// Only the first RIFF chunk of a file is walked. The index ("idx1") is kept
// in memory; its offsets count from the "movi" list type of the first movie
// data range. Without an index the movie data is walked chunk by chunk.
#pragma once

#include <cstdint>
#include <memory>

#include "card/FileIOInstance.h"
#include "media/MediaDecoderInstance.h"

// One "idx1" entry as stored.
struct AviIndexEntry {
    uint32_t id = 0;
    uint32_t flags = 0;
    uint32_t offset = 0;  // from the "movi" list type of the first movie data range
    uint32_t size = 0;
};

class AVIDec : public MediaDecoderInstance {
public:
    // The reader uses the file but does not own it; it must outlive the reader
    // (or the reader must be closed first).
    explicit AVIDec(FileIOInstance* file);
    ~AVIDec();
    AVIDec(const AVIDec&) = delete;
    AVIDec& operator=(const AVIDec&) = delete;

    int Open(const char* path, bool parse) override;
    bool IsOpen() override;
    void Close() override;
    const MediaVideoFormat* GetVideoFormat() override;
    const MediaAudioFormat* GetAudioFormat() override;
    const MediaWaveFormat* GetWaveFormat() override;
    MediaChunk* ReadNextChunk(MediaChunk** chunk) override;
    void FreeChunk(MediaChunk* chunk) override;
    MediaVideoFrame* ReadVideoFrame(MediaVideoFrame* frame, uint32_t skip) override;
    MediaVideoFrame* ReadVideoFrameAlloc(MediaVideoFrame** frame, uint32_t skip) override;
    int SkipVideoFrames(uint32_t n) override;
    MediaVideoFrame* ReadNextVideoFrame(MediaVideoFrame** frame) override;
    MediaAudioChunk* ReadAudioChunk(MediaAudioChunk* chunk) override;
    MediaAudioChunk* ReadAudioChunkAlloc(MediaAudioChunk** chunk) override;
    int SkipAudioChunk() override;
    void ReleaseVideoFrame(MediaVideoFrame* frame) override;
    void FreeAudioChunk(MediaAudioChunk* chunk) override;
    uint64_t GetFrameDuration() override;
    uint32_t GetFrameRate() override;
    uint32_t GetTotalFrames() override;
    int SeekVideo(uint32_t n) override;
    int Seek(uint32_t n) override;
    uint64_t GetPosition() override;
    uint32_t GetFrameIndex() override;

    // For the codecs built on this reader.
    FileIOInstance* GetFile() const { return m_file; }
    // Size of the open file (or card file window), 0 when closed.
    int64_t GetFileLength() const;
    // The index entries and their count (nullptr and 0 without an index).
    const AviIndexEntry* GetIndex(uint32_t* count) const;
    // File offset of the first movie data range (the byte after "movi"),
    // 0 without one.
    uint64_t GetMoviStart() const;
    // The 136 bytes of a "strd" chunk of exactly that size, or nullptr.
    const uint8_t* GetStreamData() const;
    // Total frames of all parts from "dmlh" (0 without one).
    uint32_t GetDmlhTotalFrames() const;
    // Audio chunk count, dummy frame count and total audio bytes delivered.
    uint32_t GetAudioChunkCount() const;
    uint32_t GetDummyFrameCount() const;
    uint64_t GetAudioBytes() const;

    // The user blocks that follow the audio chunks of the open file:
    // a table of 12-byte entries {u32 audio chunk number (over the "01wb"
    // index entries, from 0), u32 offset in the data area, u32 length} and
    // one data area; both heap blocks (free with std::free), nullptr when
    // there is none. At most 65536 blocks. 0, or -1 when an output is missing
    // or a read fails.
    int ReadUserBlocks(uint8_t** table, uint32_t* tableBytes, uint8_t** data, uint32_t* dataBytes);

    // H.264 key-frame test: 5 when the first slice is an IDR slice, 1 for a
    // non-IDR slice, 0 when no slice was found.
    static int H264SliceType(const uint8_t* data, uint32_t size);

private:
    struct State;
    struct Found;

    int64_t ReadAt(uint64_t pos, void* buffer, uint32_t count);
    int64_t WalkChunk(uint64_t offset, uint64_t limit, int depth);
    void ReadIndex(uint64_t dataPos, uint32_t size);
    // The readable bytes of a found chunk: within its list and the file.
    uint32_t BoundedSize(const Found& f) const;
    // count bytes at pos through the walk's block, or nullptr past the file.
    const uint8_t* WalkBytes(uint64_t pos, uint32_t count);
    // The first offset from pos (below end) that holds a non-zero byte.
    uint64_t ZeroRunEnd(uint64_t pos, uint64_t end);
    void SetFormats();
    bool UseIndex() const;
    int FindChunk(uint32_t id1, uint32_t id2, uint32_t id3, uint64_t* position, uint32_t* cursor, Found* found);
    int WalkMovie(uint32_t id1, uint32_t id2, uint32_t id3, uint64_t* position, Found* found);
    uint64_t UserBlockSpan(uint64_t dataEnd);
    uint32_t FramesPerSecond() const;
    // The index entry of the next sound chunk: the one a second of frames
    // past the cursor when it is one, else the first from the cursor on.
    // The cursor moves past it; false (the cursor at the end) when there is
    // none.
    bool TakeAudioIndexEntry(uint32_t* taken);
    MediaVideoFrame* ReadFrame(MediaVideoFrame** frame, MediaVideoFrame* given, uint32_t skip, bool allocate);
    MediaAudioChunk* ReadAudio(MediaAudioChunk** chunk, MediaAudioChunk* given, bool allocate);

    FileIOInstance* m_file;
    std::unique_ptr<State> m_state;
};
