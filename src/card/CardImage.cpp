#include "card/CardImage.h"

#include <cstring>

namespace {

void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

std::vector<uint8_t> CardImage::Build() {
    std::vector<uint8_t> image(kSize, 0);
    uint8_t* bs = image.data();
    bs[0] = 0xEB;
    bs[1] = 0x3C;
    bs[2] = 0x90;
    std::memcpy(bs + 3, "ZOLVANIC", 8);
    Put16(bs + 11, 512);      // BytsPerSec
    bs[13] = 32;              // SecPerClus
    Put16(bs + 14, 4);        // RsvdSecCnt
    bs[16] = 2;               // NumFATs
    Put16(bs + 17, 512);      // RootEntCnt
    Put16(bs + 19, 0);        // TotSec16
    bs[21] = 0xF8;            // Media
    Put16(bs + 22, 30);       // FATSz16
    Put16(bs + 24, 63);       // SecPerTrk
    Put16(bs + 26, 255);      // NumHeads
    Put32(bs + 28, 0);        // HiddSec
    Put32(bs + 32, kTotSec32);
    bs[36] = 0;               // DrvNum
    bs[37] = 0;
    bs[38] = 0x29;            // BootSig
    Put32(bs + 39, 0);        // VolID
    std::memcpy(bs + 43, "ZTFSFATDISK", 11);
    std::memcpy(bs + 54, "FAT16   ", 8);
    bs[510] = 0x55;
    bs[511] = 0xAA;

    static const uint8_t kFatStart[4] = {0xF8, 0xFF, 0xFF, 0xFF};
    std::memcpy(image.data() + 4 * 512, kFatStart, 4);
    std::memcpy(image.data() + 34 * 512, kFatStart, 4);

    uint8_t* label = image.data() + 64 * 512;
    std::memcpy(label, "ZA_DOVA    ", 11);
    label[11] = 0x08;
    return image;
}
