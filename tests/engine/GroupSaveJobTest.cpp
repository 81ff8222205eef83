// The save job on generated cards: the files it writes are judged by ffprobe
// and ffmpeg and by a plain walk of their chunks (not the player's reader),
// against the recordings as they were built.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>
#include <openssl/evp.h>

#include "common/LittleEndian.h"
#include "engine/EngineMessages.h"
#include "engine/GroupSaveJob.h"
#include "engine/MediaPlayCtrl.h"
#include "fixtures/AviRiffWalk.h"
#include "fixtures/CardJobRig.h"
#include "fixtures/ExternalChecker.h"
#include "app/samplecard/ImaAdpcmTestEncoder.h"
#include "app/samplecard/MjpegTestFrames.h"
#include "media/ZTAVICodecInstance.h"
#include "platform/Trace.h"

namespace fs = std::filesystem;

namespace {

// The ids are the four characters read as a little-endian number, so the first character is the
// lowest byte. Recorded video chunks are "00dc", whereas the saved files are searched for "00db".
constexpr uint32_t kVideo = 0x63643030;  // "00dc"
constexpr uint32_t kAudio = 0x62773130;  // "01wb"

// Fixes the time zone for the whole test program, so conversions between calendar time and time_t
// don't depend on the machine. tzset is needed for the C library to take up the changed variable.
class UtcClock : public ::testing::Environment {
public:
    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        tzset();
    }
};
// Registration happens during static initialization, before the tests run. GoogleTest takes
// ownership of the environment and deletes it, so it must not be deleted here.
const auto* const g_utc = ::testing::AddGlobalTestEnvironment(new UtcClock);

// SHA-256 of the saved files as this writer makes them, by scratch folder
// and file name: changes to how the writer issues its writes must leave
// every output byte as it is.
const std::map<std::string, std::string> kSavedDigests = {
    {"save-copy720/grp-0.avi", "584232c15dc7d06d1812c13cc1e1cf3675a75f60a325eb95586f066bf98b2dba"},
    {"save-copy720/grp-1.avi", "fb02114b000f3fd41b72facef86d86d237683853e53910c557daeec77962d13e"},
    {"save-fields240/grp-0.avi", "9ef4defb5fbd0f7e3fd8fb81ffec7b2a28ec0ddabe74aa567cd692837ac31e0e"},
    {"save-fields240/grp-1.avi", "913a3082a00e41b02531bfdb9cf16332ee96b4edf1cb564d75ac6195d661c676"},
    {"save-fields288/grp-0.avi", "fccfc0209806e482168e29fb610592c725592f4a7baeac2a856fa8dead1f10e1"},
    {"save-channel1/grp-0.avi", "b64a06e19b92a1f863ade6cd46d6963f3874a74a699af7050c47400c640332bb"},
    {"save-channel2/grp-0.avi", "7c0d897a31aff11ab845b396af0cc6b3aab7c118d1c8a9fdbe23e1d57bdf175f"},
    {"save-whole480/grp-0.avi", "1b6540b67c5413fe6fc734b55c681148e4d6876e3c5429c1d5186623172d49a2"},
    {"save-stamp/f-0.avi", "ce410e8d9f5b504892c0dfe6c27498c8bfba352c76062f0271a63644e6b7cd3e"},
    {"save-thirty/all-0.avi", "9ab003696eacfb5e3b31770268bcf114f1b34b22ce25dfc5000e76aa2b825024"},
    {"save-thirty/all-1.avi", "77a3e0e8432fb54681ee200dc50831ac84e68aa99053a937e0fc6869cf519ca4"},
    {"save-thirty/all-2.avi", "9e3f84f0eb25ce490a5037f61adedadd119382b86b55d6a7eb6b78342cc01dbb"},
    {"save-thirty/all-0_2.avi", "f02cc56982eed5687c120e52f7f757d85e93b8aea79f5795e35ed67bd646c713"},
    {"save-sound/snd-0.avi", "6284aac23e0b141336e4d092d7d96cde037753f731ee305bbe828b7b0717a71e"},
    {"save-side/ab-0.avi", "f1cea953499d6dea03866af9e29244d533b721115a0f8f11c3e25ece59dcb7ce"},
    {"save-side/c-0.avi", "526e4c7b9a3378c17cbade42d3b2680f19c786831887ac26e5b981b8d98b5857"},
    {"save-msg/ok-0.avi", "50b107e189316d112d65201689a1aff96bc59c105ad4f61772c1c6cb3139c947"},
    {"save-zero/z-0.avi", "4d35f973dbaddaf85561ec5f70248c0195061977a1bd0f5d21f0fbd720db1201"},
    {"save-reopen/hd-0.avi", "3ef7b9c4083ce176e5830ed9dc94519cfa6a93649db8c4cdcc6d9898147a172b"},
    {"save-reopen/fields-0.avi", "8974f6dd78b02982f99c975fceecbfa60561737926047f3554bf3b6aa12ad814"},
    {"save-reopen/two-0.avi", "e1c718956fde8599535af9d2f59083a6997b892c315e3b2f9544b789c59f04be"},
    {"save-damage/index size beyond the file: d-0.avi",
     "ac381110bdb53c27223ce7cbc4b520078925dec67fb30d51d88ca07af900a71e"},
    {"save-damage/chunk size beyond the read: d-0.avi",
     "036804afbfea107e405b43b94000b2f2aa12ae8f93d79b322aaa90fb5cd68607"},
    {"save-damage/unknown chunk id: d-0.avi", "62f66c1231745acc7cb12c83a34d4748edc5fbd76e36358b845c87b5e28ee744"},
    {"save-damage/six misaligned entries skipped: d-0.avi",
     "c3a76d45b2479b34fe9d9d22200778f7f5b0a58398c201cab3f5d807d67b39d2"},
    {"save-damage/the seventh ends the file: d-0.avi",
     "13f187ffdbbbcfec40b1407ae98260b9cca0153bee13a6336a9eeddf9c2f461d"},
    {"save-damage/GPS size beyond its area: d-0.avi",
     "890860e52914813aa9775f2c48edc90daa0e2c2fcde5b0212c84a03760d5f6d2"},
    {"save-damage/user block longer than allowed: d-0.avi",
     "ac381110bdb53c27223ce7cbc4b520078925dec67fb30d51d88ca07af900a71e"},
};

// Returns the digest as lower-case hex, two characters a byte with the high half first, which is
// the form used in kSavedDigests. A byte 0x5C gives hex[5] and hex[12], so "5c".
std::string Sha256(const std::vector<uint8_t>& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}

// The key leaves out the process id that ends the scratch folder's name;
// label tells apart the cases of a table that share one folder.
void ExpectDigest(const std::string& dir, const std::string& name, const std::string& label = "")
{
    std::string folder = fs::path(dir).filename().string();
    // Cuts at the last dash only, since the folder names contain dashes themselves:
    // "save-copy720-4711" becomes "save-copy720".
    folder = folder.substr(0, folder.rfind('-'));
    const std::string key = folder + "/" + label + name;
    const std::string got = Sha256(ExternalChecker::ReadFile(dir + "/" + name));
    auto it = kSavedDigests.find(key);
    if (it == kSavedDigests.end()) {
        // An output without a table entry is a failure, not a skip. The message prints key and
        // digest in the form of a table line, so an intended new output can be added from it.
        ADD_FAILURE() << "no digest for {\"" << key << "\", \"" << got << "\"}";
        return;
    }
    EXPECT_EQ(got, it->second) << key;
}

