/*
 * Drives the AVI writer against a file held in memory and checks the bytes it leaves there. Writer
 * bundles the file and the encoder; a test opens it, feeds frames and sound, writes the index,
 * closes and then looks at the bytes. The layout tests compare fixed offsets, the round trip reads
 * the same bytes back through AVIDec, and the part tests walk the RIFF structure of files that
 * outgrow a small limit. Payloads are generated from seeds, so a chunk that is swapped or shifted
 * shows up as a mismatch.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/LittleEndian.h"
#include "fixtures/AviFileBuilder.h"
#include "fixtures/AviRiffWalk.h"
#include "fixtures/ByteFileIO.h"
#include "media/AVIDec.h"
#include "media/AVIEnc.h"
#include "platform/Trace.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t U32(const Bytes& b, uint64_t at) { return AviFileBuilder::GetLE32(b, at); }

uint16_t U16(const Bytes& b, uint64_t at) { return AviFileBuilder::GetLE16(b, at); }

// Takes exactly four bytes, so the trailing space of "AVI " and zero bytes are kept. The offset
// must leave four bytes before the end of the data.
std::string Code(const Bytes& b, uint64_t at) { return std::string(reinterpret_cast<const char*>(b.data() + at), 4); }

// Frames are stored zero-filled to a multiple of four, and the chunk size includes the filling, so
// the reader returns it too. 1001 bytes become 1004, while 64 stay 64.
Bytes Padded(Bytes data)
{
    data.resize((data.size() + 3) & ~size_t(3), 0);
    return data;
}

// The recorder's sound saved as PCM: 16-bit mono at 16160 Hz.
const MediaAudioFormat kPcm{MEDIA_AUDIO_16BIT_MONO, 16160};
// In blocks of two bytes this is 8080 blocks, the unit in which the audio stream header gives its
// length.
const uint32_t kSecondOfPcm = 16160;

struct Writer {
    explicit Writer(uint64_t limit = AVIEnc::kDefaultPartLimit) : enc(&io, limit) {}

    int Open(bool audio = true, uint32_t fps = 30)
    {
        MediaVideoFormat video{MEDIA_VIDEO_MJPEG, 64, 32, 0};
        MediaCodecInfo codec{LittleEndian::FourCC("MJPG"), LittleEndian::FourCC("MJPG"), 3};
        // A null audio format makes a file with a video stream only.
        return enc.Open("out.avi", 0, &video, &codec, fps, audio ? &kPcm : nullptr, 0);
    }
    int Video(const Bytes& data)
    {
        MediaVideoFrame f;
        f.format = MEDIA_VIDEO_MJPEG;
        // The frame struct wants a non-const pointer, so the cast is needed even though the tests
        // treat their payloads as constant.
        f.data = const_cast<uint8_t*>(data.data());
        f.dataSize = uint32_t(data.size());
        return enc.WriteVideo(&f);
    }
    int Audio(const Bytes& data, const Bytes& userBlock = {})
    {
        MediaAudioChunk c;
        c.data = const_cast<uint8_t*>(data.data());
        c.dataSize = uint32_t(data.size());
        // An empty block is passed as a null pointer with length 0, which stands for a chunk
        // without a user block.
        c.userBlock = userBlock.empty() ? nullptr : const_cast<uint8_t*>(userBlock.data());
        c.userBlockLength = uint32_t(userBlock.size());
        return enc.WriteAudio(&c);
    }
    const Bytes& File() const { return io.Data(); }

    // Must stay declared before enc: the encoder is constructed with the address of this object,
    // and members are built in declaration order and destroyed in reverse.
    ByteFileIO io;
    AVIEnc enc;
};

TEST(AVIEncLayout, VideoAndAudioHeadersAndChunksAreLaidOutExactly)
{
    Writer w;
    ASSERT_EQ(w.Open(), 0);
    // 1001 is chosen because it is not a multiple of four and so shows the padding; the second
    // frame has 64 bytes and needs none.
    Bytes frame1 = AviFileBuilder::Payload(1001, 1);
    Bytes audio = AviFileBuilder::Payload(kSecondOfPcm, 2);
    Bytes ub = AviFileBuilder::UserBlock(94, 94);  // 100 bytes on file
    Bytes frame2 = AviFileBuilder::Payload(64, 3);
    ASSERT_EQ(w.Video(frame1), 0);
    ASSERT_EQ(w.Audio(audio, ub), 0);
    ASSERT_EQ(w.Video(frame2), 0);
    ASSERT_EQ(w.enc.WriteIndex(), 0);
    ASSERT_EQ(w.enc.Close(), 0);
    const Bytes& f = w.File();

    // Offset of the movi list, right after the headers: 12 bytes of RIFF head, then a header list
    // of 8 + 300 bytes.
    const uint32_t M = 320;
    // The four bytes of "movi" count towards the list size, and so do the padding and the user
    // block: 4 + 1012 + 16268 + 72 = 17356. The index then starts at 320 + 8 + 17356 = 17684.
    const uint64_t moviSize = 4 + (8 + 1004) + (8 + kSecondOfPcm + 100) + (8 + 64);
    const uint64_t idx1 = M + 8 + moviSize;
    ASSERT_EQ(f.size(), idx1 + 8 + 3 * 16);

    EXPECT_EQ(Code(f, 0), "RIFF");
    // The RIFF size leaves out its own 8-byte head: the file has 17740 bytes and the field says
    // 17732.
    EXPECT_EQ(U32(f, 4), M + moviSize + 8 + 3 * 16);
    EXPECT_EQ(Code(f, 8), "AVI ");
    EXPECT_EQ(Code(f, 12), "LIST");
    EXPECT_EQ(U32(f, 16), 300u);
    EXPECT_EQ(Code(f, 20), "hdrl");
    // avih
    EXPECT_EQ(Code(f, 24), "avih");
    EXPECT_EQ(U32(f, 28), 56u);
    EXPECT_EQ(U32(f, 32), 33333u);                       // microseconds per frame
    // The video share is computed in whole numbers, so 90 / 1000 gives 0 and only the sound's
    // 32320 bytes per second remain.
    EXPECT_EQ(U32(f, 36), 30u * 3 / 1000 + 16160u * 2);  // maximum bytes per second
    EXPECT_EQ(U32(f, 40), 0u);
    EXPECT_EQ(U32(f, 44), 0x10u);  // index written
    EXPECT_EQ(U32(f, 48), 2u);     // frames
    EXPECT_EQ(U32(f, 52), 0u);
    EXPECT_EQ(U32(f, 56), 2u);  // streams
    EXPECT_EQ(U32(f, 60), 0u);
    EXPECT_EQ(U32(f, 64), 64u);
    EXPECT_EQ(U32(f, 68), 32u);
    for (int i = 72; i < 88; ++i) EXPECT_EQ(f[i], 0) << i;
    // Video strl
    EXPECT_EQ(Code(f, 88), "LIST");
    // 4 for "strl", 8 + 48 for the stream header and 8 + 40 for the format make 108, which puts
    // the next list at 88 + 8 + 108 = 204.
    EXPECT_EQ(U32(f, 92), 108u);
    EXPECT_EQ(Code(f, 96), "strl");
    EXPECT_EQ(Code(f, 100), "strh");
    EXPECT_EQ(U32(f, 104), 48u);
    EXPECT_EQ(Code(f, 108), "vids");
    EXPECT_EQ(Code(f, 112), "MJPG");
    EXPECT_EQ(U32(f, 128), 33333u);    // scale
    EXPECT_EQ(U32(f, 132), 1000000u);  // rate
    EXPECT_EQ(U32(f, 136), 0u);
    EXPECT_EQ(U32(f, 140), 2u);  // length
    EXPECT_EQ(Code(f, 156), "strf");
    EXPECT_EQ(U32(f, 160), 40u);
    EXPECT_EQ(U32(f, 164), 40u);
    EXPECT_EQ(U32(f, 168), 64u);
    EXPECT_EQ(U32(f, 172), 32u);
    EXPECT_EQ(U16(f, 176), 1u);
    EXPECT_EQ(U16(f, 178), 24u);
    EXPECT_EQ(Code(f, 180), "MJPG");
    EXPECT_EQ(U32(f, 184), 3u * 64 * 32);
    // Audio strl
    EXPECT_EQ(Code(f, 204), "LIST");
    // Same sum as for video with a 16-byte format: 4 + 56 + 24 = 84, so the next list starts at
    // 296.
    EXPECT_EQ(U32(f, 208), 84u);
    EXPECT_EQ(Code(f, 212), "strl");
    EXPECT_EQ(Code(f, 216), "strh");
    EXPECT_EQ(U32(f, 220), 48u);
    EXPECT_EQ(Code(f, 224), "auds");
    EXPECT_EQ(U32(f, 228), 0u);
    EXPECT_EQ(U32(f, 244), 2u);                // scale = block align
    EXPECT_EQ(U32(f, 248), 32320u);            // bytes per second
    EXPECT_EQ(U32(f, 256), kSecondOfPcm / 2);  // length in blocks
    EXPECT_EQ(U32(f, 268), 2u);                // sample size
    EXPECT_EQ(Code(f, 272), "strf");
    EXPECT_EQ(U32(f, 276), 16u);
    EXPECT_EQ(U16(f, 280), 1u);
    EXPECT_EQ(U16(f, 282), 1u);
    EXPECT_EQ(U32(f, 284), 16160u);
    EXPECT_EQ(U32(f, 288), 32320u);
    EXPECT_EQ(U16(f, 292), 2u);
    EXPECT_EQ(U16(f, 294), 16u);
    // odml
    EXPECT_EQ(Code(f, 296), "LIST");
    EXPECT_EQ(U32(f, 300), 16u);
    EXPECT_EQ(Code(f, 304), "odml");
    EXPECT_EQ(Code(f, 308), "dmlh");
    EXPECT_EQ(U32(f, 312), 4u);
    // Frame total of the extended header. It equals the avih count here; the two differ once the
    // file continues in parts.
    EXPECT_EQ(U32(f, 316), 2u);
    // movi
    EXPECT_EQ(Code(f, M), "LIST");
    EXPECT_EQ(U32(f, M + 4), moviSize);
    EXPECT_EQ(Code(f, M + 8), "movi");
    // The 1001-byte frame: size 1004 and three zero bytes.
    EXPECT_EQ(Code(f, 332), "00db");
    EXPECT_EQ(U32(f, 336), 1004u);
    EXPECT_EQ(Bytes(f.begin() + 340, f.begin() + 340 + 1001), frame1);
    EXPECT_EQ(Bytes(f.begin() + 1341, f.begin() + 1344), Bytes(3, 0));
    // The audio chunk with its user block outside its size.
    EXPECT_EQ(Code(f, 1344), "01wb");
    // The size covers the sound alone. The user block follows at 1352 + 16160 = 17512, and the
    // next chunk comes after its 100 bytes, so stepping by the size field alone would not reach
    // it.
    EXPECT_EQ(U32(f, 1348), kSecondOfPcm);
    EXPECT_EQ(Bytes(f.begin() + 1352, f.begin() + 1352 + kSecondOfPcm), audio);
    EXPECT_EQ(Bytes(f.begin() + 1352 + kSecondOfPcm, f.begin() + 1352 + kSecondOfPcm + 100), ub);
    const uint64_t third = 1344 + 16268;
    EXPECT_EQ(Code(f, third), "00db");
    EXPECT_EQ(U32(f, third + 4), 64u);
    // idx1
    EXPECT_EQ(Code(f, idx1), "idx1");
    EXPECT_EQ(U32(f, idx1 + 4), 48u);
    // Each entry is id, flags, offset and size. Offsets count from the "movi" code at 328 and
    // point at the chunk head: 332 - 328 = 4 for the first frame, 1344 - 328 = 1016 for the sound
    // and 17612 - 328 = 17284 for the second frame.
    const uint32_t expected[3][4] = {
        {LittleEndian::FourCC("00db"), 0x12, 4, 1004},
        {LittleEndian::FourCC("01wb"), 0, 1344 - (M + 8), kSecondOfPcm},
        {LittleEndian::FourCC("00db"), 0x12, uint32_t(third - (M + 8)), 64},
    };
    for (int e = 0; e < 3; ++e)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(U32(f, idx1 + 8 + 16 * e + 4 * k), expected[e][k]) << e << "/" << k;
}

TEST(AVIEncLayout, VideoOnlyHasNoAudioList)
{
    Writer w;
    ASSERT_EQ(w.Open(false, 25), 0);
    ASSERT_EQ(w.Video(AviFileBuilder::Payload(8, 1)), 0);
    // The refused chunk must leave no trace in the file, since the offsets checked below have room
    // for the one frame only.
    EXPECT_EQ(w.Audio(AviFileBuilder::Payload(8, 2)), -1);  // no audio stream
    ASSERT_EQ(w.enc.WriteIndex(), 0);
    ASSERT_EQ(w.enc.Close(), 0);
    const Bytes& f = w.File();
    // The header list still starts at 20 but ends at 228, which is 92 bytes earlier than with
    // sound: the audio list of 84 bytes and its 8-byte head are gone.
    EXPECT_EQ(U32(f, 16), 228u - 20);
    EXPECT_EQ(U32(f, 32), 40000u);
    EXPECT_EQ(U32(f, 36), 0u);  // 25 x 3 / 1000
    EXPECT_EQ(U32(f, 56), 1u);
    EXPECT_EQ(Code(f, 204), "LIST");
    EXPECT_EQ(Code(f, 212), "odml");
    EXPECT_EQ(Code(f, 228), "LIST");
    EXPECT_EQ(Code(f, 236), "movi");
    EXPECT_EQ(Code(f, 240), "00db");
    // The movi list head takes 12 bytes and the only chunk 16, so the index is at 256; past its
    // 8-byte head, the offset is the third field of the entry.
    EXPECT_EQ(U32(f, 228 + 12 + 16 + 8 + 8), 4u);  // index offset of the first chunk
}

TEST(AVIEncLayout, OpenRefusesFrameRateZeroAndDummyNeedsAFrame)
{
    Writer w;
    // Created ahead of the failing calls so that their messages are captured.
    velkor::TraceCapture traces;
    EXPECT_NE(w.Open(true, 0), 0);
    EXPECT_FALSE(w.enc.IsOpen());
    // A refused Open must not leave the file open, as the same writer is opened again further
    // down.
    EXPECT_FALSE(w.io.IsOpen());
    EXPECT_NE(w.enc.Open(nullptr, 0, nullptr, nullptr, 30, nullptr, 0), 0);
    EXPECT_TRUE(traces.Contains("AVIEnc::avi_open_write - Filename is NULL \n"));
    w.io.FailOpen(true);
    EXPECT_NE(w.Open(), 0);
    w.io.FailOpen(false);

    ASSERT_EQ(w.Open(), 0);
    EXPECT_EQ(w.enc.WriteDummyVideo(), -1);
    ASSERT_EQ(w.Audio(AviFileBuilder::Payload(16, 1)), 0);
    // A sound chunk is not enough: a dummy needs an earlier video frame to repeat.
    EXPECT_EQ(w.enc.WriteDummyVideo(), -1);
    ASSERT_EQ(w.Video(AviFileBuilder::Payload(16, 2)), 0);
    EXPECT_EQ(w.enc.WriteDummyVideo(), 0);
    EXPECT_EQ(w.enc.GetTotalFrames(), 2u);
    ASSERT_EQ(w.enc.WriteIndex(), 0);
    ASSERT_EQ(w.enc.Close(), 0);
    const Bytes& f = w.File();
    // Found from the end of the file: three entries of 16 bytes and the 8-byte head. The entries
    // are the sound, the frame and the dummy, so the dummy adds an index entry but no chunk.
    uint64_t idx1 = f.size() - 8 - 3 * 16;
    EXPECT_EQ(Code(f, idx1), "idx1");
    // The dummy repeats the index entry of the frame.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(U32(f, idx1 + 8 + 32 + 4 * k), U32(f, idx1 + 8 + 16 + 4 * k));
    EXPECT_EQ(U32(f, 48), 2u);
}

TEST(AVIEncLayout, FailedWritesAnswerMinusOne)
{
    Writer w;
    ASSERT_EQ(w.Open(), 0);
    // The headers and the movi list head already take 332 bytes, so 1000 lets Open succeed but has
    // no room for a payload of 2000.
    w.io.LimitSize(1000);
    EXPECT_EQ(w.Video(AviFileBuilder::Payload(2000, 1)), -1);
    EXPECT_EQ(w.Audio(AviFileBuilder::Payload(2000, 1)), -1);
    w.io.LimitSize(-1);
    w.enc.Close();

    Writer tiny;
    tiny.io.LimitSize(100);  // not even the headers fit
    EXPECT_NE(tiny.Open(), 0);
    EXPECT_FALSE(tiny.enc.IsOpen());
}

// Writes seconds of 30 frames (sizes varying, some not a multiple of 4),
// each followed by one audio chunk with a user block.
void WriteSeconds(Writer& w, uint32_t seconds, uint32_t frameBase, std::vector<Bytes>* frames,
                  std::vector<Bytes>* audio, std::vector<Bytes>* blocks)
{
    for (uint32_t s = 0; s < seconds; ++s) {
        for (uint32_t i = 0; i < 30; ++i) {
            // Taken from the collected list and not from the loop counters, so the seed and the
            // size pattern run on across seconds and no two frames share a seed.
            uint32_t n = uint32_t(frames->size());
            // Adds 0 to 100 bytes: with a base of 500 the sizes run 500, 537, 574, 510 and so on.
            Bytes data = AviFileBuilder::Payload(frameBase + (n * 37) % 101, n);
            // A fatal assertion leaves this helper only; the calling test goes on after it.
            ASSERT_EQ(w.Video(data), 0);
            frames->push_back(data);
        }
        // The sound seeds start at 0x10000, far above the frame seeds used here, so sound can't be
        // mistaken for a picture.
        Bytes a = AviFileBuilder::Payload(kSecondOfPcm, 0x10000 + s);
        Bytes ub = AviFileBuilder::UserBlock(uint16_t(10 + s), 10 + s, uint8_t(s));
        ASSERT_EQ(w.Audio(a, ub), 0);
        audio->push_back(a);
        blocks->push_back(ub);
    }
}

TEST(AVIEncRoundTrip, ReaderGetsBackWhatWasWritten)
{
    Writer w;
    ASSERT_EQ(w.Open(), 0);
    std::vector<Bytes> frames, audio, blocks;
    WriteSeconds(w, 3, 500, &frames, &audio, &blocks);
    ASSERT_EQ(w.enc.WriteDummyVideo(), 0);  // repeats the last frame
    // Below the limit the dummy is an index entry pointing at the last chunk, so an indexed reader
    // delivers that frame a second time.
    frames.push_back(frames.back());
    ASSERT_EQ(w.enc.WriteIndex(), 0);
    ASSERT_EQ(w.enc.Close(), 0);

    // A second file object over the same bytes, which lets the decoder start afresh without
    // copying the file.
    ByteFileIO in(w.io.Shared());
    AVIDec dec(&in);
    ASSERT_EQ(dec.Open("out.avi", true), 0);
    EXPECT_EQ(dec.GetTotalFrames(), 91u);
    EXPECT_EQ(dec.GetFrameRate(), 30u);
    ASSERT_NE(dec.GetAudioFormat(), nullptr);
    EXPECT_EQ(dec.GetAudioFormat()->format, MEDIA_AUDIO_16BIT_MONO);
    EXPECT_EQ(dec.GetAudioFormat()->sampleRate, 16160u);
    EXPECT_EQ(dec.GetVideoFormat()->format, MEDIA_VIDEO_MJPEG);

    MediaVideoFrame* frame = nullptr;
    MediaAudioChunk* chunk = nullptr;
    for (uint32_t i = 0; i < 91; ++i) {
        ASSERT_NE(dec.ReadNextVideoFrame(&frame), nullptr) << i;
        EXPECT_EQ(Bytes(frame->data, frame->data + frame->dataSize), Padded(frames[i])) << i;
        EXPECT_EQ(frame->indexFlags, 0x12u);
        // The sound of a second was written after its thirtieth frame, so it is fetched after
        // frames 29, 59 and 89.
        if (i % 30 == 29 && i < 90) {
            uint32_t s = i / 30;
            ASSERT_NE(dec.ReadAudioChunkAlloc(&chunk), nullptr);
            EXPECT_EQ(Bytes(chunk->data, chunk->data + chunk->dataSize), audio[s]);
            // In memory the block has 12 bytes ahead of its payload, on file 6, so only the
            // payloads are compared. For s = 1 the length is 12 + 11 = 23.
            ASSERT_EQ(chunk->userBlockLength, 12 + 10 + s);
            EXPECT_EQ(Bytes(chunk->userBlock + 12, chunk->userBlock + chunk->userBlockLength),
                      Bytes(blocks[s].begin() + 6, blocks[s].end()));
        }
    }
    EXPECT_EQ(dec.ReadNextVideoFrame(&frame), nullptr);
    EXPECT_EQ(dec.ReadAudioChunkAlloc(&chunk), nullptr);

    // The seek goes back to the start of the second that holds frame 45. One sound chunk lies
    // before frame 30, so the next one read must be the second.
    EXPECT_EQ(dec.SeekVideo(45), 30);
    EXPECT_EQ(dec.GetAudioChunkCount(), 1u);
    ASSERT_NE(dec.ReadNextVideoFrame(&frame), nullptr);
    EXPECT_EQ(Bytes(frame->data, frame->data + frame->dataSize), Padded(frames[30]));
    ASSERT_NE(dec.ReadAudioChunkAlloc(&chunk), nullptr);
    EXPECT_EQ(Bytes(chunk->data, chunk->data + chunk->dataSize), audio[1]);
    dec.ReleaseVideoFrame(frame);
    dec.FreeAudioChunk(chunk);

    // The trailer-free file also reads the same without its index.
    Bytes copy = w.File();
    // Cuts off the index: its 8-byte head and 94 entries, which are 90 frames, the dummy and 3
    // sound chunks.
    copy.resize(copy.size() - (8 + 16 * 94));
    // The RIFF size has to shrink with the file, or it would claim the bytes just removed.
    AviFileBuilder::PutLE32(copy, 4, uint32_t(copy.size() - 8));
    ByteFileIO noIndex(std::make_shared<Bytes>(copy));
    AVIDec seq(&noIndex);
    ASSERT_EQ(seq.Open("copy.avi", true), 0);
    EXPECT_EQ(seq.GetIndex(nullptr), nullptr);
    frame = nullptr;
    for (uint32_t i = 0; i < 90; ++i) {
        ASSERT_NE(seq.ReadNextVideoFrame(&frame), nullptr) << i;
        EXPECT_EQ(Bytes(frame->data, frame->data + frame->dataSize), Padded(frames[i])) << i;
    }
    // Without an index the repeated frame is not a chunk of its own.
    EXPECT_EQ(seq.ReadNextVideoFrame(&frame), nullptr);
    seq.ReleaseVideoFrame(frame);
}

TEST(AVIEncParts, ContinuesInAvixPartsPastTheLimit)
{
    // Kept small so that six seconds of data, over 250000 bytes, pass it several times.
    const uint64_t limit = 40 * 1024;
    Writer w(limit);
    ASSERT_EQ(w.Open(), 0);
    std::vector<Bytes> frames, audio, blocks;
    WriteSeconds(w, 6, 900, &frames, &audio, &blocks);
    ASSERT_GT(w.enc.GetPartCount(), 1u);
    ASSERT_EQ(w.enc.WriteDummyVideo(), 0);  // in a part: a real chunk
    frames.push_back(frames.back());
    ASSERT_EQ(w.enc.WriteIndex(), 0);
    // Both counts are read while the file is still open and compared with the finished bytes
    // later.
    uint32_t firstFrames = w.enc.GetFirstRiffFrames();
    uint32_t parts = w.enc.GetPartCount();
    ASSERT_EQ(w.enc.Close(), 0);
    const Bytes& f = w.File();

    std::vector<AviRiffWalk::Riff> riffs = AviRiffWalk::Walk(f);
    ASSERT_EQ(riffs.size(), 1u + parts);
    EXPECT_EQ(riffs[0].form, "AVI ");
    EXPECT_TRUE(riffs[0].hasIdx1);
    // Together with the check that each part starts where the one before it ends, this leaves no
    // stray bytes between or after the parts.
    EXPECT_EQ(riffs.back().end, f.size());
    uint32_t total = 0;
    for (size_t i = 0; i < riffs.size(); ++i) {
        const AviRiffWalk::Riff& r = riffs[i];
        if (i > 0) {
            EXPECT_EQ(r.form, "AVIX") << i;
            EXPECT_EQ(r.moviListSize + 12, r.riffSize) << i;  // RIFF = part + 16, LIST = part + 4
            EXPECT_FALSE(r.hasIdx1);
            EXPECT_EQ(r.start, riffs[i - 1].end);
        }
        // Every part but the last passed the limit; a part begins as soon
        // as the limit is passed, so the last one may stay empty.
        if (i + 1 < riffs.size()) {
            EXPECT_GT(r.videoChunks, 0u) << i;
            // In a part the four bytes of "movi" are taken off before the comparison with the
            // limit; in the first RIFF they count.
            EXPECT_GT(r.moviListSize - (i == 0 ? 0 : 4), limit) << i;
        }
        total += r.videoChunks;
    }
    EXPECT_EQ(total, 181u);
    EXPECT_EQ(riffs[0].videoChunks, firstFrames);
    // The index describes the first RIFF only, so its entries must match the chunks there and not
    // the file's total.
    EXPECT_EQ(riffs[0].idx1Video, firstFrames);
    EXPECT_EQ(riffs[0].idx1Audio, riffs[0].audioChunks);
    EXPECT_EQ(U32(f, 44), 0x10u);         // avih: index written
    EXPECT_EQ(U32(f, 48), firstFrames);   // avih: first RIFF frames
    EXPECT_EQ(U32(f, 140), firstFrames);  // video strh length
    EXPECT_EQ(U32(f, 316), 181u);         // dmlh: all frames
    // Like the video length, the audio length stops at the first RIFF: 8080 blocks for each of its
    // sound chunks.
    EXPECT_EQ(U32(f, 256), riffs[0].audioChunks * kSecondOfPcm / 2);

    // The first RIFF reads back byte for byte and can be sought in.
    ByteFileIO in(w.io.Shared());
    AVIDec dec(&in);
    ASSERT_EQ(dec.Open("out.avi", true), 0);
    EXPECT_EQ(dec.GetDmlhTotalFrames(), 181u);
    MediaVideoFrame* frame = nullptr;
    for (uint32_t i = 0; i < firstFrames; ++i) {
        ASSERT_NE(dec.ReadNextVideoFrame(&frame), nullptr) << i;
        EXPECT_EQ(Bytes(frame->data, frame->data + frame->dataSize), Padded(frames[i])) << i;
    }
    EXPECT_EQ(dec.ReadNextVideoFrame(&frame), nullptr);
    EXPECT_EQ(dec.SeekVideo(35), 30);
    dec.ReleaseVideoFrame(frame);

    // The parts hold the remaining frames, in order, the dummy included.
    std::vector<Bytes> later;
    // Taken from the raw bytes through the walk, because the decoder above ends with the first
    // RIFF.
    for (size_t i = 1; i < riffs.size(); ++i)
        for (const AviRiffWalk::Chunk& c : riffs[i].chunks)
            if (c.id == "00db") later.emplace_back(f.begin() + c.data, f.begin() + c.data + c.size);
    ASSERT_EQ(later.size(), 181u - firstFrames);
    for (size_t i = 0; i < later.size(); ++i) EXPECT_EQ(later[i], Padded(frames[firstFrames + i])) << i;
}

TEST(AVIEncParts, BelowTheLimitNothingChanges)
{
    // The same writes with the default limit and with a limit just above
    // the movie data give the same bytes.
    Bytes a, b;
    // The first pass fills a and the second b. Sixty frames of at most 1008 bytes with their heads
    // and 32320 bytes of sound stay below 100000, so 200000 is not reached either.
    for (uint64_t limit : {AVIEnc::kDefaultPartLimit, uint64_t(200000)}) {
        Writer w(limit);
        ASSERT_EQ(w.Open(), 0);
        std::vector<Bytes> frames, audio, blocks;
        WriteSeconds(w, 2, 900, &frames, &audio, &blocks);
        ASSERT_EQ(w.enc.GetPartCount(), 0u);
        ASSERT_EQ(w.enc.WriteIndex(), 0);
        ASSERT_EQ(w.enc.Close(), 0);
        (a.empty() ? a : b) = w.File();
    }
    EXPECT_EQ(a, b);
}

}  // namespace
