/*
 * Builds the image in a zero-filled buffer, so bytes not set here stay 0. The boot sector's counts
 * fix where the rest goes: 4 reserved sectors and two FATs of 30 put the root directory at sector
 * 64, and its 512 entries of 32 bytes take 32 more, which ends the image at sector 96. Changing
 * one of these counts means moving the copies below too.
 */
#include "card/CardImage.h"

#include <cstring>

#include "card/BootSector.h"
#include "card/DirectoryEntry.h"
#include "common/LittleEndian.h"

std::vector<uint8_t> CardImage::Build()
{
    std::vector<uint8_t> image(kSize, 0);

    BootSector bs;
    bs.bytes[0] = 0xEB;
    bs.bytes[1] = 0x3C;
    bs.bytes[2] = 0x90;
    bs.SetTextAt(3, "ZOLVANIC", 8);
    bs.SetBytsPerSec(512);
    bs.SetSecPerClus(32);
    bs.SetRsvdSecCnt(4);
    bs.SetNumFATs(2);
    bs.SetRootEntCnt(512);
    bs.SetTotSec16(0);
    bs.SetMedia(0xF8);
    bs.SetFATSz16(30);
    LittleEndian::PutU16(bs.bytes + 24, 63);   // SecPerTrk
    LittleEndian::PutU16(bs.bytes + 26, 255);  // NumHeads
    LittleEndian::PutU32(bs.bytes + 28, 0);    // HiddSec
    // 245760 sectors of 512 bytes end at 0x7800000, where firmware slot 1 begins.
    bs.SetTotSec32(kTotSec32);
    bs.bytes[36] = 0;                        // DrvNum
    bs.bytes[38] = 0x29;                     // BootSig
    LittleEndian::PutU32(bs.bytes + 39, 0);  // VolID
    // HasRecorderLabel looks for the leading ZTFS here.
    bs.SetTextAt(BootSector::kOffLabel16, "ZTFSFATDISK", 11);
    bs.SetTextAt(BootSector::kOffFilSysType16, "FAT16   ", 8);
    bs.SetSignature();
    std::memcpy(image.data(), bs.bytes, BootSector::kSize);

    // Sectors 4-33 and 34-63: the two FATs (media byte and end mark).
    static const uint8_t kFatStart[4] = {0xF8, 0xFF, 0xFF, 0xFF};
    std::memcpy(image.data() + 4 * 512, kFatStart, 4);
    std::memcpy(image.data() + 34 * 512, kFatStart, 4);

    // Sector 64: the root directory, whose first entry is the volume label.
    DirectoryEntry label;
    std::memcpy(label.bytes, "ZA_DOVA    ", 11);
    label.SetAttribute(DirectoryEntry::kAttrVolumeLabel);
    std::memcpy(image.data() + 64 * 512, label.bytes, DirectoryEntry::kSize);
    return image;
}