// Both tools are needed: ffprobe reads the stream facts and ffmpeg does the decoding. A test
// either skips as a whole without them or leaves out just its probing part.
bool HaveProbe() { return ExternalChecker::Have("ffprobe") && ExternalChecker::Have("ffmpeg"); }

// A recording of `seconds` seconds, its start `index` minutes after 14:00.
RecordingSpec Spec(uint32_t w, uint32_t h, uint32_t fps, uint32_t seconds, int index)
{
    RecordingSpec s;
    s.width = w;
    s.height = h;
    s.fps = fps;
    s.seconds = seconds;
    // Minutes past 59 carry into the hour: index 75 gives 14 + 1 = 15 and minute 15, so 15:15. The
    // index has to stay below 600, or the hour would pass 23.
    s.startTime[3] = uint8_t(14 + index / 60);
    s.startTime[4] = uint8_t(index % 60);
    s.startTime[5] = 0;
    return s;
}

// n recordings of one group at directory entries 0 .. n-1.
void PlaceGroup(JobCardBuilder& card, int n, const RecordingSpec& base)
{
    // Only hour and minute are replaced, by the same rule as in Spec. Everything else, the group
    // included, comes from base, so the recordings stay together and their start times rise with
    // the directory entry.
    for (int i = 0; i < n; ++i) {
        RecordingSpec s = base;
        s.startTime[3] = uint8_t(14 + i / 60);
        s.startTime[4] = uint8_t(i % 60);
        card.Place(i, s);
    }
}

std::vector<uint8_t> ChunkData(const RecordingFile& f, const RecordingFile::Chunk& c)
{
    // A chunk starts with a four-byte id and a four-byte size, so its data begins 8 bytes after
    // the header. The size comes from the builder's plan, not from the bytes on the card, which a
    // patch may have changed.
    return f.bytes.Read(c.header + 8, c.size);
}

using Picture = MjpegTestFrames::Luma;

// Gives brightness only, which is enough here: the test pictures are told apart by the luma of
// their left and right parts.
Picture DecodeJpeg(const uint8_t* data, size_t size) { return MjpegTestFrames::DecodeLuma(data, size); }

// The movie chunks of a saved file's first RIFF, and its trailer.
struct Saved {
    // The whole file is held in memory, and the chunk lists refer to it by offset. The constructor
    // must therefore read bytes before it walks them, and the member order ensures that bytes is
    // initialized first.
    std::vector<uint8_t> bytes;
    std::vector<AviRiffWalk::Riff> riffs;
    std::vector<AviRiffWalk::Chunk> trailer;
    explicit Saved(const std::string& path) : bytes(ExternalChecker::ReadFile(path))
    {
        riffs = AviRiffWalk::Walk(bytes);
        trailer = AviRiffWalk::Trailer(bytes);
    }
    // Keeps the order of the file, so a comparison with a list checks the sequence of the trailer
    // chunks as well as their presence.
    std::vector<std::string> TrailerIds() const
    {
        std::vector<std::string> ids;
        for (const auto& c : trailer) ids.push_back(c.id);
        return ids;
    }
    // Returns a copy of the first trailer chunk with this id, or an empty vector if there is none.
    // Callers that index into the result should assert its size first.
    std::vector<uint8_t> Trailer(const std::string& id) const
    {
        for (const auto& c : trailer)
            if (c.id == id) return {bytes.begin() + ptrdiff_t(c.data), bytes.begin() + ptrdiff_t(c.data + c.size)};
        return {};
    }
    // Collects the chunks of one id over all RIFFs in file order, so position n in the result is
    // the n-th stored chunk. A repeated frame that exists only as an index entry doesn't show up
    // here.
    std::vector<AviRiffWalk::Chunk> Movie(const std::string& id) const
    {
        std::vector<AviRiffWalk::Chunk> v;
        for (const auto& r : riffs)
            for (const auto& c : r.chunks)
                if (c.id == id) v.push_back(c);
        return v;
    }
    // Copies the chunk's data without its header. The chunk must come from the same Saved object,
    // as its offsets mean nothing in another file's bytes.
    std::vector<uint8_t> Data(const AviRiffWalk::Chunk& c) const
    {
        return {bytes.begin() + ptrdiff_t(c.data), bytes.begin() + ptrdiff_t(c.data + c.size)};
    }
};

// A field that the probe didn't report gives -1, which no expected size, count or duration equals,
// so a missing field fails the comparison. Text that isn't a number gives 0 through atof.
double Num(const std::map<std::string, std::string>& m, const std::string& key)
{
    auto it = m.find(key);
    return it == m.end() ? -1 : std::atof(it->second.c_str());
}

// Checks a saved file with ffprobe and ffmpeg: MJPEG of w x h with the
// frame count, PCM mono 8080 Hz whose duration equals the video's.
void ExpectProbed(const std::string& path, int w, int h, uint32_t frames, uint32_t fps, uint32_t seconds)
{
    SCOPED_TRACE(path);
    const auto v = ExternalChecker::ProbeStream(path, "v:0");
    const auto a = ExternalChecker::ProbeStream(path, "a:0");
    // The asserts must precede the calls of at(), which throws when the key is missing. They leave
    // only this helper, so the calling test goes on with its own checks.
    ASSERT_FALSE(v.empty());
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(v.at("codec_name"), "mjpeg");
    EXPECT_EQ(Num(v, "width"), w);
    EXPECT_EQ(Num(v, "height"), h);
    EXPECT_EQ(Num(v, "nb_read_packets"), frames);
    EXPECT_EQ(a.at("codec_name"), "pcm_s16le");
    EXPECT_EQ(Num(a, "sample_rate"), 8080);
    EXPECT_EQ(Num(a, "channels"), 1);
    // The sound's length: its samples declared, and its packets' bytes.
    EXPECT_EQ(Num(a, "nb_frames"), 8080.0 * seconds);
    // 8080 samples of two bytes make 16160 bytes a second. An output of 14 one-second recordings
    // must therefore hold 226240 bytes of sound.
    EXPECT_EQ(ExternalChecker::PacketBytes(path, "a:0"), 16160ll * seconds);
    // The length follows from the frame count: 70 frames at 5 a second are 14 seconds, the same as
    // the sound's.
    EXPECT_NEAR(Num(v, "duration"), double(frames) / fps, 0.001);
    std::string messages;
    EXPECT_TRUE(ExternalChecker::DecodesCleanly(path, &messages)) << messages;
}

// An owner that stops the job once it has seen `stopAfter` progress steps.
class StoppingOwner : public TestJobOwner {
public:
    // Records the message first, so the stopping step is in the list too. The counter moves only
    // for progress messages, and as it equals stopAfter just once, the stop and the look at the
    // files happen a single time. They happen inside the notification, while the output is still
    // being written.
    void PostNotify(uint32_t message, intptr_t lParam) override
    {
        TestJobOwner::PostNotify(message, lParam);
        if (message != WM_JOB_PROGRESS || ++progress != stopAfter || !session) return;
        session->running.store(false);
        if (!watched.empty()) {
            writingFinal = fs::exists(watched);
            writingTemp = fs::exists(watched + ".part");
        }
    }
    // Not owned, and to be set before the job runs. While it is null the steps are counted but
    // nothing is stopped.
    CardJobSession* session = nullptr;
    // The output whose names are looked at when the stop comes.
    std::string watched;
    // Both flags are filled at the moment of the stop and stay false if the stop never comes or
    // watched is empty. A true writingTemp therefore also proves that the look took place.
    bool writingFinal = false;
    bool writingTemp = false;
    int stopAfter = 1;
    int progress = 0;
};

}  // namespace

