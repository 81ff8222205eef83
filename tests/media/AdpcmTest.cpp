/*
 * Checks the IMA ADPCM decoder against results obtained in several independent ways. Output sizes
 * and guard bytes cover the block arithmetic, a few samples are worked out by hand, and longer
 * inputs are compared with pinned hashes and with Python's audioop. The 8-bit and unsigned outputs
 * are then derived from the signed 16-bit output, so they rest on the tests of that form. Most
 * tests go through Decode16 and AsSamples, which turn a block of 256 bytes into 505 samples.
 */
#include "media/Adpcm.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fixtures/ScratchPath.h"
#include "app/samplecard/ImaAdpcmTestEncoder.h"

namespace {

// Signed 16-bit output with the destination's size as capacity, so a caller sizes dst first.
// srcBytes is separate from the vector's length, which lets a test decode just the leading blocks.
uint32_t Decode16(const std::vector<uint8_t>& src, std::vector<uint8_t>& dst, uint32_t srcBytes,
                  uint32_t blockSize = 256)
{
    return DecodeAdpcm(src.data(), dst.data(), uint32_t(dst.size()), ADPCM_KIND_IMA_MONO, srcBytes, blockSize, true,
                       false, false, 0);
}

std::vector<int16_t> AsSamples(const std::vector<uint8_t>& pcm, uint32_t bytes)
{
    std::vector<int16_t> s(bytes / 2);
    // Puts the low byte first whatever the machine's byte order: 0xE8, 0x03 gives 0x03E8 = 1000.
    for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(uint16_t(pcm[2 * i]) | uint16_t(pcm[2 * i + 1]) << 8);
    return s;
}

uint64_t Fnv1a64(const uint8_t* p, size_t n)
{
    // FNV-1a: xor with the byte first, then multiply. The order and both constants are part of the
    // pinned hashes.
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

// The pseudo-random input of adpcm_reference.py (same generator).
std::vector<uint8_t> ReferenceInput(bool mild)
{
    std::vector<uint8_t> data(256 * 16);
    uint32_t x = 20240601;
    for (auto& b : data) {
        // Has to stay in step with the Python script, or the pinned hashes no longer describe this
        // input. The unsigned product wraps and the mask keeps 31 bits.
        x = (x * 1103515245u + 12345u) & 0x7FFFFFFFu;
        b = uint8_t((x >> 16) & 0xFF);
    }
    for (size_t blk = 0; blk < 16; ++blk) {
        // Byte 2 of a block is its step index. The mild form brings it down to 0 to 23 for small
        // first steps; the other form keeps any byte value, including those above the table's last
        // index, 88.
        if (mild) data[blk * 256 + 2] %= 24;
        data[blk * 256 + 3] = 0;
    }
    return data;
}

}  // namespace

TEST(DecodeAdpcm, OutputSizesFollowWholeBlocks)
{
    struct Case {
        uint32_t srcBytes, blockSize, capacity, expected;
    } cases[] = {
        {4096, 256, 65536, 16160},  // one second: 8080 samples
        {4100, 256, 65536, 16160},  // the 4 trailing bytes are no block
        {255, 256, 65536, 0},       // less than one block
        {0, 256, 65536, 0},
        {4096, 0, 65536, 0},        // no block size: nothing, no division
        {4096, 3, 65536, 0},        // no room for a block header
        {8, 4, 65536, 4},           // header-only blocks: one sample each
        {5000, 256, 16160, 16160},  // 19 blocks, only 16 fit the destination
        {4096, 256, 16159, 15150},  // one byte short: 15 blocks
        {4096, 256, 0, 0},
        // A block whose sample count passes 32 bits: nothing fits, nothing is read.
        {0x80000004u, 0x80000004u, 16, 0},
    };
    // Large enough for the longest real case, 5000 bytes. The last case claims far more than this,
    // so it depends on the decoder reading nothing: its sample count, 2 x 0x80000000 + 1, would be
    // 1 if cut to 32 bits and would seem to fit.
    std::vector<uint8_t> src(8192, 0x11);
    for (const auto& c : cases) {
        // Sixteen bytes beyond the stated capacity are filled with 0xEE as well, so writes past
        // the capacity show up, not just those past the returned size.
        std::vector<uint8_t> dst(c.capacity + 16, 0xEE);
        uint32_t n = DecodeAdpcm(src.data(), dst.data(), c.capacity, ADPCM_KIND_IMA_MONO, c.srcBytes, c.blockSize, true,
                                 false, false, 8080);
        EXPECT_EQ(n, c.expected) << c.srcBytes << "/" << c.blockSize << "/" << c.capacity;
        for (size_t i = n; i < dst.size(); ++i) ASSERT_EQ(dst[i], 0xEE) << "wrote past the answer at " << i;
    }
    std::vector<uint8_t> dst(16160);
    EXPECT_EQ(DecodeAdpcm(src.data(), dst.data(), 16160, 1, 4096, 256, true, false, false, 0), 0u)
        << "only kind 2 is known";
    // The header holds one sample and each of the other 252 bytes holds two: 1 + 504 = 505.
    EXPECT_EQ(AdpcmSamplesPerBlock(256), 505u);
}

TEST(DecodeAdpcm, HandWorkedVectorAndBlockHeader)
{
    // predictor 1000, index 0: low nibble 7 at step 7 gives +11; the index
    // moves by 8 to step 16; high nibble 9 gives -(2 + 4).
    std::vector<uint8_t> src = {0xE8, 0x03, 0x00, 0x00, 0x97};
    std::vector<uint8_t> dst(6);
    // A block of 4 header bytes and one code byte gives three samples, the first being the
    // predictor itself. The low half of 0x97 is decoded before the high half.
    ASSERT_EQ(Decode16(src, dst, 5, 5), 6u);
    EXPECT_EQ(AsSamples(dst, 6), (std::vector<int16_t>{1000, 1011, 1005}));

    // A zero block: 505 zero samples (step 7 >> 3 = 0).
    std::vector<uint8_t> zero(256, 0), out(1010, 0xAA);
    // Code 0 also lowers the step index by one; it is held at 0, so the step stays 7 and nothing
    // ever adds up.
    ASSERT_EQ(Decode16(zero, out, 256), 1010u);
    for (int16_t s : AsSamples(out, 1010)) ASSERT_EQ(s, 0);

    // A step index above 88 decodes as 88.
    std::vector<uint8_t> a = ReferenceInput(false), b = a;
    // Both inputs are cut to the first block and differ in the step index byte alone, so equal
    // output shows that 120 is treated like 88.
    a.resize(256);
    b.resize(256);
    a[2] = 120;
    b[2] = 88;
    std::vector<uint8_t> oa(1010), ob(1010);
    Decode16(a, oa, 256);
    Decode16(b, ob, 256);
    EXPECT_EQ(oa, ob);
}

TEST(DecodeAdpcm, PredictorSaturatesAtTheLimits)
{
    // Largest step, every code pushing outwards: the samples stay at the limit.
    std::vector<uint8_t> up(256, 0x77), down(256, 0xFF);
    // At index 88 the step is 32767 and code 7 adds 4095 + 32767 + 16383 + 8191 = 61436, far past
    // the limit. The index would rise by 8 but is held at 88.
    up[0] = 0xF8, up[1] = 0x7F, up[2] = 88, up[3] = 0;          // 32760
    down[0] = 0x08, down[1] = 0x80, down[2] = 88, down[3] = 0;  // -32760
    std::vector<uint8_t> o(1010);
    Decode16(up, o, 256);
    auto s = AsSamples(o, 1010);
    // The header's predictor comes out unchanged; clamping starts with the first decoded code.
    EXPECT_EQ(s[0], 32760);
    for (size_t i = 1; i < s.size(); ++i) ASSERT_EQ(s[i], 32767) << i;
    Decode16(down, o, 256);
    s = AsSamples(o, 1010);
    EXPECT_EQ(s[0], -32760);
    for (size_t i = 1; i < s.size(); ++i) ASSERT_EQ(s[i], -32768) << i;
}

// Pinned from tests/media/adpcm_reference.py (Python's audioop.adpcm2lin with
// the nibbles swapped and each block seeded from its header).
TEST(DecodeAdpcm, BitExactAgainstIndependentDecoder)
{
    struct Ref {
        bool mild;
        uint64_t hash;
        int16_t s1, s2, s3, s505, s506;
    } refs[] = {
        {false, 0xe713fbe0783e033cull, 15721, -10348, 13351, -27873, -32768},
        {true, 0x8df3453ce8a04467ull, 19815, 19807, 19815, -27873, -27880},
    };
    for (const auto& r : refs) {
        std::vector<uint8_t> src = ReferenceInput(r.mild), dst(16160);
        ASSERT_EQ(Decode16(src, dst, 4096), 16160u);
        auto s = AsSamples(dst, 16160);
        // The same for both inputs, since the mild form leaves the predictor bytes alone. Sample
        // 505 is the header value of the second block and agrees for the same reason.
        EXPECT_EQ(s[0], 19816);
        EXPECT_EQ(s[1], r.s1);
        EXPECT_EQ(s[2], r.s2);
        EXPECT_EQ(s[3], r.s3);
        EXPECT_EQ(s[505], r.s505);
        EXPECT_EQ(s[506], r.s506);
        // The single samples help to locate a difference; the hash covers all 16160 bytes.
        EXPECT_EQ(Fnv1a64(dst.data(), dst.size()), r.hash) << (r.mild ? "mild" : "wild");
    }
}

// The same inputs and more through Python's audioop, run now: the sine of the
// test encoder at several levels, random blocks with any step index, and
// blocks that drive the predictor into both limits.
TEST(DecodeAdpcm, BitExactAgainstPythonAudioop)
{
    // The script lies beside this test's source.
    const std::string script = std::filesystem::path(__FILE__).parent_path().string() + "/adpcm_reference.py";
    if (!std::filesystem::exists(script)) GTEST_SKIP() << "no " << script;
    if (std::system("python3 -c 'import audioop' > /dev/null 2>&1") != 0) GTEST_SKIP() << "no python3 with audioop";

    std::vector<uint8_t> input = ReferenceInput(false);
    std::vector<uint8_t> mild = ReferenceInput(true);
    input.insert(input.end(), mild.begin(), mild.end());
    for (double amplitude : {300.0, 8000.0, 32767.0}) {
        // A fresh encoder for each level, kept over both of its seconds so that its state runs on
        // between the chunks.
        ImaAdpcmTestEncoder enc;
        for (uint32_t sec = 0; sec < 2; ++sec) {
            std::vector<uint8_t> chunk = enc.SineChunk(997.0, amplitude, sec);
            input.insert(input.end(), chunk.begin(), chunk.end());
        }
    }
    for (uint8_t code : {0x77, 0xFF, 0x70, 0x8F}) {
        std::vector<uint8_t> block(256, code);
        // The low half is decoded first, so its sign bit picks the starting limit: 0x77 and 0x70
        // begin at 32512, 0xFF and 0x8F at -32768. The first two codes push one way throughout,
        // the others alternate in sign.
        block[0] = 0x00, block[1] = code & 0x08 ? 0x80 : 0x7F, block[2] = 88, block[3] = 0;
        input.insert(input.end(), block.begin(), block.end());
    }
    const uint32_t blocks = uint32_t(input.size() / 256);

    // The process id keeps test runs that happen at the same time from overwriting each other's
    // files.
    const std::string tag = std::to_string(::getpid());
    const std::string in = ScratchPath("adpcm-ref-" + tag + ".ima");
    const std::string out = ScratchPath("adpcm-ref-" + tag + ".pcm");
    {
        // The stream lives in its own scope, so the data is flushed and the file closed before
        // Python opens it.
        std::ofstream f(in, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(input.data()), std::streamsize(input.size()));
    }
    const std::string cmd = "python3 '" + script + "' decode '" + in + "' '" + out + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream f(out, std::ios::binary);
    std::vector<uint8_t> reference((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Removed before the comparisons, so a mismatch leaves no scratch files behind.
    std::remove(in.c_str());
    std::remove(out.c_str());

    std::vector<uint8_t> pcm(blocks * 1010);
    ASSERT_EQ(Decode16(input, pcm, uint32_t(input.size())), blocks * 1010);
    ASSERT_EQ(reference.size(), pcm.size());
    // Compares sample by sample instead of whole vectors, so that a failure names the block and
    // the sample in it.
    for (size_t i = 0; i < pcm.size(); i += 2)
        ASSERT_TRUE(pcm[i] == reference[i] && pcm[i + 1] == reference[i + 1])
            << "block " << i / 1010 << ", sample " << (i % 1010) / 2;
}

TEST(DecodeAdpcm, EightBitAndUnsignedOutputsFollowTheSixteenBitSamples)
{
    std::vector<uint8_t> src = ReferenceInput(true), d16(16160), d8(8080), u16(16160), u8(8080);
    ASSERT_EQ(Decode16(src, d16, 4096), 16160u);
    ASSERT_EQ(DecodeAdpcm(src.data(), d8.data(), 8080, 2, 4096, 256, false, false, false, 0), 8080u);
    ASSERT_EQ(DecodeAdpcm(src.data(), u16.data(), 16160, 2, 4096, 256, true, true, false, 0), 16160u);
    ASSERT_EQ(DecodeAdpcm(src.data(), u8.data(), 8080, 2, 4096, 256, false, true, false, 0), 8080u);
    for (size_t i = 0; i < 8080; ++i) {
        // The 8-bit output is the high byte, without rounding, and unsigned output flips the top
        // bit. Sample 505 is -27873 or 0x931F, which gives 0x93 signed, 0x131F unsigned and 0x13
        // as an unsigned byte.
        ASSERT_EQ(d8[i], d16[2 * i + 1]) << i;
        ASSERT_EQ(u16[2 * i], d16[2 * i]) << i;
        ASSERT_EQ(u16[2 * i + 1], uint8_t(d16[2 * i + 1] ^ 0x80)) << i;
        ASSERT_EQ(u8[i], uint8_t(d8[i] ^ 0x80)) << i;
    }
}

TEST(DecodeAdpcm, SineThroughTheTestEncoderKeepsItsShape)
{
    // One encoder serves all three seconds, so the joins between chunks are measured too.
    ImaAdpcmTestEncoder enc;
    double signal = 0, noise = 0;
    for (uint32_t sec = 0; sec < 3; ++sec) {
        std::vector<uint8_t> chunk = enc.SineChunk(440.0, 12000.0, sec);
        ASSERT_EQ(chunk.size(), 4096u);
        std::vector<uint8_t> pcm(16160);
        ASSERT_EQ(Decode16(chunk, pcm, 4096), 16160u);
        auto got = AsSamples(pcm, 16160);
        auto want = ImaAdpcmTestEncoder::SineSamples(440.0, 12000.0, sec);
        for (size_t i = 0; i < want.size(); ++i) {
            signal += double(want[i]) * want[i];
            // The coding is lossy, so the error is weighed against the signal instead of asking
            // for equal samples. The first factor is made double so that the square can't overflow
            // an int.
            noise += double(got[i] - want[i]) * (got[i] - want[i]);
        }
    }
    // The ratio is one of powers, hence the factor 10: the 25 dB asked for below mean a signal
    // about 316 times as strong as the error.
    double snr = 10.0 * std::log10(signal / noise);
    EXPECT_GE(snr, 25.0) << "SNR " << snr << " dB";
}
