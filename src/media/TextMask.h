// A 1-bit picture of a line of text: rows top first, leftmost pixel in the
// high bit, a 0 bit is ink and a 1 bit background; each row is a whole
// number of 32-bit words.
#pragma once

#include <cstdint>
#include <vector>

struct TextMask {
    int width = 0;
    int height = 0;
    int stride = 0;  // bytes per row: floor((width + 31) / 32) * 4
    std::vector<uint8_t> bits;

    static int StrideOf(int width) { return ((width + 31) / 32) * 4; }

    // A mask of background only.
    void Reset(int w, int h)
    {
        width = w > 0 ? w : 0;
        height = h > 0 ? h : 0;
        stride = StrideOf(width);
        bits.assign(size_t(stride) * size_t(height), 0xFF);
    }
    bool IsInk(int x, int y) const { return (bits[size_t(y) * stride + size_t(x >> 3)] & (0x80 >> (x & 7))) == 0; }
    void SetInk(int x, int y)
    {
        if (x >= 0 && y >= 0 && x < width && y < height) {
            bits[size_t(y) * stride + size_t(x >> 3)] &= uint8_t(~(0x80 >> (x & 7)));
        }
    }
};