// Sizes, copies and re-encodes by the kind of recording and the option.
TEST(GroupSaveJobTest, SavedFilesHaveTheSizesAndContentOfTheirKind)
{
    // The sizes, the frame counts and the sound format are judged by the outside tools in each
    // case, so the whole test is skipped without them.
    if (!HaveProbe()) GTEST_SKIP() << "ffprobe/ffmpeg not installed";
    struct Case {
        const char* name;
        uint32_t w, h;
        int option;
        int files;
        int outW, outH;
        bool copied;      // frames byte for byte
        int leftLuma;     // expected mean luma of the picture's left part (-1: not checked)
        uint8_t resCode;  // zth1 byte 15
    };
    // Option 3 keeps the whole picture, option 1 the left half of a 1280 x 480 recording and
    // option 2 the right half. Field recordings come out at twice their height, 240 to 480 and 288
    // to 576. Sixteen files are two more than one output takes, so those cases also cover the
    // change to a second output.
    const Case cases[] = {
        {"copy720", 1280, 720, 3, 16, 1280, 720, true, -1, 1},
        {"fields240", 1440, 240, 3, 16, 1440, 480, false, -1, 0},
        {"fields288", 1440, 288, 3, 1, 1440, 576, false, -1, 0},
        {"channel1", 1280, 480, 1, 1, 640, 480, false, MjpegTestFrames::kLeftLuma, 5},
        {"channel2", 1280, 480, 2, 1, 640, 480, false, MjpegTestFrames::kRightLuma, 5},
        {"whole480", 1280, 480, 3, 1, 1280, 480, true, -1, 5},
    };
    const uint32_t fps = 5, seconds = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobCardBuilder card;
        PlaceGroup(card, c.files, Spec(c.w, c.h, fps, seconds, 0));
        CardJobRig rig(card);
        rig.owner.option = c.option;
        const std::string dir = ExternalChecker::ScratchDir(std::string("save-") + c.name);
        auto s = rig.Session({MakeJob(0, 0, c.files, dir + "/grp")});
        // The indexing of playList below relies on every placed recording being listed.
        ASSERT_EQ(s->playList.size(), size_t(c.files));
        ASSERT_TRUE(GroupSaveJob::Run(*s, c.option));

        // Division rounded up, as an output takes at most 14 recordings: 16 files give 29 / 14 = 2
        // outputs, one file gives 14 / 14 = 1.
        const int outputs = (c.files + 13) / 14;
        for (int n = 0; n < outputs; ++n) {
            const std::string path = dir + "/grp-" + std::to_string(n) + ".avi";
            ASSERT_TRUE(fs::exists(path));
            // The last output holds the rest. With 16 files output 0 has 14 recordings and 70
            // frames, output 1 has min(14, 16 - 14) = 2 recordings and 10 frames.
            const int inOutput = std::min(14, c.files - 14 * n);
            const uint32_t frames = uint32_t(inOutput) * fps * seconds;
            ExpectProbed(path, c.outW, c.outH, frames, fps, uint32_t(inOutput) * seconds);
            ExpectDigest(dir, "grp-" + std::to_string(n) + ".avi");

            Saved out(path);
            const auto video = out.Movie("00db");
            ASSERT_EQ(video.size(), frames);
            // The header record: the first file's entry, index byte 0, j.
            const auto zth1 = out.Trailer("zth1");
            ASSERT_EQ(zth1.size(), 36u);
            const FileEntry& first = s->playList[size_t(14 * n)];
            EXPECT_EQ(std::string(zth1.begin(), zth1.begin() + 4), "0400");
            // The record is laid out as four characters, 28 bytes of the play list entry and a
            // 32-bit frame count, together 36 bytes. Entry byte n is thus at n + 4, and the entry
            // byte 12 cleared here is byte 16 of the record.
            std::vector<uint8_t> expect(first.bytes, first.bytes + 28);
            expect[12] = 0;
            EXPECT_EQ(std::vector<uint8_t>(zth1.begin() + 4, zth1.begin() + 32), expect);
            EXPECT_EQ(zth1[15], c.resCode);
            EXPECT_EQ(zth1[17], fps);
            EXPECT_EQ(LittleEndian::U32(zth1.data() + 32), frames);

            for (uint32_t f = 0; f < frames; ++f) {
                const auto data = out.Data(video[f]);
                if (c.copied) {
                    // Finds the source of an output frame. For output 1, frame 7 at 5 frames a
                    // file, the file is 14 + 7 / 5 = 15 and the frame within it 7 % 5 = 2.
                    const int dirIndex = 14 * n + int(f / (fps * seconds));
                    const RecordingFile& rec = card.File(dirIndex);
                    std::vector<const RecordingFile::Chunk*> vc;
                    // A recording mixes sound and video chunks, so the video chunks are picked out
                    // before a frame number can serve as an index.
                    for (const auto& ch : rec.chunks)
                        if (ch.id == kVideo) vc.push_back(&ch);
                    // As recorded, padded with zeros to a multiple of 4.
                    const auto want = ChunkData(rec, *vc[f % (fps * seconds)]);
                    // Rounds up to the next multiple of 4: 1001 bytes become 1004, while 1000 stay
                    // 1000. The size is asserted first because the comparisons after it rely on
                    // data being at least as long as want.
                    ASSERT_EQ(data.size(), (want.size() + 3) & ~size_t(3)) << "frame " << f;
                    ASSERT_TRUE(std::equal(want.begin(), want.end(), data.begin())) << "frame " << f;
                    ASSERT_TRUE(std::all_of(data.begin() + ptrdiff_t(want.size()), data.end(),
                                            [](uint8_t b) { return b == 0; }));
                    continue;
                }
                // Decodes the first two frames and the last one, for 70 frames 0, 1 and 69. The
                // last one shows that re-encoding still works after the changes from file to file.
                if (f > 1 && f + 1 < frames) continue;  // decode a few
                const Picture p = DecodeJpeg(data.data(), data.size());
                ASSERT_EQ(p.width, c.outW);
                ASSERT_EQ(p.height, c.outH);
                // The mean over the left half tells which channel was kept. For option 2 the
                // output consists of the recording's right half only, so even its left part must
                // show the right luma. The margin of 12 allows for the loss of encoding again.
                if (c.leftLuma >= 0) {
                    double sum = 0;
                    for (int y = 0; y < p.height; ++y)
                        for (int x = 0; x < p.width / 2; ++x) sum += p.At(x, y);
                    EXPECT_NEAR(sum / (p.height * (p.width / 2)), c.leftLuma, 12);
                }
            }
            if (c.option == 1 || c.option == 2) {
                // The first re-encoded half starts with SOI and the fixed JFIF APP0.
                const uint8_t head[20] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46,
                                          0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00};
                const auto d0 = out.Data(video[0]);
                ASSERT_GE(d0.size(), 20u);
                EXPECT_EQ(std::memcmp(d0.data(), head, 20), 0);
            }
        }
        // The number after the last expected output must not exist, so neither an empty nor a
        // surplus output goes unnoticed.
        EXPECT_FALSE(fs::exists(dir + "/grp-" + std::to_string(outputs) + ".avi"));
    }
}

