/*
 * Builds small AVI files in memory and checks what AVIDec makes of them, from opening and reading
 * to seeking and damaged input. AviFileBuilder lays out the chunks and tells their offsets, so a
 * test can patch single fields before a Reader hands the bytes to the decoder. Payload bytes
 * depend on a size and a seed, which shows exactly which frame or audio chunk was delivered.
 * Several tests use the same content with and without an index, since the decoder finds its chunks
 * in two different ways. Frames and chunks made by the decoder are reused from read to read and
 * given back at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/LittleEndian.h"
#include "fixtures/AviFileBuilder.h"
#include "fixtures/ByteFileIO.h"
#include "fixtures/MemoryFileIO.h"
#include "media/AVIDec.h"
#include "platform/Trace.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Layout = AviFileBuilder::Layout;

// The file access comes before the decoder because the decoder keeps a pointer to it: io is built
// first and destroyed last. A Reader should stay where it was made, as that pointer would not
// follow it.
struct Reader {
    explicit Reader(Bytes bytes) : io(std::make_shared<Bytes>(std::move(bytes))) {}
    int Open(bool parse = true) { return dec.Open("test.avi", parse); }

    ByteFileIO io;
    AVIDec dec{&io};
};

// Two groups of parallel lists: the entries of frames, frameIndex and frameTime belong together,
// and so do those of audio, audioTime and userBlocks. An audio chunk without a user block adds an
// empty entry, which keeps the positions in step.
struct Delivered {
    std::vector<Bytes> frames;
    std::vector<uint32_t> frameIndex;
    std::vector<uint64_t> frameTime;
    std::vector<Bytes> audio;
    std::vector<uint64_t> audioTime;
    std::vector<Bytes> userBlocks;
};

// Copies the bytes, because the next read may overwrite or replace the frame's buffer.
Bytes FrameBytes(const MediaVideoFrame* f) { return Bytes(f->data, f->data + f->dataSize); }

// Reads as the player does: a second of frames, then the audio chunk.
Delivered ReadLikePlayer(AVIDec& dec, uint32_t fps)
{
    Delivered d;
    // Both start as null: the decoder makes them on the first read and uses them again, or makes
    // larger ones, on the later reads.
    MediaVideoFrame* frame = nullptr;
    MediaAudioChunk* chunk = nullptr;
    // The bound turns a decoder that never reports an end into a failed comparison and not a hang.
    for (int guard = 0; guard < 100000; ++guard) {
        // Reading stops after a round that brought neither a frame nor a chunk, so audio left over
        // behind the last frame is still collected.
        bool any = false;
        for (uint32_t i = 0; i < fps; ++i) {
            if (!dec.ReadNextVideoFrame(&frame)) break;
            any = true;
            d.frames.push_back(FrameBytes(frame));
            d.frameIndex.push_back(frame->frameIndex);
            d.frameTime.push_back(frame->time);
        }
        if (dec.ReadAudioChunkAlloc(&chunk)) {
            any = true;
            d.audio.emplace_back(chunk->data, chunk->data + chunk->dataSize);
            d.audioTime.push_back(chunk->time);
            d.userBlocks.emplace_back(chunk->userBlock, chunk->userBlock + chunk->userBlockLength);
        }
        if (!any) break;
    }
    // Given back only here, since one frame and one chunk served the whole loop. If the file held
    // nothing, both are still null.
    dec.ReleaseVideoFrame(frame);
    dec.FreeAudioChunk(chunk);
    return d;
}

TEST(AVIDecOpen, RefusesFilesThatAreNotAviOrHaveNoMovieData)
{
    {
        AviFileBuilder b;
        b.formType = "WAVE";
        b.Seconds(Layout::VideoFirst, 1, 30, 16, 16);
        Reader r(b.Build());
        EXPECT_NE(r.Open(), 0);
        EXPECT_FALSE(r.dec.IsOpen());
        // A failed open must also close the file again and not leave it to the decoder's end.
        EXPECT_FALSE(r.io.IsOpen());
    }
    {
        // An index but no "movi" list: rename the list type.
        AviFileBuilder b;
        b.Seconds(Layout::VideoFirst, 1, 30, 16, 16);
        Bytes bytes = b.Build();
        // Behind the list's four-byte id and four-byte size stands its type, hence the 8. Chunks
        // and index stay intact; only the name by which the movie data is found is gone.
        std::memcpy(bytes.data() + b.MoviList() + 8, "junk", 4);
        Reader r(bytes);
        velkor::TraceCapture traces;
        EXPECT_NE(r.Open(), 0);
        EXPECT_TRUE(traces.Contains("AVIDec::avi_open_read - no movi chunk"));
        EXPECT_FALSE(r.io.IsOpen());
    }
    {
        Reader r(Bytes{});
        r.io.FailOpen(true);
        EXPECT_NE(r.Open(), 0);
    }
    {
        // Without parsing only the RIFF header is checked.
        Bytes bytes = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', 'X'};
        // Twelve bytes, only the RIFF header with the form AVIX. The open accepts that form here,
        // and as nothing was parsed there is no index and no frame to read.
        Reader r(bytes);
        EXPECT_EQ(r.Open(false), 0);
        EXPECT_TRUE(r.dec.IsOpen());
        EXPECT_EQ(r.dec.GetIndex(nullptr), nullptr);
        EXPECT_EQ(r.dec.ReadNextVideoFrame(nullptr), nullptr);
    }
}

TEST(AVIDecOpen, TracesAnEmptyIndexOrFrameCount)
{
    AviFileBuilder b;
    b.index = false;
    b.Seconds(Layout::VideoFirst, 1, 5, 16, 16);
    Reader r(b.Build());
    velkor::TraceCapture traces;
    ASSERT_EQ(r.Open(), 0);
    // A missing index is traced but does not fail the open. The text is matched to the letter, its
    // spelling and the blank before the line end included.
    EXPECT_TRUE(traces.Contains("AVIDec::avi_open_read - totoal frame == 5 index count 0 \n"));
}

TEST(AVIDecOpen, MapsStreamFormats)
{
    struct Case {
        uint16_t tag, bits, channels;
        uint32_t code;
    };
    // For tag 1 the bits map directly, 8 or 16. For tag 17 the code follows the decoded width: 4
    // bits give an 8-bit code and 8 bits a 16-bit one. Combinations without a code, such as 24
    // bits or tag 85, give MEDIA_AUDIO_NONE.
    const Case cases[] = {
        {1, 8, 1, MEDIA_AUDIO_8BIT_MONO},    {1, 16, 1, MEDIA_AUDIO_16BIT_MONO}, {1, 16, 2, MEDIA_AUDIO_16BIT_STEREO},
        {2, 8, 2, MEDIA_AUDIO_8BIT_STEREO},  {17, 4, 1, MEDIA_AUDIO_8BIT_MONO},  {17, 8, 1, MEDIA_AUDIO_16BIT_MONO},
        {17, 4, 2, MEDIA_AUDIO_8BIT_STEREO}, {1, 24, 1, MEDIA_AUDIO_NONE},       {85, 16, 1, MEDIA_AUDIO_NONE},
    };
    for (const Case& c : cases) {
        AviFileBuilder b;
        b.audioTag = c.tag;
        b.bitsPerSample = c.bits;
        b.channels = c.channels;
        b.sampleRate = 16160;
        b.Seconds(Layout::VideoFirst, 1, 2, 16, 16);
        Reader r(b.Build());
        ASSERT_EQ(r.Open(), 0);
        const MediaAudioFormat* af = r.dec.GetAudioFormat();
        // The stream's own format record is there even when its coding is not supported. Only the
        // mapped format is null then, so a caller has to test that one.
        const MediaWaveFormat* wf = r.dec.GetWaveFormat();
        ASSERT_NE(wf, nullptr);
        EXPECT_EQ(wf->formatTag, c.tag);
        EXPECT_EQ(wf->bitsPerSample, c.bits);
        if (c.code == MEDIA_AUDIO_NONE) {
            EXPECT_EQ(af, nullptr) << c.tag << "/" << c.bits;
        } else {
            ASSERT_NE(af, nullptr) << c.tag << "/" << c.bits;
            EXPECT_EQ(af->format, c.code) << c.tag << "/" << c.bits;
            EXPECT_EQ(af->sampleRate, 16160u);
        }
    }

    // A row is 64 pixels wide: 15 bits take 2 bytes a pixel and give 128, 24 bits take 3 and give
    // 192. Compressed formats have no fixed row and report 0.
    struct VideoCase {
        std::string handler;
        uint16_t bitCount;
        uint32_t code, bytesPerRow;
    };
    const VideoCase videoCases[] = {
        {"MJPG", 24, MEDIA_VIDEO_MJPEG, 0},  {"H264", 24, MEDIA_VIDEO_H264, 0},    {"", 15, MEDIA_VIDEO_RGB15, 64 * 2},
        {"", 24, MEDIA_VIDEO_RGB24, 64 * 3}, {"XVID", 24, MEDIA_VIDEO_UNKNOWN, 0},
    };
    for (const VideoCase& c : videoCases) {
        AviFileBuilder b;
        b.handler = c.handler;
        b.bitCount = c.bitCount;
        b.Seconds(Layout::VideoOnly, 1, 2, 16, 0);
        Reader r(b.Build());
        ASSERT_EQ(r.Open(), 0);
        const MediaVideoFormat* vf = r.dec.GetVideoFormat();
        ASSERT_NE(vf, nullptr);
        EXPECT_EQ(vf->format, c.code) << c.handler;
        EXPECT_EQ(vf->bytesPerRow, c.bytesPerRow) << c.handler;
        // The picture size is compared only for a code other than zero, so an unrecognised handler
        // makes no promise about width and height.
        if (c.code) {
            EXPECT_EQ(vf->width, 64u);
            EXPECT_EQ(vf->height, 32u);
        }
        EXPECT_EQ(r.dec.GetAudioFormat(), nullptr);
    }
}

TEST(AVIDecRead, DeliversFramesChunksAndUserBlocksTheSameWithAndWithoutIndex)
{
    // The two files differ in the index alone, so any difference in what is read comes from the
    // way the chunks are found.
    auto build = [](bool index) {
        AviFileBuilder b;
        b.index = index;
        b.Seconds(Layout::VideoFirst, 3, 30, 100, 4096, 10);
        return b;
    };
    AviFileBuilder withIndex = build(true);
    AviFileBuilder withoutIndex = build(false);
    Reader a(withIndex.Build());
    Reader b(withoutIndex.Build());
    ASSERT_EQ(a.Open(), 0);
    ASSERT_EQ(b.Open(), 0);
    EXPECT_EQ(a.dec.GetFrameRate(), 30u);
    EXPECT_EQ(a.dec.GetTotalFrames(), 90u);
    // 1000000 / 30 gives 33333 whole microseconds, kept in nanoseconds. The cut-off adds up: frame
    // 30 is timed at 999990000 and not at a full second, while the audio chunks are timed in full
    // seconds.
    EXPECT_EQ(a.dec.GetFrameDuration(), 33333000u);
    Delivered da = ReadLikePlayer(a.dec, 30);
    Delivered db = ReadLikePlayer(b.dec, 30);

    ASSERT_EQ(da.frames.size(), 90u);
    ASSERT_EQ(da.audio.size(), 3u);
    for (uint32_t i = 0; i < 90; ++i) {
        EXPECT_EQ(da.frames[i], AviFileBuilder::Payload(100, i)) << i;
        EXPECT_EQ(da.frameIndex[i], i);
        EXPECT_EQ(da.frameTime[i], uint64_t(i) * 33333000u);
    }
    for (uint32_t s = 0; s < 3; ++s) {
        // Audio seeds start at 0x10000, far from the frame numbers used as video seeds, so a
        // mix-up of the streams cannot give equal bytes by its seed.
        EXPECT_EQ(da.audio[s], AviFileBuilder::Payload(4096, 0x10000 + s));
        EXPECT_EQ(da.audioTime[s], s * 1000000000ull);
        // {chunk index, 12, length} and the data.
        Bytes expected(12);
        // The block is handed out with a header of three words that is not in the file in this
        // form: the chunk's number, the offset 12 where the data begins, and the length 10. The
        // six bytes in front of the data in the file are left out, so 22 bytes are expected in
        // all.
        LittleEndian::PutU32(expected.data(), s);
        LittleEndian::PutU32(expected.data() + 4, 12);
        LittleEndian::PutU32(expected.data() + 8, 10);
        Bytes file = AviFileBuilder::UserBlock(10, 10, uint8_t(s + 1));
        expected.insert(expected.end(), file.begin() + 6, file.end());
        EXPECT_EQ(da.userBlocks[s], expected) << s;
    }
    EXPECT_EQ(da.frames, db.frames);
    EXPECT_EQ(da.frameIndex, db.frameIndex);
    EXPECT_EQ(da.frameTime, db.frameTime);
    EXPECT_EQ(da.audio, db.audio);
    EXPECT_EQ(da.audioTime, db.audioTime);
    EXPECT_EQ(da.userBlocks, db.userBlocks);
    // Only the audio itself is counted, 3 times 4096; the user blocks do not enter the sum.
    EXPECT_EQ(a.dec.GetAudioBytes(), 3u * 4096);
    EXPECT_EQ(b.dec.GetAudioBytes(), 3u * 4096);
}

TEST(AVIDecRead, ReadNextChunkFollowsFileOrderWithAndWithoutIndex)
{
    for (bool index : {true, false}) {
        AviFileBuilder b;
        b.index = index;
        // Each of the two groups is one audio chunk followed by three frames, which gives the
        // first eight ids expected below.
        b.Seconds(Layout::AudioFirst, 2, 3, 40, 64, 5);
        b.Chunk("JUNK", Bytes(8, 0xEE), {}, true);  // passed over
        b.Video(AviFileBuilder::Payload(40, 99));
        Reader r(b.Build());
        ASSERT_EQ(r.Open(), 0);
        MediaChunk* chunk = nullptr;
        std::vector<std::string> ids;
        std::vector<Bytes> data;
        while (r.dec.ReadNextChunk(&chunk)) {
            // The id is taken as its four bytes in memory, so it reads as text in file order.
            ids.emplace_back(reinterpret_cast<const char*>(&chunk->id), 4);
            data.emplace_back(chunk->data, chunk->data + chunk->size);
        }
        r.dec.FreeChunk(chunk);
        const std::vector<std::string> expected = {"01wb", "00dc", "00dc", "00dc", "01wb",
                                                   "00dc", "00dc", "00dc", "00dc"};
        EXPECT_EQ(ids, expected) << index;
        ASSERT_EQ(data.size(), 9u);
        // Exactly 64 bytes: the user block behind the audio is not part of the chunk's data in
        // this read path.
        EXPECT_EQ(data[0], AviFileBuilder::Payload(64, 0x10000));
        EXPECT_EQ(data[8], AviFileBuilder::Payload(40, 99));
        // Reading chunk by chunk moves the same counters as the other reads: 2 times 3 frames and
        // the last one make 7, and the passed-over chunk counts nowhere.
        EXPECT_EQ(r.dec.GetFrameIndex(), 7u);
        EXPECT_EQ(r.dec.GetAudioChunkCount(), 2u);
    }
}

TEST(AVIDecRead, UserBlockLengthsOutsideOneTo498AreNotTaken)
{
    struct Case {
        uint16_t declared;
        uint32_t expectedLength;  // user block length of the chunk (12 + data)
    };
    // Both ends of the range and the value next to each. A taken block is 12 bytes longer than its
    // data, so 1 gives 13 and 498 gives 510.
    for (const Case& c : {Case{0, 0}, Case{1, 13}, Case{498, 510}, Case{499, 0}}) {
        AviFileBuilder b;
        b.Video(AviFileBuilder::Payload(16, 0));
        b.Audio(AviFileBuilder::Payload(32, 7), AviFileBuilder::UserBlock(c.declared, c.declared, 3));
        b.Video(AviFileBuilder::Payload(16, 1));
        Reader r(b.Build());
        ASSERT_EQ(r.Open(), 0);
        MediaAudioChunk* chunk = nullptr;
        // A refused block does not cost the audio: the chunk is delivered in all four cases.
        ASSERT_NE(r.dec.ReadAudioChunkAlloc(&chunk), nullptr);
        EXPECT_EQ(chunk->userBlockLength, c.expectedLength) << c.declared;
        if (c.expectedLength) {
            // The block lies in the chunk's own buffer directly behind the 32 audio bytes, so it
            // goes with the chunk and is not freed by itself.
            ASSERT_EQ(chunk->userBlock, chunk->data + 32);
            EXPECT_EQ(LittleEndian::U32(chunk->userBlock + 8), c.declared);
            EXPECT_EQ(chunk->userBlock[12], 3);
            // The fill starts at 3 and grows by 7 a byte, modulo 256. For 498 bytes the last one
            // is 3 + 497 * 7 = 3482, which is 154 in a byte; a block cut short would miss it.
            EXPECT_EQ(chunk->userBlock[12 + c.declared - 1], uint8_t(3 + (c.declared - 1) * 7));
        } else {
            EXPECT_EQ(chunk->userBlock, nullptr);
        }
        r.dec.FreeAudioChunk(chunk);
    }
}

TEST(AVIDecRead, SkipThenReadDeliversFrameThree)
{
    AviFileBuilder b;
    b.Seconds(Layout::VideoFirst, 1, 10, 24, 24);
    Reader r(b.Build());
    ASSERT_EQ(r.Open(), 0);
    // Skipping moves the frame counter without delivering anything: after frames 0 to 2 the next
    // read gives frame 3.
    EXPECT_EQ(r.dec.SkipVideoFrames(3), 0);
    EXPECT_EQ(r.dec.GetFrameIndex(), 3u);
    MediaVideoFrame* frame = nullptr;
    ASSERT_NE(r.dec.ReadNextVideoFrame(&frame), nullptr);
    EXPECT_EQ(frame->frameIndex, 3u);
    EXPECT_EQ(FrameBytes(frame), AviFileBuilder::Payload(24, 3));
    EXPECT_EQ(frame->indexFlags, 0x10u);
    // ReadVideoFrame with a skip into the same caller frame.
    ASSERT_NE(r.dec.ReadVideoFrame(frame, 2), nullptr);
    // The counter stood at 4 after frame 3, so skipping two passes over 4 and 5 and delivers 6.
    EXPECT_EQ(frame->frameIndex, 6u);
    EXPECT_EQ(FrameBytes(frame), AviFileBuilder::Payload(24, 6));
    // Skipping beyond the last frame answers -1 and still uses up the frames, so the next read
    // finds none.
    EXPECT_EQ(r.dec.SkipVideoFrames(100), -1);
    EXPECT_EQ(r.dec.ReadNextVideoFrame(&frame), nullptr);
    r.dec.ReleaseVideoFrame(frame);
}

TEST(AVIDecRead, FramesAndChunksLargerThanTheCallersBufferAreSkipped)
{
    AviFileBuilder b;
    b.Video(AviFileBuilder::Payload(64, 0));
    b.Video(AviFileBuilder::Payload(200, 1));  // too large for the buffer below
    b.Video(AviFileBuilder::Payload(64, 2));
    // The buffer has to hold the audio, the 12-byte header and the 20 bytes of the block, 132 in
    // all. The capacity of 131 used below is one byte short.
    b.Audio(AviFileBuilder::Payload(100, 10), AviFileBuilder::UserBlock(20, 20));  // needs 100 + 32
    b.Audio(AviFileBuilder::Payload(100, 11));
    Reader r(b.Build());
    ASSERT_EQ(r.Open(), 0);

    // The 16 bytes behind the stated capacity keep their fill value unless something writes too
    // far.
    uint8_t buffer[128 + 16];
    std::memset(buffer, 0xAB, sizeof(buffer));
    MediaVideoFrame frame;
    frame.data = buffer;
    frame.capacity = 128;
    velkor::TraceCapture traces;
    ASSERT_NE(r.dec.ReadVideoFrame(&frame, 0), nullptr);
    EXPECT_EQ(frame.frameIndex, 0u);
    ASSERT_NE(r.dec.ReadVideoFrame(&frame, 0), nullptr);
    // One read passes over the large frame and returns the one after it. The skipped frame keeps
    // its number, so the caller sees a gap and not a shifted count.
    EXPECT_EQ(frame.frameIndex, 2u);
    EXPECT_EQ(Bytes(buffer, buffer + 64), AviFileBuilder::Payload(64, 2));
    EXPECT_EQ(buffer[128], 0xAB);  // nothing past the capacity
    // One trace for one skipped frame; the skipped audio chunk below adds the second.
    EXPECT_EQ(traces.Texts().size(), 1u);

    uint8_t audio[131 + 16];
    std::memset(audio, 0xCD, sizeof(audio));
    MediaAudioChunk chunk;
    chunk.data = audio;
    chunk.capacity = 131;
    ASSERT_NE(r.dec.ReadAudioChunk(&chunk), nullptr);
    EXPECT_EQ(Bytes(audio, audio + 100), AviFileBuilder::Payload(100, 11));
    EXPECT_EQ(chunk.time, 1000000000ull);  // the skipped chunk still counts
    EXPECT_EQ(audio[131], 0xCD);
    EXPECT_EQ(traces.Texts().size(), 2u);

    // A chunk of the reader that is too small is made anew.
    Reader again(b.Build());
    ASSERT_EQ(again.Open(), 0);
    MediaAudioFormat format{MEDIA_AUDIO_8BIT_MONO, 8000};
    MediaAudioChunk* own = MediaAudioChunkAlloc(&format, 4);
    // Set by the caller and not by the decoder, so it shows whether the list position is carried
    // over when the chunk is replaced.
    own->listIndex = 7;
    ASSERT_NE(again.dec.ReadAudioChunkAlloc(&own), nullptr);
    EXPECT_EQ(own->dataSize, 100u);
    // The block's 12-byte header and its 20 bytes, which the larger chunk now has room for.
    EXPECT_EQ(own->userBlockLength, 32u);
    EXPECT_EQ(own->listIndex, 7u);
    again.dec.FreeAudioChunk(own);
}

TEST(AVIDecRead, FrameOfTheReaderGrowsWithTheChunks)
{
    AviFileBuilder b;
    b.width = 0;  // no picture size: the first buffer holds the first chunk only
    b.height = 0;
    b.Video(AviFileBuilder::Payload(16, 0));
    b.Video(AviFileBuilder::Payload(3000, 1));
    Reader r(b.Build());
    ASSERT_EQ(r.Open(), 0);
    MediaVideoFrame* frame = nullptr;
    ASSERT_NE(r.dec.ReadNextVideoFrame(&frame), nullptr);
    // Without a picture size there is nothing to estimate a buffer from, so it is exactly as large
    // as the first chunk.
    EXPECT_EQ(frame->capacity, 16u);
    ASSERT_NE(r.dec.ReadNextVideoFrame(&frame), nullptr);
    EXPECT_EQ(frame->frameIndex, 1u);
    EXPECT_EQ(FrameBytes(frame), AviFileBuilder::Payload(3000, 1));
    r.dec.ReleaseVideoFrame(frame);

    // A frame of other origin is not grown: the chunk is skipped.
    MediaVideoFrame mine;
    uint8_t buffer[16];
    mine.data = buffer;
    mine.capacity = sizeof(buffer);
    MediaVideoFrame* p = &mine;
    // Back to the first frame, so the same two sizes are now read into a buffer the decoder may
    // not replace.
    EXPECT_EQ(r.dec.SeekVideo(0), 0);
    ASSERT_NE(r.dec.ReadNextVideoFrame(&p), nullptr);
    // The 3000 bytes do not fit into 16. The chunk is skipped, no frame follows it, and the read
    // reports the end.
    EXPECT_EQ(r.dec.ReadNextVideoFrame(&p), nullptr);
}

TEST(AVIDecRead, ZeroTotalFramesDeliversOnlyTheFirstFrameAndNoAudio)
{
    AviFileBuilder b;
    b.totalFrames = 0;
    b.Seconds(Layout::VideoFirst, 1, 5, 16, 16);
    Reader r(b.Build());
    ASSERT_EQ(r.Open(), 0);
    MediaVideoFrame* frame = nullptr;
    // The frame count of the header limits the reads, but it is tested too late to stop the first
    // frame. Five frames lie in the file and one comes out.
    ASSERT_NE(r.dec.ReadNextVideoFrame(&frame), nullptr);
    EXPECT_EQ(r.dec.ReadNextVideoFrame(&frame), nullptr);
    MediaAudioChunk* chunk = nullptr;
    EXPECT_EQ(r.dec.ReadAudioChunkAlloc(&chunk), nullptr);
    EXPECT_EQ(r.dec.SeekVideo(2), -1);
    r.dec.ReleaseVideoFrame(frame);
}

TEST(AVIDecRead, H264KeyFrameTest)
{
    struct Case {
        Bytes data;
        int answer;
    };
    // The answer is the type in the low five bits of the byte after the start code, if that is a
    // slice: 0x65 gives 5 and 0x41 gives 1. Other units are passed over up to the next start code.
    // 0 means that no usable slice was found, and it is also the answer for data too short to hold
    // one.
    const Case cases[] = {
        {{0, 0, 0, 1, 0x65, 0x88, 0x84}, 5},                 // IDR slice
        {{0, 0, 0, 1, 0x05, 0x88, 0x84}, 0},                 // IDR type without reference indication
        {{0, 0, 0, 1, 0x41, 0x9A, 0x00}, 1},                 // non-IDR slice
        {{0, 0, 0, 1, 0x67, 0x42, 0, 0, 0, 1, 0x65, 1}, 5},  // SPS passed over
        {{0, 0, 0, 1, 0xE5, 0, 0}, 0},                       // forbidden bit set
        {{0, 0, 1}, 0},
        {{}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(AVIDec::H264SliceType(c.data.data(), uint32_t(c.data.size())), c.answer);

    AviFileBuilder b;
    b.handler = "H264";
    // Bit 0x10 of the flags marks a key frame. For H264 it follows the data: set for slice type 5,
    // clear for type 1 and for a frame in which no slice is found.
    b.Video({0, 0, 0, 1, 0x65, 0x88, 0x84, 0x21});
    b.Video({0, 0, 0, 1, 0x41, 0x9A, 0x00, 0x21});
    b.Video({0, 0, 1});
    Reader r(b.Build());
    ASSERT_EQ(r.Open(), 0);
    MediaVideoFrame* frame = nullptr;
    ASSERT_NE(r.dec.ReadNextVideoFrame(&frame), nullptr);
    EXPECT_EQ(frame->indexFlags & 0x10, 0x10u);
    ASSERT_NE(r.dec.ReadNextVideoFrame(&frame), nullptr);
    EXPECT_EQ(frame->indexFlags & 0x10, 0u);
    ASSERT_NE(r.dec.ReadNextVideoFrame(&frame), nullptr);
    // A frame without a readable slice is still delivered; only its key frame mark is missing.
    EXPECT_EQ(frame->dataSize, 3u);
    EXPECT_EQ(frame->indexFlags & 0x10, 0u);
    r.dec.ReleaseVideoFrame(frame);
}

// After a seek the count of audio chunks is a count of seconds. Dummy frames fill up the video
// clock to it: audioCount times rate, less the landing frame. At 25 fps, landing on 30 with a
// count of 2 gives 2 * 25 - 30 = 20.
struct SeekCase {
    const char* name;
    Layout layout;
    uint32_t rate;            // frames per second of the header
    uint32_t framesPerGroup;  // frames between audio chunks
    uint32_t seconds;
    uint32_t target;
    int landing;
    uint32_t audioCount;
    uint32_t dummy;
    bool nextAudio;
    // Which chunk is read next is kept apart from its time. In the 25 fps case the second chunk of
    // the file comes next but is timed at two seconds.
    uint32_t nextAudioSeed;  // which chunk comes next (0 = first)
    uint64_t nextAudioTime;
};

TEST(AVIDecSeek, LandsWhereTheLayoutSays)
{
    // With audio in the file a seek lands at the start of a group, so target 45 gives 30 and
    // target 10 gives 0; without audio it lands on the target itself. With audio first, two chunks
    // lie before frame 30, so the audio stands at two seconds and the video at one, and 30 dummy
    // frames make up the difference.
    const SeekCase cases[] = {
        {"recorder layout", Layout::VideoFirst, 30, 30, 4, 45, 30, 1, 0, true, 1, 1000000000ull},
        {"25 fps, 30-frame seconds", Layout::VideoFirst, 25, 30, 4, 45, 30, 2, 20, true, 1, 2000000000ull},
        {"audio first", Layout::AudioFirst, 30, 30, 4, 45, 30, 2, 30, true, 2, 2000000000ull},
        {"video only", Layout::VideoOnly, 30, 30, 4, 45, 45, 2, 15, false, 0, 0},
        {"video only, short", Layout::VideoOnly, 30, 30, 2, 45, 45, 2, 15, false, 0, 0},
        {"frame 0", Layout::VideoFirst, 30, 30, 4, 0, 0, 0, 0, true, 0, 0},
        {"inside the first second", Layout::VideoFirst, 30, 30, 4, 10, 0, 0, 0, true, 0, 0},
    };
    for (const SeekCase& c : cases) {
        SCOPED_TRACE(c.name);
        AviFileBuilder b;
        b.rate = c.rate;
        b.Seconds(c.layout, c.seconds, c.framesPerGroup, 20, 48);
        Reader r(b.Build());
        ASSERT_EQ(r.Open(), 0);
        // Read a little first: the seek resets everything.
        MediaVideoFrame* frame = nullptr;
        MediaAudioChunk* chunk = nullptr;
        r.dec.ReadNextVideoFrame(&frame);
        r.dec.ReadAudioChunkAlloc(&chunk);

        EXPECT_EQ(r.dec.SeekVideo(c.target), c.landing);
        EXPECT_EQ(r.dec.GetFrameIndex(), uint32_t(c.landing));
        EXPECT_EQ(r.dec.GetAudioChunkCount(), c.audioCount);
        EXPECT_EQ(r.dec.GetDummyFrameCount(), c.dummy);
        uint64_t micros = 1000000 / c.rate;
        // The position is that of the landing frame alone, without the dummy frames, whereas the
        // time of the frame read below includes them.
        EXPECT_EQ(r.dec.GetPosition(), uint64_t(c.landing) * micros * 1000);

        ASSERT_NE(r.dec.ReadNextVideoFrame(&frame), nullptr);
        EXPECT_EQ(frame->frameIndex, uint32_t(c.landing));
        EXPECT_EQ(FrameBytes(frame), AviFileBuilder::Payload(20, c.landing));
        // At 25 fps this is (20 + 30) * 40000 microseconds, exactly the two seconds at which the
        // next audio chunk is timed. Without the dummy frames the picture would be timed at 1.2
        // seconds, ahead of its sound.
        EXPECT_EQ(frame->time, (uint64_t(c.dummy) + c.landing) * micros * 1000);

        MediaAudioChunk* next = r.dec.ReadAudioChunkAlloc(&chunk);
        if (c.nextAudio) {
            ASSERT_NE(next, nullptr);
            EXPECT_EQ(Bytes(chunk->data, chunk->data + chunk->dataSize),
                      AviFileBuilder::Payload(48, 0x10000 + c.nextAudioSeed));
            EXPECT_EQ(chunk->time, c.nextAudioTime);
        } else {
            // Without an audio stream the count of seconds is kept all the same, but no chunk may
            // come of it.
            EXPECT_EQ(next, nullptr);
        }
        r.dec.ReleaseVideoFrame(frame);
        r.dec.FreeAudioChunk(chunk);
    }
}

TEST(AVIDecSeek, TracesTheReconcile)
{
    AviFileBuilder b;
    b.rate = 25;
    b.Seconds(Layout::VideoFirst, 3, 30, 8, 8);
    Reader r(b.Build());
    ASSERT_EQ(r.Open(), 0);
    velkor::TraceCapture traces;
    // 30 frames at 25 fps last 1.2 seconds, counted as 2, while only one audio chunk lies before
    // the landing frame. The audio count is therefore raised from 1 to 2 and the video filled up
    // by 20.
    EXPECT_EQ(r.dec.Seek(45), 30);
    EXPECT_TRUE(traces.Contains("AVIDec::SeekVideo - Add dummy frames 20 \n"));
    EXPECT_TRUE(traces.Contains(
        "AVIDec::SeekVideo - audio data does not match video data, video frames 30, time 2 , audio count 1 \n"));
    EXPECT_TRUE(traces.Contains("AVIDec::SeekVideo - update audio from 1 to 2 \n"));

    AviFileBuilder a;
    a.Seconds(Layout::AudioFirst, 3, 30, 8, 8);
    Reader ra(a.Build());
    ASSERT_EQ(ra.Open(), 0);
    // Cleared so that the search below cannot be satisfied by a trace of the first file.
    traces.Clear();
    EXPECT_EQ(ra.dec.SeekVideo(45), 30);
    EXPECT_TRUE(traces.Contains("AVIDec::SeekVideo - Add dummy frames 30 again \n"));

    // Index entries 0 to 2 are frames, 3 is the audio chunk and 4 belongs to no stream. A seek to
    // frame 5 has to step over entry 4, which is the number in the trace.
    AviFileBuilder odd;
    odd.Seconds(Layout::VideoFirst, 1, 3, 8, 8);
    odd.Chunk("JUNK", {1, 2, 3, 4});
    odd.Seconds(Layout::VideoOnly, 1, 3, 8, 8);
    Reader ro(odd.Build());
    ASSERT_EQ(ro.Open(), 0);
    traces.Clear();
    ro.dec.SeekVideo(5);
    EXPECT_TRUE(traces.Contains("AVIDec::SeekVideo data error index 4 \n"));
}

TEST(AVIDecSeek, WithoutIndexOrFrameRateTheSeekIsRefusedButPlaybackGoesOn)
{
    {
        AviFileBuilder b;
        b.index = false;
        b.Seconds(Layout::VideoFirst, 2, 30, 8, 8);
        Reader r(b.Build());
        ASSERT_EQ(r.Open(), 0);
        EXPECT_EQ(r.dec.SeekVideo(10), -1);
        // The refused seek must not move the read position: all 60 frames are still to come.
        EXPECT_EQ(ReadLikePlayer(r.dec, 30).frames.size(), 60u);
    }
    {
        AviFileBuilder b;
        // The rate is a quotient with this value below the line, so 0 must be caught and gives a
        // rate of 0. Landings are worked out from the rate, which is why the seek is refused as
        // well.
        b.scale = 0;  // frame rate 0
        b.microsPerFrame = 33333;
        b.Seconds(Layout::VideoFirst, 2, 30, 8, 8);
        Reader r(b.Build());
        ASSERT_EQ(r.Open(), 0);
        EXPECT_EQ(r.dec.GetFrameRate(), 0u);
        EXPECT_EQ(r.dec.SeekVideo(10), -1);
        Delivered d = ReadLikePlayer(r.dec, 30);
        EXPECT_EQ(d.frames.size(), 60u);
        EXPECT_EQ(d.audio.size(), 2u);
    }
    {
        AviFileBuilder b;
        b.Seconds(Layout::VideoFirst, 1, 3, 8, 8);
        b.index = true;
        Bytes bytes = b.Build();
        // An empty index: count 0.
        AviFileBuilder::PutLE32(bytes, b.Idx1() + 4, 0);
        Reader r(bytes);
        ASSERT_EQ(r.Open(), 0);
        // An index that is present but empty is a different case from none: the seek answers 0
        // here, where a file without an index gets -1.
        EXPECT_EQ(r.dec.SeekVideo(2), 0);
    }
}

// Opens and drains a file through every read path; fails on a loop that
// does not end.
int Drain(const Bytes& bytes, int* frames)
{
    // Returns -1 if the file does not open, with the frame count already at 0, and 0 otherwise,
    // however little was read. The bounds of 20000 are far above what the test files hold, so
    // reaching one means a loop that makes no progress.
    Reader r(bytes);
    *frames = 0;
    if (r.Open() != 0) return -1;
    // The first pass reads into a fixed buffer of the caller, where frames that are too large must
    // be skipped. Its count is the one handed back.
    uint8_t buffer[4096];
    MediaVideoFrame caller;
    caller.data = buffer;
    caller.capacity = sizeof(buffer);
    for (int i = 0; i < 20000 && r.dec.ReadVideoFrame(&caller, 0); ++i) ++*frames;
    EXPECT_LT(*frames, 20000) << "no end of the video";
    // The result does not matter, as a damaged file may refuse the seek. The reads after it have
    // to end from whatever position it left.
    r.dec.SeekVideo(3);
    MediaVideoFrame* own = nullptr;
    // This pass uses frames of the decoder's own, whose buffers grow with the sizes the damaged
    // file claims.
    int n = 0;
    while (n < 20000 && r.dec.ReadNextVideoFrame(&own)) ++n;
    EXPECT_LT(n, 20000);
    r.dec.ReleaseVideoFrame(own);
    MediaAudioChunk* chunk = nullptr;
    n = 0;
    while (n < 20000 && r.dec.ReadAudioChunkAlloc(&chunk)) ++n;
    EXPECT_LT(n, 20000);
    r.dec.FreeAudioChunk(chunk);
    MediaChunk* any = nullptr;
    n = 0;
    while (n < 20000 && r.dec.ReadNextChunk(&any)) ++n;
    EXPECT_LT(n, 20000);
    r.dec.FreeChunk(any);
    // Null from the start, so freeing them is harmless when the call below fails and sets neither.
    uint8_t *table = nullptr, *data = nullptr;
    uint32_t tableBytes = 0, dataBytes = 0;
    r.dec.ReadUserBlocks(&table, &tableBytes, &data, &dataBytes);
    std::free(table);
    std::free(data);
    return 0;
}

TEST(AVIDecMalformed, DamagedFilesFailOrSkipCleanly)
{
    // The damage is done to the finished bytes, with the builder supplying the offsets. The frame
    // count is an upper limit, since a damaged file may rightly give fewer.
    struct Case {
        const char* name;
        bool index;
        std::function<void(AviFileBuilder&, Bytes&)> damage;
        int open;       // 0 or -1
        int maxFrames;  // frames the first pass may deliver
    };
    // Ten frames and two audio chunks, numbered 0 to 11 in file order: chunks 0 to 4 and 6 to 10
    // are frames, 5 and 11 are audio.
    auto base = [](AviFileBuilder& b, bool index) {
        b.index = index;
        b.Seconds(Layout::VideoFirst, 2, 5, 24, 32, 6);
    };
    // An index entry has 16 bytes behind the 8-byte header of the index, with its offset at 8 and
    // its size at 12. Without an index the walk depends on each size to find the next chunk, so
    // damage to chunk 1 allows two frames at most. With one, the other entries still lead to their
    // chunks, which is why those cases allow all ten.
    const Case cases[] = {
        {"video size field overflows", false,
         [](AviFileBuilder& b, Bytes& f) { AviFileBuilder::PutLE32(f, b.Chunks()[1].header + 4, 0xFFFFFFF0u); }, 0, 2},
        {"index entry size overflows", true,
         [](AviFileBuilder& b, Bytes& f) { AviFileBuilder::PutLE32(f, b.Idx1() + 8 + 16 * 1 + 12, 0xFFFFFFFFu); }, 0,
         10},
        {"index entry past the end of the file", true,
         [](AviFileBuilder& b, Bytes& f) {
             // The offset is counted from the start of the movie data; added to that start it
             // gives a place 8 bytes behind the end of the file.
             AviFileBuilder::PutLE32(f, b.Idx1() + 8 + 16 * 2 + 8, uint32_t(f.size() - b.MoviStart() + 8));
         },
         0, 10},
        {"movi list shorter than 4", true,
         [](AviFileBuilder& b, Bytes& f) { AviFileBuilder::PutLE32(f, b.MoviList() + 4, 2); }, -1, 0},
        {"idx1 larger than the file", true,
         [](AviFileBuilder& b, Bytes& f) { AviFileBuilder::PutLE32(f, b.Idx1() + 4, 0xFFFFFFF0u); }, 0, 10},
        {"RIFF size overflows", true, [](AviFileBuilder&, Bytes& f) { AviFileBuilder::PutLE32(f, 4, 0xFFFFFFFFu); }, 0,
         10},
        // The walk of the header list runs on into the movie data and finds it.
        {"hdrl list without end", true, [](AviFileBuilder&, Bytes& f) { AviFileBuilder::PutLE32(f, 16, 0xFFFFFFFFu); },
         0, 10},
        {"truncated in a chunk, with index", true,
         [](AviFileBuilder& b, Bytes& f) { f.resize(b.Chunks()[7].header + 12); }, 0, 10},
        {"truncated in a chunk, without index", false,
         [](AviFileBuilder& b, Bytes& f) { f.resize(b.Chunks()[7].header + 12); }, 0, 10},
        {"truncated in a header", false, [](AviFileBuilder&, Bytes& f) { f.resize(100); }, -1, 0},
        {"strh shorter than its record", true,
         [](AviFileBuilder&, Bytes& f) { AviFileBuilder::PutLE32(f, 88 + 16, 4); }, 0, 10},
        {"video frame larger than the caller's buffer", true,
         [](AviFileBuilder& b, Bytes& f) { AviFileBuilder::PutLE32(f, b.Idx1() + 8 + 12, 5000); }, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AviFileBuilder b;
        base(b, c.index);
        // Built before the damage is done, because the builder knows its offsets only after that.
        Bytes file = b.Build();
        c.damage(b, file);
        int frames = 0;
        EXPECT_EQ(Drain(file, &frames), c.open);
        EXPECT_LE(frames, c.maxFrames);
    }
}

TEST(AVIDecMalformed, DeepNestingAndEndlessListsEnd)
{
    // 100,000 nested LISTs in the header list.
    const int depth = 100000;
    Bytes nested(size_t(depth) * 12);
    for (int i = 0; i < depth; ++i) {
        uint8_t* p = nested.data() + size_t(i) * 12;
        std::memcpy(p, "LIST", 4);
        // Each list reaches to the end of the chain: the bytes from its own start, less the 8 of
        // its id and size. The first claims 1199992 and the last 4, just its list type. A walk
        // that called itself once a level would need 100,000 calls at once.
        LittleEndian::PutU32(p + 4, uint32_t((depth - i) * 12 - 8));
        std::memcpy(p + 8, "deep", 4);
    }
    AviFileBuilder b;
    b.extraHeaderChunk = nested;
    b.Seconds(Layout::VideoFirst, 1, 5, 24, 32);
    int frames = 0;
    EXPECT_EQ(Drain(b.Build(), &frames), 0);
    EXPECT_EQ(frames, 5);

    // A zero-sized unknown chunk ends its list (the rest of hdrl is lost,
    // the movie data is still found).
    AviFileBuilder z;
    // A size of 0 cannot be told from padding, so the walk gives up this list and goes on behind
    // it. Taking the size at its word is not an option the test allows for.
    z.extraHeaderChunk = {'Z', 'E', 'R', 'O', 0, 0, 0, 0};
    z.Seconds(Layout::VideoFirst, 1, 5, 24, 32);
    EXPECT_EQ(Drain(z.Build(), &frames), 0);
    EXPECT_EQ(frames, 5);
}

// How a child list runs past its parent in the chains below.
enum class Overrun { Byte, Chunk, FileEnd };

// Inserts a chain of depth list headers at offset at of a built file and
// grows the RIFF size by it. The chain alternates a holder list, whose size
// holds exactly its list type and the header after it, and a list that
// claims more than that holder holds: one byte more, one 12-byte list header
// more, or the rest of the file. Read as each list claims, every holder thus
// contains the next pair, and every overrunning list contains the holders
// that follow its own holder.
Bytes WithNestedChain(Bytes file, uint64_t at, int depth, Overrun overrun)
{
    // The new bytes shift everything behind them, so the chain must go in ahead of the movie data
    // and the size in the RIFF header has to grow with it.
    file.insert(file.begin() + std::ptrdiff_t(at), size_t(depth) * 12, uint8_t(0));
    LittleEndian::PutU32(file.data() + 4, LittleEndian::U32(file.data() + 4) + uint32_t(depth) * 12);
    for (int k = 0; k < depth; ++k) {
        const uint64_t off = at + uint64_t(k) * 12;
        // Stays at 4 only if the depth is odd. With an even depth, as in the calls below, the last
        // list is an overrunning one and gets its size in the first branch.
        uint32_t size = 4;  // the last list holds nothing
        if (k % 2 == 1) {
            // The holder began 12 bytes earlier with a size of 16, so it ends 12 bytes behind the
            // start of this list, exactly where this list's own header ends.
            const uint64_t holderEnd = off + 12;
            // A size of 4 would just fill the holder. One byte more makes 5, and a further list
            // header makes 16.
            if (overrun == Overrun::Byte) size = uint32_t(holderEnd + 1 - off - 8);
            if (overrun == Overrun::Chunk) size = uint32_t(holderEnd + 12 - off - 8);
            if (overrun == Overrun::FileEnd) size = uint32_t(file.size() - off - 8);
        } else if (k + 1 < depth) {
            // The list type of 4 bytes and the 12-byte header of the list that follows.
            size = 16;
        }
        std::memcpy(file.data() + off, "LIST", 4);
        LittleEndian::PutU32(file.data() + off + 4, size);
        std::memcpy(file.data() + off + 8, k % 2 ? "over" : "hold", 4);
    }
    return file;
}

// The chunk headers read while a file is opened, by file offset, and how
// often each was read.
std::map<uint64_t, int> HeaderReads(const Bytes& file, int* open)
{
    SparseBytes image(file.size());
    image.Write(0, file);
    MemoryFileIO io(&image);
    AVIDec dec(&io);
    *open = dec.Open("test.avi", true);
    std::map<uint64_t, int> reads;
    // A chunk header is an id and a size, so reads of exactly eight bytes are counted and longer
    // or shorter ones left out.
    for (const MemoryFileIO::ReadCall& call : io.Reads())
        if (call.count == 8) ++reads[call.offset];
    return reads;
}

// Lists whose children claim more than their parents hold, at 16, 24 and 32
// levels, right after the RIFF header and after a well-formed header list:
// each child is read as far as its parent reaches, so the walk reads every
// chunk header once, finds the movie data once, and the file plays as it
// would without the chain.
TEST(AVIDecMalformed, ListsThatOverrunTheirParentAreWalkedOnce)
{
    for (bool index : {true, false}) {
        AviFileBuilder b;
        b.index = index;
        b.Seconds(Layout::VideoFirst, 2, 5, 24, 32, 6);
        const Bytes clean = b.Build();
        // The header list starts at 12, behind the RIFF header. Its size stands at 16 and counts
        // from 20, so the list ends at 20 plus that size.
        const uint64_t hdrlEnd = 12 + 8 + LittleEndian::U32(clean.data() + 16);
        Reader plain(clean);
        ASSERT_EQ(plain.Open(), 0);
        // Five frames a round, the same as in the file's groups, so frames and audio run out
        // together. This is the yardstick for the files with a chain.
        const Delivered expected = ReadLikePlayer(plain.dec, 5);
        ASSERT_EQ(expected.frames.size(), 10u);

        for (uint64_t at : {uint64_t(12), hdrlEnd})
            for (int depth : {16, 24, 32})
                for (Overrun overrun : {Overrun::Byte, Overrun::Chunk, Overrun::FileEnd}) {
                    SCOPED_TRACE(testing::Message() << "index " << index << ", chain at " << at << ", depth " << depth
                                                    << ", overrun " << int(overrun));
                    const Bytes file = WithNestedChain(clean, at, depth, overrun);
                    // Set to the failure value, so the 0 checked below has to come from the open.
                    int open = -1;
                    const std::map<uint64_t, int> reads = HeaderReads(file, &open);
                    ASSERT_EQ(open, 0);
                    // Followed as claimed, each pair could lead to the next one twice, from inside
                    // the overrunning list and again from behind its holder. The visits would
                    // double with each pair, up to 32768 for the last of the 16 pairs at depth 32.
                    // Cutting each child at its parent's end keeps every count at 1.
                    for (const auto& [offset, count] : reads) EXPECT_EQ(count, 1) << "header at " << offset;
                    // The other half of the check: a walk that simply gave up on the chain would
                    // also read nothing twice, so each header in it must have been read.
                    for (int k = 0; k < depth; ++k) EXPECT_EQ(reads.count(at + uint64_t(k) * 12), 1u) << k;
                    Reader r(file);
                    ASSERT_EQ(r.Open(), 0);
                    const Delivered got = ReadLikePlayer(r.dec, 5);
                    EXPECT_EQ(got.frames, expected.frames);
                    EXPECT_EQ(got.frameTime, expected.frameTime);
                    EXPECT_EQ(got.audio, expected.audio);
                    EXPECT_EQ(got.userBlocks, expected.userBlocks);
                }
    }

    // The chain alone: no movie data, refused at once.
    const Bytes riff = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '};
    // Starts at the success value this time, because the open is expected to fail.
    int open = 0;
    const std::map<uint64_t, int> reads = HeaderReads(WithNestedChain(riff, 12, 48, Overrun::FileEnd), &open);
    EXPECT_EQ(open, -1);
    for (const auto& [offset, count] : reads) EXPECT_EQ(count, 1) << "header at " << offset;
}

TEST(AVIDecMalformed, IndexEntryPastTheMovieDataIsDeliveredOnceEmpty)
{
    AviFileBuilder b;
    b.Seconds(Layout::VideoOnly, 1, 3, 24, 0);
    // The entry names a place about 2 GB into the movie data of a tiny file, so there is nothing
    // to read for it.
    b.IndexEntry("00dc", 0x10, 0x7FFFFFF0u, 64);
    Reader r(b.Build());
    ASSERT_EQ(r.Open(), 0);
    MediaVideoFrame* frame = nullptr;
    std::vector<uint32_t> sizes;
    while (r.dec.ReadNextVideoFrame(&frame) && sizes.size() < 10) sizes.push_back(frame->dataSize);
    // The entry still counts as a frame, but with no bytes. It is used up by that read, so the
    // list ends after four and does not fill to the limit of 10.
    EXPECT_EQ(sizes, (std::vector<uint32_t>{24, 24, 24, 0}));
    r.dec.ReleaseVideoFrame(frame);
}

TEST(AVIDecUserBlocks, CollectsTheBlocksBehindTheAudioChunks)
{
    AviFileBuilder b;
    b.Video(AviFileBuilder::Payload(8, 0));
    b.Audio(AviFileBuilder::Payload(16, 1));
    b.Video(AviFileBuilder::Payload(8, 1));
    b.Audio(AviFileBuilder::Payload(16, 2), AviFileBuilder::UserBlock(10, 10, 5));
    b.Video(AviFileBuilder::Payload(8, 2));
    b.Audio(AviFileBuilder::Payload(16, 3));
    b.Trailer("zth1", Bytes(36, 0));  // something behind the last chunk
    Reader r(b.Build());
    ASSERT_EQ(r.Open(), 0);
    uint8_t *table = nullptr, *data = nullptr;
    uint32_t tableBytes = 0, dataBytes = 0;
    // An output pointer that is null is refused, and the complete call after it still succeeds.
    EXPECT_EQ(r.dec.ReadUserBlocks(nullptr, &tableBytes, &data, &dataBytes), -1);
    ASSERT_EQ(r.dec.ReadUserBlocks(&table, &tableBytes, &data, &dataBytes), 0);
    // One record of three words for the single chunk that has a block: the chunk's number counted
    // from 0, where its bytes start in the data, and their length. Chunks without a block get no
    // record, so the number is the only link back to the audio.
    ASSERT_EQ(tableBytes, 12u);
    EXPECT_EQ(LittleEndian::U32(table), 1u);
    EXPECT_EQ(LittleEndian::U32(table + 4), 0u);
    EXPECT_EQ(LittleEndian::U32(table + 8), 10u);
    ASSERT_EQ(dataBytes, 10u);
    Bytes expected = AviFileBuilder::UserBlock(10, 10, 5);
    EXPECT_EQ(Bytes(data, data + 10), Bytes(expected.begin() + 6, expected.end()));
    // Both buffers belong to the caller and are released with free.
    std::free(table);
    std::free(data);
}

}  // namespace

// Without an index: chunks that start on sectors with zero padding between
// them are all found, chunks of other ids are passed over by their size, and
// a whole zero sector ends the movie data.
TEST(AVIDecWalk, SectorAlignedChunksWithPaddingAreFoundUntilAZeroSector)
{
    // Sizes below, at and above a 512-byte sector. With its 8-byte header the chunk of 504 fills a
    // sector exactly and needs no padding, while the one of 24 is followed by 480 zero bytes.
    const uint32_t sizes[] = {1000, 504, 24, 2000, 4096, 8, 1480};
    struct Case {
        const char* name;
        int zeroSectorAfter;  // chunk after which a whole zero sector follows (-1: none)
        uint32_t found;
    };
    // Counted from 0, so a zero sector behind chunk 3 leaves the four chunks 0 to 3.
    const Case cases[] = {{"padding only", -1, 7}, {"a zero sector after chunk 3", 3, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first build tells where the movie data starts.
        AviFileBuilder probe;
        probe.index = false;
        probe.Video(Bytes(8));
        probe.Build();
        AviFileBuilder b;
        b.index = false;
        uint64_t at = probe.MoviStart();
        // Fills up to the next multiple of 512, and adds nothing if the end is already on one:
        // 1008 is followed by 16 zero bytes. The extra 512 come after that, so they form one whole
        // aligned sector of zeros.
        auto padTo = [&](uint64_t end, uint64_t extra) {
            const uint64_t next = (end + 511) / 512 * 512 + extra;
            return Bytes(size_t(next - end), 0);
        };
        // A chunk of another id brings the first frame to a sector start.
        const uint32_t junk = uint32_t((512 - (at + 8) % 512) % 512);
        b.Chunk("JUNK", Bytes(junk, 0x4A), {}, false);
        at += 8 + junk;
        for (size_t k = 0; k < std::size(sizes); ++k) {
            const uint64_t end = at + 8 + sizes[k];
            const Bytes tail = padTo(end, int(k) == c.zeroSectorAfter ? 512 : 0);
            b.Chunk("00dc", AviFileBuilder::Payload(sizes[k], uint32_t(k)), tail, false);
            // Kept in step with what was added, since the padding of the next chunk is worked out
            // from it.
            at = end + tail.size();
        }
        Reader r(b.Build());
        ASSERT_EQ(r.Open(), 0);
        MediaVideoFrame* frame = nullptr;
        uint32_t n = 0;
        while (r.dec.ReadNextVideoFrame(&frame)) {
            // Stops before the size table is read past its end if more frames come out than were
            // put in.
            ASSERT_LT(n, std::size(sizes));
            EXPECT_EQ(FrameBytes(frame), AviFileBuilder::Payload(sizes[n], n)) << n;
            ++n;
        }
        EXPECT_EQ(n, c.found);
        r.dec.ReleaseVideoFrame(frame);
    }
}

// The index ends at the first 32 consecutive entries of no stream; shorter
// runs of them are kept, and so are entries past the movie data.
TEST(AVIDecIndex, RunOfThirtyTwoForeignEntriesEndsTheIndex)
{
    for (uint32_t run : {31u, 32u}) {
        SCOPED_TRACE(run);
        AviFileBuilder b;
        b.Seconds(Layout::VideoFirst, 1, 5, 24, 32);
        // Empty ids and JUNK take turns, so the two kinds must count towards one and the same run.
        for (uint32_t i = 0; i < run; ++i) b.IndexEntry(i % 2 ? "JUNK" : std::string(4, '\0'), 0, 4, 8);
        b.IndexEntry("00dc", 0x10, 0x7FFFFFF0u, 64);  // past the movie data
        // A sound frame behind the run. It is in the index after 31 foreign entries, but after 32
        // it is lost with everything else that follows.
        b.Video(Bytes(24, 7));
        Reader r(b.Build());
        ASSERT_EQ(r.Open(), 0);
        uint32_t count = 0;
        const AviIndexEntry* index = r.dec.GetIndex(&count);
        ASSERT_NE(index, nullptr);
        // Five frames and one audio chunk make 6. With 31 foreign entries all are kept, and the
        // last two bring the count to 39. With 32 the index ends where the run began, so the
        // foreign entries are gone as well.
        EXPECT_EQ(count, run == 31 ? 6u + 31u + 2u : 6u);
        EXPECT_EQ(index[5].id, LittleEndian::FourCC("01wb"));
    }
}
