/*
 * Writes small AVI recordings with ZTAVICodec and checks the side-data chunks that follow the RIFF
 * data, both byte by byte and through the codec's own readers. Writing keeps one order: open the
 * encoder, write frames and sound, write the index, append the trailer chunks, close. Two tests go
 * through real files in a temporary folder; the others that need a file keep it in ByteFileIO
 * objects, where a reader can share the writer's bytes and the space can be limited. AviRiffWalk
 * parses finished files apart from the codec, so a mistake made alike in writing and reading still
 * shows.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/LittleEndian.h"
#include "fixtures/AviFileBuilder.h"
#include "fixtures/AviRiffWalk.h"
#include "fixtures/ByteFileIO.h"
#include "media/ZTAVICodec.h"
#include "media/ZTAviHeader.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The folder comes from VELKOR_TEST_TMP, or from the system's temporary folder when that is unset.
// The file tests share it, so each must pass a name of its own.
std::string TempPath(const std::string& name)
{
    const char* dir = std::getenv("VELKOR_TEST_TMP");
    std::filesystem::path p = dir ? dir : std::filesystem::temp_directory_path().string();
    p /= "ztavicodec";
    std::filesystem::create_directories(p);
    return (p / name).string();
}

Bytes ReadFile(const std::string& path)
{
    // A file that cannot be opened gives an empty vector, not an error.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

const MediaVideoFormat kVideo{MEDIA_VIDEO_MJPEG, 64, 32, 0};
const MediaCodecInfo kCodec{LittleEndian::FourCC("MJPG"), LittleEndian::FourCC("MJPG"), 3};
const MediaAudioFormat kPcm{MEDIA_AUDIO_16BIT_MONO, 16160};

// Three seconds of 30 frames and an audio chunk each; the second chunk has
// a "USR1" block of 10 bytes.
void WriteBody(MediaEncoderInstance* enc)
{
    for (uint32_t s = 0; s < 3; ++s) {
        for (uint32_t i = 0; i < 30; ++i) {
            // The second argument runs from 0 to 89 over the frames and from 100 to 102 over the
            // sound chunks, so no two payloads are asked for with the same value.
            Bytes data = AviFileBuilder::Payload(600, s * 30 + i);
            MediaVideoFrame f;
            f.data = data.data();
            f.dataSize = uint32_t(data.size());
            // A failed ASSERT leaves this helper only; the calling test carries on with a shorter
            // body.
            ASSERT_EQ(enc->WriteVideo(&f), 0);
        }
        Bytes pcm = AviFileBuilder::Payload(16160, 100 + s);
        Bytes ub = AviFileBuilder::UserBlock(10, 10, 9);
        MediaAudioChunk c;
        c.data = pcm.data();
        c.dataSize = uint32_t(pcm.size());
        // Just one of the three chunks carries a block, and not the first, so a reader that counts
        // sound chunks wrongly reports an index other than 1.
        if (s == 1) {
            c.userBlock = ub.data();
            c.userBlockLength = uint32_t(ub.size());
        }
        ASSERT_EQ(enc->WriteAudio(&c), 0);
    }
}

// Multi-byte fields hold unequal bytes (0x1234, 0x0203), so a swapped byte order shows. The 90
// frames equal the 3 x 30 that WriteBody writes.
ZTAviHeader SampleHeader()
{
    ZTAviHeader h;
    std::memcpy(h.version, "0400", 4);
    std::memcpy(h.name, "PICT0042", 8);
    std::memcpy(h.extension, "AVI", 3);
    h.resolution = 5;
    h.sequence = 42;
    h.frameRate = 30;
    const uint8_t t[6] = {17, 3, 5, 14, 30, 59};
    std::memcpy(h.startTime, t, 6);
    h.sizeMiB = 0x1234;
    h.lockFlags = 1;
    h.emptyFlag = 0;
    h.group = 0x0203;
    h.reserved[0] = 0xAA;
    h.reserved[1] = 0xBB;
    h.totalFrames = 90;
    return h;
}

TEST(ZTAviHeader, SerialisesTheThirtySixBytes)
{
    ZTAviHeader h = SampleHeader();
    uint8_t b[36];
    h.ToBytes(b);
    // Fields are packed without gaps: version at 0, name at 4, extension at 12, resolution,
    // sequence and frame rate at 15 to 17, start time at 18, size at 24, the two flags at 26 and
    // 27, group at 28, reserved at 30, total frames at 32. Numbers are little-endian, so 0x1234
    // becomes 34 12.
    const uint8_t expected[36] = {'0',  '4',  '0', '0', 'P',  'I',  'C',  'T',  '0', '0', '4', '2',
                                  'A',  'V',  'I', 5,   42,   30,   17,   3,    5,   14,  30,  59,
                                  0x34, 0x12, 1,   0,   0x03, 0x02, 0xAA, 0xBB, 90,  0,   0,   0};
    EXPECT_EQ(Bytes(b, b + 36), Bytes(expected, expected + 36));
    // Parsing and serialising again must lose nothing; comparing the bytes covers all the fields
    // at once.
    ZTAviHeader back = ZTAviHeader::FromBytes(b);
    uint8_t again[36];
    back.ToBytes(again);
    EXPECT_EQ(Bytes(again, again + 36), Bytes(b, b + 36));
    // The nine values are the same 36 bytes seen as 32-bit words, so word 0 is the version and
    // word 8 the frame count.
    uint32_t values[9];
    h.ToValues(values);
    EXPECT_EQ(values[0], LittleEndian::FourCC("0400"));
    EXPECT_EQ(values[8], 90u);
}

TEST(ZTAVICodec, TrailerChunksRoundTripInOrder)
{
    const std::string path = TempPath("trailer.avi");
    Bytes gps = AviFileBuilder::Payload(2 * 32, 1);
    Bytes gsensor = AviFileBuilder::Payload(3 * 8, 2);
    Bytes iq = AviFileBuilder::Payload(2 * 24, 3);
    GSensorHeader gh;
    gh.size = uint32_t(gsensor.size());
    gh.x = 10;
    gh.y = 20;
    gh.z = 255;
    IqDataHeader ih;
    // The text has zero bytes inside, so it is copied by length. Its second word, 0x30, is 48, the
    // size of the two 24-byte entries in iq.
    std::memcpy(ih.bytes, "ZTIQ\x30\0\0\0\x07\0\0\0", 12);
    ZTAviHeader header = SampleHeader();
    {
        ZTAVICodec codec;
        MediaEncoderInstance* enc = codec.Encoder();
        ASSERT_EQ(enc->Open(path.c_str(), 0, &kVideo, &kCodec, 30, &kPcm, 0), 0);
        WriteBody(enc);
        // The index closes the movie part first; the side data then lands behind it, in the order
        // of the calls below.
        ASSERT_EQ(enc->WriteIndex(), 0);
        EXPECT_EQ(codec.WriteGpsData(gps.data(), uint32_t(gps.size())), 0);
        EXPECT_EQ(codec.WriteGSensorData(gsensor.data(), uint32_t(gsensor.size()), &gh), 0);
        EXPECT_EQ(codec.WriteIqData(iq.data(), uint32_t(iq.size()), &ih), 0);
        EXPECT_EQ(codec.WriteHeader(header), 0);
        EXPECT_EQ(enc->Close(), 0);
    }
    Bytes file = ReadFile(path);
    std::vector<AviRiffWalk::Chunk> trailer = AviRiffWalk::Trailer(file);
    // Four write calls give six chunks, because the G-sensor and IQ calls each put a header chunk
    // before their data chunk.
    ASSERT_EQ(trailer.size(), 6u);
    const char* order[] = {"gps1", "gsrh", "gsr1", "iqdh", "iqd1", "zth1"};
    const uint32_t sizes[] = {64, 7, 24, 12, 48, 36};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(trailer[i].id, order[i]);
        EXPECT_EQ(trailer[i].size, sizes[i]);
        // The 7-byte "gsrh" is the telling case: usual RIFF alignment would put "gsr1" one byte
        // later.
        if (i > 0) {
            EXPECT_EQ(trailer[i].header, trailer[i - 1].data + trailer[i - 1].size);  // no padding
        }
    }
    EXPECT_EQ(trailer.back().data + 36, file.size());
    // The data size 24 as a little-endian word, then x, y and z as one byte each.
    const uint8_t gsrh[7] = {24, 0, 0, 0, 10, 20, 255};
    EXPECT_EQ(Bytes(file.begin() + trailer[1].data, file.begin() + trailer[1].data + 7), Bytes(gsrh, gsrh + 7));

    ZTAVICodec codec;
    ASSERT_EQ(codec.Decoder()->Open(path.c_str(), true), 0);
    ZTAVICodecInstance* side = codec.SideData();
    uint32_t size = 0;
    uint8_t* data = side->ReadGpsData(&size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Bytes(data, data + size), gps);
    side->FreeData(data);
    GSensorHeader gotGh;
    data = side->ReadGSensorData(&size, &gotGh);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Bytes(data, data + size), gsensor);
    EXPECT_EQ(gotGh.size, 24u);
    EXPECT_EQ(gotGh.x, 10);
    EXPECT_EQ(gotGh.y, 20);
    EXPECT_EQ(gotGh.z, 255);
    side->FreeData(data);
    IqDataHeader gotIh;
    data = side->ReadIqData(&size, &gotIh);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Bytes(data, data + size), iq);
    EXPECT_EQ(std::memcmp(gotIh.bytes, ih.bytes, 12), 0);
    side->FreeData(data);
    data = side->ReadHeader(&size);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(size, 36u);
    uint8_t expected[36];
    header.ToBytes(expected);
    EXPECT_EQ(Bytes(data, data + 36), Bytes(expected, expected + 36));
    side->FreeData(data);
    // Null is accepted, so a caller may pass on the result of a read that found nothing.
    side->FreeData(nullptr);

    // The body still plays and the user blocks are found.
    EXPECT_EQ(codec.Decoder()->GetTotalFrames(), 90u);
    uint8_t *table = nullptr, *blocks = nullptr;
    uint32_t tableBytes = 0, dataBytes = 0;
    ASSERT_EQ(codec.ReadUserBlocks(&table, &tableBytes, &blocks, &dataBytes), 0);
    // One table entry is three words: index of the sound chunk, offset in the block data, length.
    // Here that is 1, 0, 10.
    ASSERT_EQ(tableBytes, 12u);
    EXPECT_EQ(LittleEndian::U32(table), 1u);
    EXPECT_EQ(LittleEndian::U32(table + 4), 0u);
    EXPECT_EQ(LittleEndian::U32(table + 8), 10u);
    EXPECT_EQ(dataBytes, 10u);
    // Both buffers are released with std::free, unlike the side data, which goes back through
    // FreeData.
    std::free(table);
    std::free(blocks);
    // Every output pointer counts: a null table size is refused with -1.
    EXPECT_EQ(codec.ReadUserBlocks(&table, nullptr, &blocks, &dataBytes), -1);
}

TEST(ZTAVICodec, WriteHeaderFormsTheNineValues)
{
    ByteFileIO out;
    // The reader sees the bytes the writer produces, so one codec can work on a single file in
    // memory.
    ByteFileIO in(out.Shared());
    ZTAVICodec codec(&in, &out);
    ASSERT_EQ(codec.Encoder()->Open("h.avi", 0, &kVideo, &kCodec, 30, nullptr, 0), 0);
    ASSERT_EQ(codec.Encoder()->WriteIndex(), 0);
    // Each value is stored low byte first, in argument order: 0x54434950 becomes 50 49 43 54,
    // which reads "PICT", and 0x05495641 becomes "AVI" followed by 5.
    ASSERT_EQ(codec.WriteHeader(LittleEndian::FourCC("0400"), 0x54434950, 0x32343030, 0x05495641, 0x1E1E2A05,
                                0x05110301, 0x00000E1E, 0x02030001, 90),
              0);
    ASSERT_EQ(codec.Encoder()->Close(), 0);
    const Bytes& f = out.Data();
    // 44 is the 8-byte chunk header plus the 36-byte record. The check also keeps the iterator
    // arithmetic below inside the buffer.
    ASSERT_GE(f.size(), 44u);
    Bytes tail(f.end() - 44, f.end());
    const uint8_t expected[44] = {'z',  't', 'h',  '1',  36,  0,   0,   0,   '0', '4', '0',  '0',  'P',  'I', 'C',
                                  'T',  '0', '0',  '4',  '2', 'A', 'V', 'I', 5,   5,   0x2A, 0x1E, 0x1E, 1,   3,
                                  0x11, 5,   0x1E, 0x0E, 0,   0,   1,   0,   3,   2,   90,   0,    0,    0};
    EXPECT_EQ(tail, Bytes(expected, expected + 44));
}

// Reader over a file built by the test builder with the given trailer.
struct TrailerFile {
    explicit TrailerFile(Bytes bytes) : io(std::make_shared<Bytes>(std::move(bytes))), codec(&io, &unused) {}
    ByteFileIO io;
    ByteFileIO unused;
    // Declared last, so that both file objects are built before the codec gets their addresses and
    // are destroyed after it.
    ZTAVICodec codec;
};

TEST(ZTAVICodec, FindsTrailerChunksAndRefusesDamagedOnes)
{
    auto build = [](const std::vector<std::pair<std::string, Bytes>>& chunks) {
        AviFileBuilder b;
        b.Seconds(AviFileBuilder::Layout::VideoFirst, 1, 3, 16, 16);
        for (const auto& [code, data] : chunks) b.Trailer(code, data);
        return b.Build();
    };
    // A value other than 0, so that the checks below prove a failed read sets the size itself.
    uint32_t size = 99;
    {
        // "gsr1" without "gsrh": the samples and a zero header.
        TrailerFile t(build({{"gsr1", Bytes(16, 7)}}));
        ASSERT_EQ(t.codec.Decoder()->Open("t.avi", false), 0);
        GSensorHeader h;
        // Stale values in the caller's header must be overwritten with zeros, not left behind.
        h.size = 5;
        h.x = 1;
        uint8_t* d = t.codec.ReadGSensorData(&size, &h);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(size, 16u);
        EXPECT_EQ(h.size, 0u);
        EXPECT_EQ(h.x, 0);
        t.codec.FreeData(d);
        // Nothing asked for, nothing found.
        EXPECT_EQ(t.codec.ReadGpsData(&size), nullptr);
        EXPECT_EQ(size, 0u);
        IqDataHeader ih;
        ih.bytes[0] = 1;
        EXPECT_EQ(t.codec.ReadIqData(&size, &ih), nullptr);
        EXPECT_EQ(ih.bytes[0], 0);
        // No "zth1": not a listed recording.
        EXPECT_EQ(t.codec.ReadHeader(&size), nullptr);
        EXPECT_EQ(size, 0u);
    }
    {
        // A 9-byte "gsrh" fills the 7 header bytes.
        TrailerFile t(build({{"gsrh", {8, 0, 0, 0, 1, 2, 3, 4, 5}}, {"gsr1", Bytes(8, 1)}}));
        ASSERT_EQ(t.codec.Decoder()->Open("t.avi", true), 0);
        GSensorHeader h;
        uint8_t* d = t.codec.ReadGSensorData(&size, &h);
        t.codec.FreeData(d);
        // Bytes 0 to 3 give the size 8, the next three give 1, 2 and 3; the last two bytes are
        // ignored.
        EXPECT_EQ(h.size, 8u);
        EXPECT_EQ(h.x, 1);
        EXPECT_EQ(h.y, 2);
        EXPECT_EQ(h.z, 3);
    }
    {
        // A 32-byte "zth1" comes back as it is, with its size.
        TrailerFile t(build({{"gps1", Bytes(32, 1)}, {"zth1", Bytes(32, 2)}}));
        ASSERT_EQ(t.codec.Decoder()->Open("t.avi", false), 0);
        uint8_t* d = t.codec.ReadHeader(&size);
        ASSERT_NE(d, nullptr);
        // The length is not checked against 36 by the read, so a caller must look at the size
        // before parsing a record.
        EXPECT_EQ(size, 32u);
        t.codec.FreeData(d);
    }
    {
        // A size-0 chunk ends the search.
        TrailerFile t(build({{"gps1", Bytes(32, 1)}, {"JUNK", {}}, {"zth1", Bytes(36, 2)}}));
        ASSERT_EQ(t.codec.Decoder()->Open("t.avi", false), 0);
        EXPECT_EQ(t.codec.ReadHeader(&size), nullptr);
        // The search starts anew for each read, so "gps1", in front of the empty chunk, is still
        // found.
        uint8_t* d = t.codec.ReadGpsData(&size);
        EXPECT_NE(d, nullptr);
        t.codec.FreeData(d);
    }
    {
        // A chunk that runs past the end of the file is not answered.
        Bytes f = build({{"zth1", Bytes(36, 2)}});
        // Leaves 35 bytes where the chunk declares 36.
        f.resize(f.size() - 1);
        TrailerFile t(f);
        ASSERT_EQ(t.codec.Decoder()->Open("t.avi", false), 0);
        EXPECT_EQ(t.codec.ReadHeader(&size), nullptr);
        EXPECT_EQ(size, 0u);
        Bytes g = build({{"zth1", Bytes(36, 2)}});
        // 36 data bytes and the 4-byte size field lie behind this position, so the patch replaces
        // the chunk's declared size. Added to a position in 32 bits, such a size would wrap.
        AviFileBuilder::PutLE32(g, g.size() - 40, 0xFFFFFFF0u);
        TrailerFile huge(g);
        ASSERT_EQ(huge.codec.Decoder()->Open("t.avi", false), 0);
        EXPECT_EQ(huge.codec.ReadHeader(&size), nullptr);
        // The declared size must be rejected before it is used as a read length.
        EXPECT_LT(huge.io.LargestRead(), 100u);
    }
    {
        // A file that is not RIFF has no trailer (and does not open).
        Bytes f = build({{"zth1", Bytes(36, 2)}});
        std::memcpy(f.data(), "RIFX", 4);
        TrailerFile t(f);
        EXPECT_NE(t.codec.Decoder()->Open("t.avi", false), 0);
        EXPECT_EQ(t.codec.ReadHeader(&size), nullptr);
    }
}

TEST(ZTAVICodec, HeaderIsFoundBehindAvixParts)
{
    const std::string path = TempPath("parts.avi");
    {
        ZTAVICodec codec;
        // A limit far below the body's 90 x 600 + 3 x 16160 = 102480 payload bytes, so the
        // recording is split into several RIFF parts.
        codec.SetPartLimit(20000);
        ASSERT_EQ(codec.Encoder()->Open(path.c_str(), 0, &kVideo, &kCodec, 30, &kPcm, 0), 0);
        WriteBody(codec.Encoder());
        ASSERT_GT(codec.GetPartCount(), 1u);
        ASSERT_EQ(codec.Encoder()->WriteIndex(), 0);
        ASSERT_EQ(codec.WriteHeader(SampleHeader()), 0);
        ASSERT_EQ(codec.Encoder()->Close(), 0);
    }
    Bytes file = ReadFile(path);
    std::vector<AviRiffWalk::Riff> riffs = AviRiffWalk::Walk(file);
    ASSERT_GT(riffs.size(), 2u);
    std::vector<AviRiffWalk::Chunk> trailer = AviRiffWalk::Trailer(file);
    ASSERT_EQ(trailer.size(), 1u);
    EXPECT_EQ(trailer[0].id, "zth1");
    // The record starts where the last RIFF ends, so the search has to step over every part, not
    // just the first.
    EXPECT_EQ(trailer[0].header, riffs.back().end);

    ZTAVICodec codec;
    ASSERT_EQ(codec.Decoder()->Open(path.c_str(), true), 0);
    uint32_t size = 0;
    uint8_t* d = codec.ReadHeader(&size);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(size, 36u);
    EXPECT_EQ(ZTAviHeader::FromBytes(d).totalFrames, 90u);
    codec.FreeData(d);
}

TEST(ZTAVICodec, FailedTrailerWritesAreReported)
{
    ByteFileIO out;
    ByteFileIO in(out.Shared());
    ZTAVICodec codec(&in, &out);
    ASSERT_EQ(codec.Encoder()->Open("full.avi", 0, &kVideo, &kCodec, 30, &kPcm, 0), 0);
    WriteBody(codec.Encoder());
    ASSERT_EQ(codec.Encoder()->WriteIndex(), 0);
    Bytes gps(64, 1);
    // Room for the chunk header only: the data write fails.
    out.LimitSize(int64_t(out.Data().size()) + 8);
    EXPECT_EQ(codec.WriteGpsData(gps.data(), uint32_t(gps.size())), -1);
    // Worked out again from the present size, as the failed call may have added bytes. Four bytes
    // cannot hold the 8-byte chunk header.
    out.LimitSize(int64_t(out.Data().size()) + 4);  // not even a header
    EXPECT_EQ(codec.WriteHeader(SampleHeader()), -1);
    GSensorHeader gh;
    EXPECT_EQ(codec.WriteGSensorData(gps.data(), 8, &gh), -1);
    IqDataHeader ih;
    // Fails although there is no data, because the IQ header chunk is still written.
    EXPECT_EQ(codec.WriteIqData(nullptr, 0, &ih), -1);
    out.LimitSize(-1);
    // Earlier failures do not stick: once there is room, the next write succeeds.
    EXPECT_EQ(codec.WriteHeader(SampleHeader()), 0);
    codec.Encoder()->Close();
    // Nothing to write is not a failure; a closed writer is.
    EXPECT_EQ(codec.WriteGpsData(nullptr, 0), 0);
    EXPECT_EQ(codec.AppendChunk(LittleEndian::FourCC("zth1"), 4, "abcd"), -1);
}

}  // namespace