// Field frames carry the date twice near their bottom, at x = 420 and 1140,
// from the first file's start plus j / fps seconds.
TEST(GroupSaveJobTest, FieldFramesAreStampedTwiceNearTheBottom)
{
    JobCardBuilder card;
    // 5 frames a second for 2 seconds give 10 frames, enough to see the stamp change between
    // frames 4 and 5.
    RecordingSpec spec = Spec(1440, 240, 5, 2, 0);
    card.Place(0, spec);
    CardJobRig rig(card);
    const std::string dir = ExternalChecker::ScratchDir("save-stamp");
    auto s = rig.Session({MakeJob(0, 0, 1, dir + "/f")});
    ASSERT_TRUE(GroupSaveJob::Run(*s, 3));
    ExpectDigest(dir, "f-0.avi");
    Saved out(dir + "/f-0.avi");
    const auto video = out.Movie("00db");
    ASSERT_EQ(video.size(), 10u);
    // Frames 0 and 4 show the same picture in the same second; frame 5 is
    // one second on, so its stamp differs (the test square stays at the top).
    auto bottom = [&](uint32_t f) {
        // Returns all pixels from the first stamp row down. That row is 2 x (240 - 17) = 446, so
        // the copy starts at pixel 446 x 1440 = 642240 and runs to the end of the picture.
        const auto d = out.Data(video[f]);
        const Picture q = DecodeJpeg(d.data(), d.size());
        return std::vector<uint8_t>(q.luma.begin() + ptrdiff_t(size_t(2 * (240 - 17)) * 1440), q.luma.end());
    };
    // With j / fps in whole seconds, 0 / 5 and 4 / 5 are both 0 while 5 / 5 is 1. The equality
    // also shows that nothing else in these rows changes from frame to frame.
    EXPECT_EQ(bottom(0), bottom(4));
    EXPECT_NE(bottom(4), bottom(5));
    const auto data = out.Data(video[0]);
    const Picture p = DecodeJpeg(data.data(), data.size());
    ASSERT_EQ(p.width, 1440);
    ASSERT_EQ(p.height, 480);
    // The test picture is flat grey (64 left, 192 right) there; the stamp's
    // white text with its black outline gives very dark and very bright
    // pixels. Rows of the stamp: 2 x (240 - 17) on, scaled.
    auto marks = [&](int x0, int x1) {
        // Counts pixels below 30 and above 230 between two columns. The flat greys 64 and 192 stay
        // clear of both limits, so only drawn text can be counted.
        int dark = 0, bright = 0;
        for (int y = 2 * (240 - 17); y < 480; ++y)
            for (int x = x0; x < x1; ++x) {
                if (p.At(x, y) < 30) ++dark;
                if (p.At(x, y) > 230) ++bright;
            }
        return std::pair<int, int>(dark, bright);
    };
    // The third range ends left of the first stamp at x = 420. It serves as the control: with no
    // mark there, the counts in the other two ranges can't come from the picture itself.
    const auto left = marks(420, 700), right = marks(1140, 1420), none = marks(20, 400);
    EXPECT_GT(left.first, 50);
    EXPECT_GT(left.second, 50);
    EXPECT_GT(right.first, 50);
    EXPECT_EQ(none.first, 0);
    EXPECT_EQ(none.second, 0);
    // Above the stamp the picture is as decoded.
    EXPECT_NEAR(p.At(1200, 200), MjpegTestFrames::kRightLuma, 12);
}

// Thirty files give outputs of 14, 14 and 2 recordings; two entries with
// one prefix do not overwrite each other.
TEST(GroupSaveJobTest, OutputsOfFourteenRecordingsAndUniqueNames)
{
    JobCardBuilder card;
    PlaceGroup(card, 30, Spec(640, 480, 2, 1, 0));
    CardJobRig rig(card);
    const std::string dir = ExternalChecker::ScratchDir("save-thirty");
    // Both entries start with the same recordings and share one prefix, so both ask for the name
    // all-0.avi. The second one has to move on to all-0_2.avi.
    auto s = rig.Session({MakeJob(0, 0, 30, dir + "/all"), MakeJob(0, 0, 2, dir + "/all")});
    ASSERT_TRUE(GroupSaveJob::Run(*s, 3));
    // Each recording has 2 frames, so 14 of them give 28 and the last 2 give 4. The second entry
    // takes 2 recordings and also gives 4.
    const std::pair<const char*, uint32_t> expect[] = {
        {"all-0.avi", 28}, {"all-1.avi", 28}, {"all-2.avi", 4}, {"all-0_2.avi", 4}};
    for (const auto& [name, frames] : expect) {
        SCOPED_TRACE(name);
        ExpectDigest(dir, name);
        Saved out(dir + "/" + name);
        const auto zth1 = out.Trailer("zth1");
        ASSERT_EQ(zth1.size(), 36u);
        EXPECT_EQ(LittleEndian::U32(zth1.data() + 32), frames);
        EXPECT_EQ(out.Movie("00db").size(), frames);
        // There is one sound chunk for each second and 2 frames a second, so half as many sound
        // chunks as frames.
        EXPECT_EQ(out.Movie("01wb").size(), frames / 2);
    }
    // Output 1 starts with the 15th recording of the group.
    Saved second(dir + "/all-1.avi");
    const auto zth1 = second.Trailer("zth1");
    // Bytes 14 to 19 of the list entry are at 18 in the record, behind its four leading
    // characters. Index 14 is the 15th recording, as output 0 used up 0 to 13.
    EXPECT_EQ(std::memcmp(zth1.data() + 18, s->playList[14].bytes + 14, 6), 0);
    EXPECT_FALSE(fs::exists(dir + "/all-3.avi"));
    EXPECT_FALSE(fs::exists(dir + "/all-1_2.avi"));
    if (HaveProbe()) {
        ExpectProbed(dir + "/all-2.avi", 640, 480, 4, 2, 2);
    }
}

