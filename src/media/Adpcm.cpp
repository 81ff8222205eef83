/*
 * Expands blocks of 4-bit codes into PCM samples. Each block header restarts the predictor and
 * step index, so blocks decode independently; DecodeNibble then updates both for each code, and
 * SampleWriter stores the result in the requested format.
 */
#include "media/Adpcm.h"

namespace {

constexpr int16_t kStepTable[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Bit 3 of a code is the sign, so both halves are equal: small codes shrink the step, large ones
// widen it.
constexpr int kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

struct ImaState {
    int predictor;
    int index;
};

inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// One 4-bit code; the reference arithmetic (a sum of shifts, no multiply).
inline int16_t DecodeNibble(ImaState& s, unsigned code)
{
    const int step = kStepTable[s.index];
    // Each shift drops its own fraction, and the result depends on that. Step 7 with code 7 gives
    // 0 + 1 + 3 + 7 = 11, where (15 * 7) >> 3 would give 13.
    int diff = step >> 3;
    if (code & 1) diff += step >> 2;
    if (code & 2) diff += step >> 1;
    if (code & 4) diff += step;
    if (code & 8)
        s.predictor -= diff;
    else
        s.predictor += diff;
    s.predictor = Clamp(s.predictor, -32768, 32767);
    // 88 is the last entry of the step table.
    s.index = Clamp(s.index + kIndexTable[code & 15], 0, 88);
    return static_cast<int16_t>(s.predictor);
}

struct SampleWriter {
    uint8_t* out;
    bool out16;
    bool unsignedSamples;

    void Put(int16_t sample)
    {
        uint16_t u = static_cast<uint16_t>(sample);
        // Flipping the top bit equals adding 32768: -32768 becomes 0. Done before the split, it
        // serves 8-bit output too.
        if (unsignedSamples) u ^= 0x8000;
        if (out16) {
            *out++ = static_cast<uint8_t>(u & 0xFF);
            *out++ = static_cast<uint8_t>(u >> 8);
        } else {
            *out++ = static_cast<uint8_t>(u >> 8);
        }
    }
};

}  // namespace

// One sample from the header plus two for each byte after the first 4.
uint64_t AdpcmSamplesPerBlock(uint32_t blockSize) { return blockSize < 4 ? 0 : 2 * uint64_t(blockSize) - 7; }

uint32_t DecodeAdpcm(const uint8_t* src, uint8_t* dst, uint32_t dstCapacity, int kind, uint32_t srcBytes,
                     uint32_t blockSize, bool out16, bool unsignedSamples, bool /*wavHeader*/, uint32_t /*rate*/)
{
    if (kind != ADPCM_KIND_IMA_MONO || src == nullptr || dst == nullptr || blockSize < 4) return 0;
    const uint64_t blockOut = AdpcmSamplesPerBlock(blockSize) * (out16 ? 2 : 1);
    uint64_t blocks = srcBytes / blockSize;
    // Limits output to whole blocks: 4096 bytes hold 16 blocks of 1010 output bytes, but a
    // capacity of 16000 takes 15.
    if (blocks > dstCapacity / blockOut) blocks = dstCapacity / blockOut;

    SampleWriter w{dst, out16, unsignedSamples};
    for (uint64_t b = 0; b < blocks; ++b) {
        const uint8_t* blk = src + b * blockSize;
        ImaState s;
        s.predictor = static_cast<int16_t>(uint16_t(blk[0]) | uint16_t(blk[1]) << 8);
        // A header value above 88 would read past the step table.
        s.index = Clamp(int(uint16_t(blk[2]) | uint16_t(blk[3]) << 8), 0, 88);
        w.Put(static_cast<int16_t>(s.predictor));
        for (uint32_t i = 4; i < blockSize; ++i) {
            w.Put(DecodeNibble(s, blk[i] & 0x0F));
            w.Put(DecodeNibble(s, blk[i] >> 4));
        }
    }
    return static_cast<uint32_t>(blocks * blockOut);
}
