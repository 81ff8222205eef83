// IMA ADPCM (DVI ADPCM, wave format tag 0x11) to PCM sample conversion.
//
// The recorder stores its sound as mono IMA ADPCM at 8080 samples per second
// in blocks of 256 bytes: an i16 predictor (the block's first sample), the
// step index in the low byte of the next u16, then 252 data bytes with two
// 4-bit codes each, the low nibble first. A block of n bytes holds 2n - 7
// samples; one audio chunk of 4096 bytes is one second (8080 samples).
//
// The conversion holds no state between calls and may run on several threads
// at once.
#pragma once

#include <cstdint>

// Conversion kinds of DecodeAdpcm.
constexpr int ADPCM_KIND_IMA_MONO = 2;  // IMA ADPCM mono -> PCM (the only kind)

// Block size of the recorder's sound.
constexpr uint32_t ADPCM_BLOCK_SIZE = 256;
// One second of the recorder's sound: 4096 bytes of ADPCM, 8080 samples.
constexpr uint32_t ADPCM_CHUNK_BYTES = 4096;
constexpr uint32_t ADPCM_SAMPLE_RATE = 8080;
constexpr uint32_t ADPCM_CHUNK_PCM16_BYTES = 16160;

// Samples in one IMA block of blockSize bytes (2n - 7); 0 below 4 bytes.
uint64_t AdpcmSamplesPerBlock(uint32_t blockSize);

// Decodes srcBytes of ADPCM from src into dst.
//
// kind:            ADPCM_KIND_IMA_MONO; any other kind writes nothing.
// dstCapacity:     bytes available at dst; only the whole blocks whose
//                  output fits are decoded.
// blockSize:       bytes per ADPCM block (256 for the recorder); a block
//                  size below 4 (no room for the block header) writes nothing.
// out16:           true: little-endian 16-bit samples; false: 8-bit samples
//                  (the high byte of each 16-bit sample).
// unsignedSamples: false: signed samples (what every caller asks for);
//                  true: offset binary (0x8000 / 0x80 added).
// wavHeader, rate: not used by kind 2.
//
// A trailing partial block is not decoded. Answers the bytes written:
// blocks x (2 x blockSize - 7) x 2 for 16-bit output, blocks x (2 x blockSize
// - 7) for 8-bit output.
uint32_t DecodeAdpcm(const uint8_t* src, uint8_t* dst, uint32_t dstCapacity, int kind, uint32_t srcBytes,
                     uint32_t blockSize, bool out16, bool unsignedSamples, bool wavHeader, uint32_t rate);