// Sound: every second decoded to 16160 bytes; a chunk of another size
// becomes a second of silence; the user block goes along; a repeated video
// address becomes a repeated frame that j counts.
TEST(GroupSaveJobTest, SoundSecondsDummyFramesAndUserBlocks)
{
    RecordingSpec spec = Spec(640, 480, 5, 3, 0);
    // Has to be set before the plan is built, so that the chunk positions taken from the plan
    // already allow for the block.
    spec.userBlocks[0] = std::vector<uint8_t>(10, 0xAB);
    // Built once without damage, only to learn where the chunks and index entries are. The patches
    // made from it are written over bytes in place, so they don't move anything and the positions
    // stay valid for the card's copy.
    const RecordingFile plan = JobCardBuilder::Build(spec);
    std::vector<const RecordingFile::Chunk*> audio, video;
    for (const auto& c : plan.chunks) (c.id == kAudio ? audio : video).push_back(&c);
    ASSERT_EQ(audio.size(), 3u);
    ASSERT_EQ(video.size(), 15u);
    // The second sound chunk claims 2048 bytes: it decodes to half a second.
    std::vector<uint8_t> half(4);
    // The size field is the second half of the chunk header, at header + 4. Only the claim
    // changes, the bytes of the chunk stay where they are.
    LittleEndian::PutU32(half.data(), 2048);
    spec.patches.push_back({audio[1]->header + 4, half});
    // Index entry of video frame 3 points at frame 2's chunk.
    const uint64_t I = plan.moviSize + 500;
    // The index lists sound and video together, so the entry number is the position among all
    // chunks, not the video frame's number 3.
    size_t entry3 = 0;
    for (size_t e = 0; e < plan.chunks.size(); ++e)
        if (&plan.chunks[e] == video[3]) entry3 = e;
    std::vector<uint8_t> off(4);
    // Index offsets are counted from file position 508, hence the subtraction. Entry 3 now names
    // the same place as entry 2, which is what makes the job repeat the frame.
    LittleEndian::PutU32(off.data(), uint32_t(video[2]->header - 508));
    spec.patches.push_back({I + 16 + 16 * entry3 + 8, off});

    JobCardBuilder card;
    card.Place(0, spec);
    CardJobRig rig(card);
    const std::string dir = ExternalChecker::ScratchDir("save-sound");
    auto s = rig.Session({MakeJob(0, 0, 1, dir + "/snd")});
    velkor::TraceCapture trace;
    ASSERT_TRUE(GroupSaveJob::Run(*s, 3));
    // The numbers in the log lines count the frames so far: the repeat of frame 3 is the fourth
    // frame, and the second sound chunk comes after two seconds of 5 frames, so at 10.
    EXPECT_TRUE(trace.Contains("FATSaveByGroup - WriteDummyVideo at frame index 4\n"));
    EXPECT_TRUE(trace.Contains("FATSaveByGroup -audio size != 16160 at frame index 10 \n"));

    ExpectDigest(dir, "snd-0.avi");
    Saved out(dir + "/snd-0.avi");
    const auto sound = out.Movie("01wb");
    // The bad second still has its chunk. If it were left out, all later sound would be a second
    // early against the picture.
    ASSERT_EQ(sound.size(), 3u);
    const RecordingFile& rec = card.File(0);
    for (uint32_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // Holds for the replaced second too: silence is written at the full length, not at the
        // half second that was decoded.
        ASSERT_EQ(sound[k].size, GroupSaveJob::kSecondBytes);
        const auto pcm = out.Data(sound[k]);
        double err = 0, energy = 0;
        // The tone is computed again for second k and serves as the reference. ADPCM loses detail,
        // so the samples are compared by their error over the whole second and not one by one.
        const auto want = ImaAdpcmTestEncoder::SineSamples(spec.toneHz, spec.toneAmplitude, k);
        ASSERT_EQ(want.size(), 8080u);
        for (size_t i = 0; i < 8080; ++i) {
            const int16_t v = int16_t(LittleEndian::U16(pcm.data() + 2 * i));
            // The sum of squares is 0 only if all samples are 0, so the check for k = 1 proves
            // full silence without a loop of its own.
            energy += double(v) * v;
            err += (double(v) - want[i]) * (double(v) - want[i]);
        }
        if (k == 1) {
            EXPECT_EQ(energy, 0.0);  // silence
        } else {
            // The root of the mean squared error may reach 5 % of the tone's amplitude, which
            // leaves room for the coding loss but not for a shifted or wrong second.
            EXPECT_LT(std::sqrt(err / 8080), spec.toneAmplitude * 0.05);
        }
    }
    EXPECT_EQ(sound[0].userBlock, 16u);
    EXPECT_EQ(sound[1].userBlock, 0u);
    (void)rec;
    // 15 frames, frame 3 a repeat of frame 2 (the index points at its chunk).
    const auto zth1 = out.Trailer("zth1");
    ASSERT_EQ(zth1.size(), 36u);
    // The count includes the repeated frame, so it agrees with the index and not with the number
    // of stored chunks.
    EXPECT_EQ(LittleEndian::U32(zth1.data() + 32), 15u);
    ASSERT_EQ(out.riffs.size(), 1u);
    EXPECT_EQ(out.riffs[0].idx1Video, 15u);
    // The repeat costs no picture data: the index has 15 video entries but the movie only 14 video
    // chunks, as one chunk is listed twice.
    EXPECT_EQ(out.riffs[0].videoChunks, 14u);
    if (HaveProbe()) {
        const auto v = ExternalChecker::ProbeStream(dir + "/snd-0.avi", "v:0");
        EXPECT_EQ(Num(v, "nb_frames"), 15);
        EXPECT_TRUE(ExternalChecker::DecodesCleanly(dir + "/snd-0.avi"));
    }
}

