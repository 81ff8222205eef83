// Files written by the AVI writer, checked by an independent reader: the
// ffprobe and ffmpeg programs, run as subprocesses.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "card/DiskFileIO.h"
#include "common/LittleEndian.h"
#include "fixtures/AviFileBuilder.h"
#include "fixtures/AviRiffWalk.h"
#include "app/samplecard/MjpegTestFrames.h"
#include "media/ZTAVICodec.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The status is 0 only when the shell finds both programs; the tests call this first and skip
// themselves otherwise.
bool HaveTools() { return std::system("command -v ffprobe >/dev/null 2>&1 && command -v ffmpeg >/dev/null 2>&1") == 0; }

// Builds the path under the directory named in the environment or, without one, the system's
// temporary directory. An existing aviprobe directory is no error, so repeated runs share it and
// reuse the same file names.
std::string TempPath(const std::string& name)
{
    const char* dir = std::getenv("VELKOR_TEST_TMP");
    std::filesystem::path p = dir ? dir : std::filesystem::temp_directory_path().string();
    p /= "aviprobe";
    std::filesystem::create_directories(p);
    return (p / name).string();
}

// Collects the command's standard output until end of file. The exit status is dropped and a
// failed popen gives an empty string, so callers judge by the text alone and choose in the command
// itself where standard error goes.
std::string RunCommand(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

// "key=value" lines of ffprobe's flat output.
std::map<std::string, std::string> Flat(const std::string& text)
{
    std::map<std::string, std::string> m;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string value = line.substr(eq + 1);
        // Flat output quotes strings but not numbers: "mjpeg" with its quotes is 7 characters and
        // is cut to the 5 between them, while 64 stays as it is. Escapes inside a string are left
        // alone.
        if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
        m[line.substr(0, eq)] = value;
    }
    return m;
}

struct Packet {
    int stream;
    uint64_t pos;
    uint32_t size;
};

// Asks ffprobe for one bare CSV line per packet, in file reading order, without the section name
// in front.
std::vector<Packet> Packets(const std::string& path)
{
    std::vector<Packet> out;
    std::istringstream in(RunCommand("ffprobe -v error -show_entries packet=stream_index,pos,size -of csv=p=0 '" +
                                     path + "' 2>/dev/null"));
    std::string line;
    while (std::getline(in, line)) {
        Packet p{};
        unsigned long long pos = 0;
        unsigned size = 0;
        // ffprobe prints fields in its own fixed order, size before pos, whatever order the
        // request names them in. A line that lacks one of the three numbers, such as one with N/A
        // for the position, is skipped.
        if (std::sscanf(line.c_str(), "%d,%u,%llu", &p.stream, &size, &pos) == 3) {
            p.pos = pos;
            p.size = size;
            out.push_back(p);
        }
    }
    return out;
}

Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// One second of the recorder's sound as 16-bit mono PCM at 8080 Hz.
const uint32_t kSecondOfPcm = 16160;

// What the writer was given, counted on this side, next to what the codec reports about its parts.
// The tests hold ffprobe's answers against these numbers.
struct Written {
    uint32_t videoChunks = 0;
    uint64_t audioBytes = 0;
    uint32_t firstRiffFrames = 0;
    uint32_t parts = 0;
};

// seconds x (30 JPEG frames, one PCM chunk with a user block), an optional
// dummy frame at the end, then the trailer as the save job writes it.
Written WriteFile(const std::string& path, uint64_t partLimit, uint32_t seconds, bool dummy)
{
    Written w;
    ZTAVICodec codec;
    codec.SetPartLimit(partLimit);
    MediaVideoFormat video{MEDIA_VIDEO_MJPEG, 64, 32, 0};
    MediaCodecInfo info{LittleEndian::FourCC("MJPG"), LittleEndian::FourCC("MJPG"), 3};
    MediaAudioFormat pcm{MEDIA_AUDIO_16BIT_MONO, 8080};
    MediaEncoderInstance* enc = codec.Encoder();
    // The checks here are EXPECT and not ASSERT because a fatal assertion can't be used in a
    // function that returns a value.
    EXPECT_EQ(enc->Open(path.c_str(), 0, &video, &info, 30, &pcm, 0), 0);
    for (uint32_t s = 0; s < seconds; ++s) {
        for (uint32_t i = 0; i < 30; ++i) {
            // Eight different pictures take turns, so frame 8 shows picture 0 again.
            const Bytes& jpeg = MjpegTestFrames::Frame(64, 32, (s * 30 + i) % 8);
            EXPECT_FALSE(jpeg.empty());
            MediaVideoFrame f;
            f.data = const_cast<uint8_t*>(jpeg.data());
            f.dataSize = uint32_t(jpeg.size());
            EXPECT_EQ(enc->WriteVideo(&f), 0);
            w.videoChunks++;
        }
        Bytes samples = AviFileBuilder::Payload(kSecondOfPcm, s);
        Bytes ub = AviFileBuilder::UserBlock(20, 20, uint8_t(s));
        MediaAudioChunk c;
        c.data = samples.data();
        c.dataSize = kSecondOfPcm;
        c.userBlock = ub.data();
        c.userBlockLength = uint32_t(ub.size());
        EXPECT_EQ(enc->WriteAudio(&c), 0);
        w.audioBytes += kSecondOfPcm;
    }
    if (dummy) {
        // Asked before the dummy is written, because the answer decides what the dummy becomes: a
        // chunk that a reader can count inside a part, otherwise just a repeated index entry.
        bool inPart = codec.GetPartCount() > 0;
        EXPECT_EQ(codec.WriteDummyVideo(), 0);
        if (inPart) w.videoChunks++;  // a real chunk only inside a part
    }
    EXPECT_EQ(enc->WriteIndex(), 0);
    GSensorHeader gh;
    gh.size = 16;
    Bytes samples(16, 3);
    EXPECT_EQ(codec.WriteGpsData(Bytes(64, 1).data(), 64), 0);
    EXPECT_EQ(codec.WriteGSensorData(samples.data(), 16, &gh), 0);  // odd-sized "gsrh"
    ZTAviHeader h;
    // The header gets the number of real video chunks, so a dummy outside a part would not be
    // counted here.
    h.totalFrames = w.videoChunks;
    EXPECT_EQ(codec.WriteHeader(h), 0);
    w.firstRiffFrames = codec.GetFirstRiffFrames();
    w.parts = codec.GetPartCount();
    EXPECT_EQ(enc->Close(), 0);
    return w;
}

void ExpectStreams(const std::string& path, uint32_t headerFrames)
{
    auto s = Flat(RunCommand("ffprobe -v error -show_streams -of flat '" + path + "' 2>/dev/null"));
    EXPECT_EQ(s["streams.stream.0.codec_type"], "video");
    EXPECT_EQ(s["streams.stream.0.codec_name"], "mjpeg");
    EXPECT_EQ(s["streams.stream.0.width"], "64");
    EXPECT_EQ(s["streams.stream.0.height"], "32");
    // 30 frames per second are stored as whole microseconds per frame: 1000000 / 30 is cut to
    // 33333, and the reader hands back that fraction instead of 30/1.
    EXPECT_EQ(s["streams.stream.0.r_frame_rate"], "1000000/33333");
    // nb_frames comes from the stream header, which counts the first RIFF only; callers pass that
    // number and not the total. A key missing from the map reads as an empty string and fails the
    // comparison.
    EXPECT_EQ(s["streams.stream.0.nb_frames"], std::to_string(headerFrames));
    EXPECT_EQ(s["streams.stream.1.codec_type"], "audio");
    EXPECT_EQ(s["streams.stream.1.codec_name"], "pcm_s16le");
    EXPECT_EQ(s["streams.stream.1.sample_rate"], "8080");
    EXPECT_EQ(s["streams.stream.1.channels"], "1");
}