// Side data: appended in the trailer's order, frame indexes moved on by the
// output's frames so far; no GPS area, no "gps1".
TEST(GroupSaveJobTest, SideDataIsRenumberedAndTrailerChunksComeInOrder)
{
    JobCardBuilder card;
    // The 10 frames of this recording are the amount by which the frame indexes of the next one
    // must move in the shared output.
    RecordingSpec a = Spec(1280, 480, 5, 2, 0);  // 10 frames
    a.gps = RecordingFileBuilder::Track(2, 5);
    a.gsensor = RecordingFileBuilder::Samples(3, 3);
    a.iq = {std::array<uint8_t, 24>{}, std::array<uint8_t, 24>{}};
    // The first byte of a 24-byte record is the low byte of its frame index. This file comes first
    // in the output, so 0 and 4 must come out unchanged.
    a.iq[0][0] = 0;
    a.iq[1][0] = 4;
    a.calibration[0] = 7;
    a.calibration[1] = 8;
    a.calibration[2] = 9;
    RecordingSpec b = Spec(1280, 480, 5, 1, 1);  // 5 frames
    b.gps = RecordingFileBuilder::Track(1, 5);
    b.gsensor = RecordingFileBuilder::Samples(2, 2);
    b.iq = std::vector<std::array<uint8_t, 24>>(4);
    // The first two are moved on by the 10 frames before them, 0 to 10 and 3 to 13. From the
    // second 0 on the records are kept as they are, so 0 and 2 stay.
    const uint8_t iqIdx[4] = {0, 3, 0, 2};  // shifting stops at the second 0
    for (int i = 0; i < 4; ++i) b.iq[size_t(i)][0] = iqIdx[i];
    // Differs from the first file's 7 so that the check of the header shows whose calibration was
    // kept.
    b.calibration[0] = 99;
    card.Place(0, a);
    card.Place(1, b);
    RecordingSpec c = Spec(1280, 480, 5, 1, 2);  // no side data at all
    card.Place(2, c);
    CardJobRig rig(card);
    const std::string dir = ExternalChecker::ScratchDir("save-side");
    // The first entry joins two recordings in one output. The second entry starts an output of its
    // own, so its frame count must begin at 0 again.
    auto s = rig.Session({MakeJob(0, 0, 2, dir + "/ab"), MakeJob(2, 2, 1, dir + "/c")});
    ASSERT_TRUE(GroupSaveJob::Run(*s, 3));

    ExpectDigest(dir, "ab-0.avi");
    ExpectDigest(dir, "c-0.avi");
    Saved ab(dir + "/ab-0.avi");
    // Compares the whole list, so a missing, additional or misplaced chunk fails here.
    EXPECT_EQ(ab.TrailerIds(), (std::vector<std::string>{"gps1", "gsrh", "gsr1", "iqdh", "iqd1", "zth1"}));
    const auto gps = ab.Trailer("gps1");
    // Two records from the first file and one from the second, 32 bytes each.
    ASSERT_EQ(gps.size(), 3u * 32);
    EXPECT_EQ(LittleEndian::U16(gps.data() + 0), card.File(0).gpsBytes[0] | card.File(0).gpsBytes[1] << 8);
    // Offset 64 is the third record, the first one of the second file. Its index grows by the 10
    // frames already in the output, and the next line checks that the other 30 bytes are
    // untouched.
    EXPECT_EQ(LittleEndian::U16(gps.data() + 64), 10 + LittleEndian::U16(card.File(1).gpsBytes.data()));
    EXPECT_EQ(std::memcmp(gps.data() + 66, card.File(1).gpsBytes.data() + 2, 30), 0);
    const auto gsr1 = ab.Trailer("gsr1");
    ASSERT_EQ(gsr1.size(), 5u * 8);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(LittleEndian::U16(gsr1.data() + 8 * i), LittleEndian::U16(card.File(0).gsensorBytes.data() + 8 * i));
    for (int i = 0; i < 2; ++i) {
        // The second file's samples start at 24, behind three samples of 8 bytes. Only the two
        // index bytes change, so the remaining 6 must match the source.
        EXPECT_EQ(LittleEndian::U16(gsr1.data() + 24 + 8 * i),
                  10 + LittleEndian::U16(card.File(1).gsensorBytes.data() + 8 * i));
        EXPECT_EQ(std::memcmp(gsr1.data() + 26 + 8 * i, card.File(1).gsensorBytes.data() + 2 + 8 * i, 6), 0);
    }
    const auto gsrh = ab.Trailer("gsrh");
    ASSERT_EQ(gsrh.size(), 7u);
    // The size covers the samples of both files, 5 x 8 = 40, while the three bytes after it are
    // the calibration of the first file alone.
    EXPECT_EQ(LittleEndian::U32(gsrh.data()), 40u);
    EXPECT_EQ(gsrh[4], 7);
    EXPECT_EQ(gsrh[5], 8);
    EXPECT_EQ(gsrh[6], 9);
    const auto iqdh = ab.Trailer("iqdh");
    ASSERT_EQ(iqdh.size(), 12u);
    // Only one header is written for the joined records, and it is the first file's.
    EXPECT_EQ(std::vector<uint8_t>(iqdh.begin(), iqdh.end()),
              std::vector<uint8_t>(card.File(0).iqHeader.begin(), card.File(0).iqHeader.end()));
    const auto iqd1 = ab.Trailer("iqd1");
    ASSERT_EQ(iqd1.size(), 6u * 24);
    // Two records of the first file followed by the four of the second, shifted up to the second 0
    // as set up above.
    const uint16_t wantIq[6] = {0, 4, 10, 13, 0, 2};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(LittleEndian::U16(iqd1.data() + 24 * i), wantIq[i]) << i;

    Saved cOut(dir + "/c-0.avi");
    // Chunks without data are left out altogether instead of being written empty. Only the record
    // with the frame count is always expected.
    EXPECT_EQ(cOut.TrailerIds(), (std::vector<std::string>{"zth1"}));
    EXPECT_EQ(LittleEndian::U32(cOut.Trailer("zth1").data() + 32), 5u);
}

// The messages of the job and its failure paths.
TEST(GroupSaveJobTest, MessagesOfTheJobAndItsFailures)
{
    JobCardBuilder card;
    // Three files of 2 seconds hold 6 sound chunks, which gives the 6 progress messages of an
    // undisturbed run.
    PlaceGroup(card, 3, Spec(640, 480, 2, 2, 0));
    const std::string dir = ExternalChecker::ScratchDir("save-msg");
    using Msgs = std::vector<std::pair<uint32_t, intptr_t>>;
    const auto progress = std::pair<uint32_t, intptr_t>(WM_JOB_PROGRESS, 0);
    const auto started = std::pair<uint32_t, intptr_t>(WM_SAVE_STARTED, 0);
    const auto finished = std::pair<uint32_t, intptr_t>(WM_JOB_FINISHED, 0);
    {
        SCOPED_TRACE("normal: started, one progress per sound chunk, finished");
        // Each scope makes its own rig on the same card, so messages and injected failures don't
        // carry over from one path to the next.
        CardJobRig rig(card);
        auto s = rig.Session({MakeJob(0, 0, 3, dir + "/ok")});
        EXPECT_TRUE(GroupSaveJob::Run(*s, 3));
        EXPECT_EQ(rig.owner.Messages(),
                  (Msgs{started, progress, progress, progress, progress, progress, progress, finished}));
        ExpectDigest(dir, "ok-0.avi");
        EXPECT_EQ(rig.unmounts, 0);  // the save only reads
    }
    {
        SCOPED_TRACE("device failure in the second file: started only, false");
        CardJobRig rig(card);
        // The fault lies 512 bytes into the second file, so the first is read in full and its two
        // seconds account for the two progress messages. No finished message may follow, as the
        // job reports this failure by returning false.
        rig.fake.FailReadAt(card.FileAddress(1) + 512);
        auto s = rig.Session({MakeJob(0, 0, 3, dir + "/dev")});
        EXPECT_FALSE(GroupSaveJob::Run(*s, 3));
        EXPECT_EQ(rig.owner.Messages(), (Msgs{started, progress, progress}));
    }
    {
        SCOPED_TRACE("no such volume: started only, false");
        CardJobRig rig(card);
        auto s = rig.Session({MakeJob(0, 0, 3, dir + "/vol")});
        // Changed only after the session was made, so the play list is complete and the failure
        // comes from the job's own opening of the volume.
        s->volumePath = "\\\\.\\Q:";
        EXPECT_FALSE(GroupSaveJob::Run(*s, 3));
        EXPECT_EQ(rig.owner.Messages(), (Msgs{started}));
    }
    {
        SCOPED_TRACE("output that cannot be opened: false");
        CardJobRig rig(card);
        // The folder for the output doesn't exist, so opening the file fails before the first
        // progress step.
        auto s = rig.Session({MakeJob(0, 0, 3, dir + "/no/such/folder/x")});
        EXPECT_FALSE(GroupSaveJob::Run(*s, 3));
        EXPECT_EQ(rig.owner.Messages(), (Msgs{started}));
    }
    {
        SCOPED_TRACE("a full disk: finished, then the notice 353; true");
        CardJobRig rig(card);
        auto s = rig.Session({MakeJob(0, 0, 3, dir + "/full"), MakeJob(0, 0, 1, dir + "/after")});
        velkor::TraceCapture trace;
        // Files of this process may not grow past 48 KiB while the job runs.
        struct rlimit old {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        struct rlimit small = old;
        // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft
        // one again afterwards without special rights.
        small.rlim_cur = 48 * 1024;
        // Must come before the limit takes effect: by default this signal ends the process, while
        // ignoring it turns the write beyond the limit into an ordinary error that the job can
        // handle.
        auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        // The result is kept and checked only after limit and signal are restored, since the limit
        // holds for any file the process writes, not just the job's output.
        const bool ok = GroupSaveJob::Run(*s, 3);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldSignal);
        EXPECT_TRUE(ok);
        const Msgs m = rig.owner.Messages();
        // The entries are read from the end below, so the list must be long enough first. The
        // number of progress steps is left open, as it depends on where the limit cuts in.
        ASSERT_GE(m.size(), 3u);
        EXPECT_EQ(m.front(), started);
        // The order matters: finished comes next to last and the notice last, so the reason for
        // the early end follows the end itself.
        EXPECT_EQ(m[m.size() - 2], finished);
        EXPECT_EQ(m.back(), (std::pair<uint32_t, intptr_t>(WM_JOB_NOTICE, JOB_NOTICE_DISK_FULL)));
        EXPECT_TRUE(trace.Contains("FATSaveByGroup - AVI Write file Fail, Please check your disk !! \n"));
        EXPECT_FALSE(fs::exists(dir + "/after-0.avi"));  // the job ended
        // The output cut short by the full disk is no file of the save.
        EXPECT_FALSE(fs::exists(dir + "/full-0.avi"));
        EXPECT_FALSE(fs::exists(dir + "/full-0.avi.part"));
    }
    {
        SCOPED_TRACE("a stop: the output is closed properly, later entries skipped, finished");
        CardJobRig rig(card);
        StoppingOwner owner;
        // Each file has two sound chunks, so the third progress step belongs to the first second
        // of the second file.
        owner.stopAfter = 3;  // in the second file
        owner.watched = dir + "/stop-0.avi";
        auto s = rig.Session({MakeJob(0, 0, 3, dir + "/stop"), MakeJob(0, 0, 1, dir + "/skipped")});
        owner.session = s.get();
        // Replaces the rig's own owner, so the messages are read from this one. Its session
        // pointer is set before, because the stop works only through it.
        s->SetOwner(&owner);
        EXPECT_TRUE(GroupSaveJob::Run(*s, 3));
        // While it was written the output had a name of its own; once
        // closed it has the finished name only.
        EXPECT_FALSE(owner.writingFinal);
        EXPECT_TRUE(owner.writingTemp);
        EXPECT_FALSE(fs::exists(dir + "/stop-0.avi.part"));
        // A stop isn't a failure: Run returns true and finished is still posted, but no progress
        // step follows the one that stopped the job.
        EXPECT_EQ(owner.Messages(), (Msgs{started, progress, progress, progress, finished}));
        EXPECT_FALSE(fs::exists(dir + "/skipped-0.avi"));
        Saved out(dir + "/stop-0.avi");
        ASSERT_EQ(out.Trailer("zth1").size(), 36u);
        // Three sound chunks mean three seconds of 2 frames, so at least 6 frames. The exact
        // number is left open, but the count in the record must agree with the chunks really
        // stored.
        const uint32_t j = LittleEndian::U32(out.Trailer("zth1").data() + 32);
        EXPECT_EQ(j, out.Movie("00db").size());
        EXPECT_GE(j, 6u);
        if (HaveProbe()) {
            EXPECT_TRUE(ExternalChecker::DecodesCleanly(dir + "/stop-0.avi"));
        }
    }
}