TEST(AVIEncProbe, IndexedFileIsReadAsWritten)
{
    if (!HaveTools()) GTEST_SKIP() << "ffprobe/ffmpeg not installed";
    const std::string path = TempPath("indexed.avi");
    Written w = WriteFile(path, AVIEnc::kDefaultPartLimit, 3, false);
    ASSERT_EQ(w.parts, 0u);
    ExpectStreams(path, 90);

    std::vector<Packet> packets = Packets(path);
    Bytes file = ReadFile(path);
    std::vector<AviRiffWalk::Riff> riffs = AviRiffWalk::Walk(file);
    ASSERT_EQ(riffs.size(), 1u);
    std::vector<AviRiffWalk::Chunk> video;
    for (const AviRiffWalk::Chunk& c : riffs[0].chunks)
        if (c.id == "00db") video.push_back(c);
    uint64_t audioBytes = 0;
    size_t v = 0;
    for (const Packet& p : packets) {
        if (p.stream == 1) {
            // Sound is compared by its sum, so it doesn't matter how the reader cuts a chunk into
            // packets. Three chunks give 48480 bytes; user blocks leaking into the sound would
            // raise that.
            audioBytes += p.size;
            continue;
        }
        // Stops before an index past the end if ffprobe finds more frames than the walk did; the
        // count after the loop catches too few.
        ASSERT_LT(v, video.size());
        EXPECT_EQ(p.pos, video[v].data) << v;
        EXPECT_EQ(p.size, video[v].size) << v;
        ++v;
    }
    EXPECT_EQ(v, 90u);
    EXPECT_EQ(audioBytes, w.audioBytes);
    // The headers take 320 bytes, the movi list head 12 and the chunk head 8, so the first picture
    // starts at 340.
    EXPECT_EQ(video[0].data, 340u);

    // Decodes the whole file and throws the result away. Standard error is folded into the
    // captured text, so an empty string means that ffmpeg reported nothing.
    std::string errors = RunCommand("ffmpeg -nostdin -v error -i '" + path + "' -f null - 2>&1");
    EXPECT_EQ(errors, "");
}

TEST(AVIEncProbe, AvixPartsAreReadAcrossTheParts)
{
    if (!HaveTools()) GTEST_SKIP() << "ffprobe/ffmpeg not installed";
    const std::string path = TempPath("parts.avi");
    Written w = WriteFile(path, 30000, 4, true);
    // Four seconds carry 64640 bytes of sound alone, more than twice the limit of 30000, which
    // forces at least two parts after the first RIFF.
    ASSERT_GE(w.parts, 2u);
    ASSERT_EQ(w.videoChunks, 121u);
    ExpectStreams(path, w.firstRiffFrames);

    std::vector<Packet> packets = Packets(path);
    uint32_t videoPackets = 0;
    uint64_t audioBytes = 0;
    for (const Packet& p : packets) {
        if (p.stream == 0) videoPackets++;
        if (p.stream == 1) audioBytes += p.size;
    }
    EXPECT_EQ(videoPackets, w.videoChunks);
    EXPECT_EQ(audioBytes, w.audioBytes);

    // Here ffprobe counts by reading the packets, unlike nb_frames above, so the total must
    // include the chunks in the parts: 4 x 30 frames and the dummy make 121.
    auto counted = Flat(RunCommand("ffprobe -v error -count_packets -select_streams v:0 -show_entries "
                                   "stream=nb_read_packets -of flat '" +
                                   path + "' 2>/dev/null"));
    EXPECT_EQ(counted["streams.stream.0.nb_read_packets"], std::to_string(w.videoChunks));

    std::string errors = RunCommand("ffmpeg -nostdin -v error -i '" + path + "' -f null - 2>&1");
    EXPECT_EQ(errors, "");
}

}  // namespace