// A recording that claims 0 frames a second is left out with a log line.
TEST(GroupSaveJobTest, ZeroFrameRateRecordingIsSkipped)
{
    JobCardBuilder card;
    RecordingSpec zero = Spec(640, 480, 2, 1, 0);
    // Sets the single byte at 132 of the recording to 0. The check of FrameRate() further down
    // proves that the play list really shows this as a rate of 0.
    zero.patches.push_back({132, {0}});
    card.Place(0, zero);
    card.Place(1, Spec(640, 480, 2, 1, 1));
    CardJobRig rig(card);
    const std::string dir = ExternalChecker::ScratchDir("save-zero");
    auto s = rig.Session({MakeJob(0, 0, 2, dir + "/z")});
    ASSERT_EQ(s->playList.size(), 2u);
    ASSERT_EQ(s->playList[0].FrameRate(), 0);
    velkor::TraceCapture trace;
    ASSERT_TRUE(GroupSaveJob::Run(*s, 3));
    EXPECT_TRUE(trace.Contains("FATSaveByGroup - file 0 claims 0 frames per second, skipped\n"));
    ExpectDigest(dir, "z-0.avi");
    Saved out(dir + "/z-0.avi");
    const auto zth1 = out.Trailer("zth1");
    ASSERT_EQ(zth1.size(), 36u);
    // The record is taken from the second recording, the first one actually saved, so the rate is
    // 2 and not the 0 of the skipped file. The count of 2 likewise covers only its own frames.
    EXPECT_EQ(zth1[17], 2);
    EXPECT_EQ(LittleEndian::U32(zth1.data() + 32), 2u);
    // The index byte is cleared here too, although the entry used is the second in the list.
    EXPECT_EQ(zth1[16], 0);
}

// Saved 1280 x 720 and field recordings open again through the file player
// (a folder of saved files) with their GPS and G-sensor data; the
// two-channel save (resolution code 5) stays out of the list.
TEST(GroupSaveJobTest, SavedFilesOpenAgainThroughTheFilePlayer)
{
    JobCardBuilder card;
    const std::pair<uint32_t, uint32_t> sizes[] = {{1280, 720}, {1440, 240}, {1280, 480}};
    // Three groups of two recordings at directory entries 0 to 5. The index 2 * g + i also sets
    // the minute, so no two recordings start at the same time.
    for (int g = 0; g < 3; ++g) {
        for (int i = 0; i < 2; ++i) {
            RecordingSpec s = Spec(sizes[g].first, sizes[g].second, 5, 1, 2 * g + i);
            s.group = uint8_t(g + 1);
            s.gps = RecordingFileBuilder::Track(2, 2);
            s.gsensor = RecordingFileBuilder::Samples(3, 1);
            card.Place(2 * g + i, s);
        }
    }
    CardJobRig rig(card);
    const std::string dir = ExternalChecker::ScratchDir("save-reopen");
    auto s =
        rig.Session({MakeJob(0, 0, 2, dir + "/hd"), MakeJob(2, 2, 2, dir + "/fields"), MakeJob(4, 4, 2, dir + "/two")});
    ASSERT_EQ(s->playList.size(), 6u);
    ASSERT_TRUE(GroupSaveJob::Run(*s, 3));
    // Makes sure that the two-channel file is there, so its absence from the player's list below
    // is the player's choice and not a failed save.
    ASSERT_TRUE(fs::exists(dir + "/two-0.avi"));
    for (const char* name : {"hd-0.avi", "fields-0.avi", "two-0.avi"}) ExpectDigest(dir, name);

    MediaPlayCtrl player(nullptr);
    ASSERT_EQ(player.LoadFileList(dir.c_str()), 2);
    int index = 0;
    std::map<std::string, ZTFileInfo> found;
    // Collected by file name, so the checks don't depend on the order in which the player lists
    // the folder.
    for (const ZTFileInfo* f = player.GetFirstFileInfo(&index); f; f = player.GetNextFileInfo(f))
        found[fs::path(f->path).filename().string()] = *f;
    ASSERT_EQ(found.size(), 2u);
    ASSERT_TRUE(found.count("hd-0.avi"));
    ASSERT_TRUE(found.count("fields-0.avi"));
    EXPECT_EQ(found["hd-0.avi"].resolution, 1);
    // Two recordings of 5 frames joined in one output.
    EXPECT_EQ(found["hd-0.avi"].totalFrames, 10u);
    EXPECT_EQ(found["fields-0.avi"].resolution, 0);
    EXPECT_EQ(found["fields-0.avi"].totalFrames, 10u);

    const std::vector<std::string> list = player.GetFileList();
    ASSERT_EQ(list.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(list[size_t(i)]);
        const Saved saved(list[size_t(i)]);
        // The codec belongs to the player and goes back through CloseKmlCodec. Buffers it returns
        // go back through its FreeData, and that is done before the codec is closed.
        ZTAVICodecInstance* codec = player.OpenKmlCodec(i);
        ASSERT_NE(codec, nullptr);
        uint32_t size = 0;
        uint8_t* gps = codec->ReadGpsData(&size);
        ASSERT_NE(gps, nullptr);
        // Compares the player's reader with the separate chunk walk of the same file, so an error
        // in one of them shows up. The size is 2 records from each of 2 files, 32 bytes each.
        EXPECT_EQ(std::vector<uint8_t>(gps, gps + size), saved.Trailer("gps1"));
        EXPECT_EQ(size, 4u * 32);
        codec->FreeData(gps);
        GSensorHeader h;
        uint8_t* gs = codec->ReadGSensorData(&size, &h);
        ASSERT_NE(gs, nullptr);
        EXPECT_EQ(size, 6u * 8);
        EXPECT_EQ(h.size, size);
        EXPECT_EQ(h.x, 10);
        EXPECT_EQ(std::vector<uint8_t>(gs, gs + size), saved.Trailer("gsr1"));
        // The second file's samples follow the first file's 5 frames.
        EXPECT_EQ(LittleEndian::U16(gs + 24), 5 + LittleEndian::U16(gs));
        codec->FreeData(gs);
        player.CloseKmlCodec(codec);
    }
}

// Sizes and offsets read from the card are bounded: damaged recordings give
// files with the chunks that could be taken, and the job goes on.
TEST(GroupSaveJobTest, DamagedRecordingsAreBoundedAndSkipped)
{
    // 640 x 480, 5 fps, 2 s: entries v0..v4, a0, v5..v9, a1.
    RecordingSpec base = Spec(640, 480, 5, 2, 0);
    base.gps = RecordingFileBuilder::Track(2, 2);
    const RecordingFile plan = JobCardBuilder::Build(base);
    // 10 video and 2 sound chunks. The patch positions and the expected counts below rely on this
    // layout.
    ASSERT_EQ(plan.chunks.size(), 12u);
    const uint64_t I = plan.moviSize + 500;
    auto le32 = [](uint32_t v) {
        std::vector<uint8_t> b(4);
        LittleEndian::PutU32(b.data(), v);
        return b;
    };
    // Damages the offsets of the first n index entries. Adding 2 breaks the 512-byte alignment
    // that the job checks, while the chunks themselves stay intact.
    auto misalign = [&](int n) {
        std::vector<std::pair<uint64_t, std::vector<uint8_t>>> p;
        for (int e = 0; e < n; ++e)
            p.push_back({I + 16 + 16 * e + 8, le32(uint32_t(plan.chunks[size_t(e)].header - 508 + 2))});
        return p;
    };
    struct Case {
        const char* name;
        std::vector<std::pair<uint64_t, std::vector<uint8_t>>> patches;
        uint32_t frames, sounds, gpsBytes;
        const char* trace;
    };
    // The expected counts follow from the entries lost. One bad video entry leaves 9 of 10 frames.
    // Six misaligned entries are v0 to v4 and a0, which leaves 5 frames and 1 sound, while a
    // seventh ends the file with nothing taken. The oversized GPS claim is cut to the area of
    // 0x8000 bytes less its 8 leading bytes, so 32760.
    const Case cases[] = {
        {"index size beyond the file", {{I + 12, le32(0xFFFFFFF0u)}}, 10, 2, 64, nullptr},
        {"chunk size beyond the read",
         {{plan.chunks[2].header + 4, le32(0x100000)}},
         9,
         2,
         64,
         "FATSaveByGroup -data error index 2 \n"},
        {"unknown chunk id",
         {{plan.chunks[3].header, {'9', '9', 'x', 'x'}}},
         9,
         2,
         64,
         "FATSaveByGroup -data error index 3 \n"},
        {"six misaligned entries skipped", misalign(6), 5, 1, 64, "FATSaveByGroup - offset_sectbl%512!=0 \n"},
        {"the seventh ends the file", misalign(7), 0, 0, 64, "FATSaveByGroup - offset_error > 5\n"},
        {"GPS size beyond its area", {{kGpsAreaOffset + 4, le32(0xFFFFFFFFu)}}, 10, 2, 0x8000 - 8, nullptr},
        {"user block longer than allowed", {}, 10, 2, 64, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSpec spec = base;
        spec.patches = c.patches;
        // This case has no patches: it builds a longer block into the recording, which may move
        // the chunks, so positions from the plan couldn't be used with it.
        if (std::string(c.name).find("user block") != std::string::npos)
            spec.userBlocks[0] = std::vector<uint8_t>(499, 1);
        JobCardBuilder card;
        card.Place(0, spec);
        card.Place(1, Spec(640, 480, 5, 1, 1));  // a sound file after it
        CardJobRig rig(card);
        const std::string dir = ExternalChecker::ScratchDir("save-damage");
        // The second entry saves an undamaged recording. Its output shows that the damage in the
        // first one didn't end the job.
        auto s = rig.Session({MakeJob(0, 0, 1, dir + "/d"), MakeJob(1, 1, 1, dir + "/next")});
        velkor::TraceCapture trace;
        ASSERT_TRUE(GroupSaveJob::Run(*s, 3));
        if (c.trace) {
            EXPECT_TRUE(trace.Contains(c.trace));
        }
        // All cases write d-0.avi in a folder of the same name, so the case name becomes part of
        // the key to keep their digests apart.
        ExpectDigest(dir, "d-0.avi", std::string(c.name) + ": ");
        Saved out(dir + "/d-0.avi");
        const auto zth1 = out.Trailer("zth1");
        ASSERT_EQ(zth1.size(), 36u);
        // Even the case with no frames at all must give a closed file with its record, holding a
        // count of 0.
        EXPECT_EQ(LittleEndian::U32(zth1.data() + 32), c.frames);
        EXPECT_EQ(out.Movie("00db").size(), c.frames);
        const auto sound = out.Movie("01wb");
        EXPECT_EQ(sound.size(), c.sounds);
        // The oversized block is dropped while its sound is kept. That is why this case shares its
        // digest with the case of the wrong index size, where nothing is lost either.
        for (const auto& a : sound) EXPECT_EQ(a.userBlock, 0u);
        EXPECT_EQ(out.Trailer("gps1").size(), c.gpsBytes);
        EXPECT_TRUE(fs::exists(dir + "/next-0.avi"));
        // An output without frames has no picture to decode, so only the checks above apply to it.
        if (HaveProbe() && c.frames > 0) {
            std::string messages;
            EXPECT_TRUE(ExternalChecker::DecodesCleanly(dir + "/d-0.avi", &messages)) << messages;
        }
    }
}
