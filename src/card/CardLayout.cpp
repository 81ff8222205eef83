/*
 * Decides from a boot sector's bytes what kind of volume it describes and where the recorder's
 * data begins. The type tests compare text at fixed offsets; the resulting type character then
 * tells the label and offset functions which fields to read. DataStart builds on DataAreaOffset
 * and adds the check against the device size.
 */
#include "card/CardLayout.h"

int CardLayout::FirstBootSectorIndex(const BootSector& sector0) { return sector0.TotSec32() != 0 ? 0 : 1; }

char CardLayout::FirstVolumeType(const BootSector& sector)
{
    if (sector.TextAt(BootSector::kOffFilSysType16, "FAT12", 5) ||
        sector.TextAt(BootSector::kOffFilSysType16, "FAT16", 5))
        return kTypeFat16;
    if (sector.TextAt(BootSector::kOffFilSysType32, "FAT32", 5)) return kTypeFat32;
    return kTypeUnknown;
}

char CardLayout::RecorderVolumeType(const BootSector& sector)
{
    switch (FatTypeNumber(sector)) {
    case 1:
    case 2:
        return kTypeFat16;
    case 3:
        return kTypeFat32;
    default:
        return kTypeUnknown;
    }
}

int CardLayout::FatTypeNumber(const BootSector& sector)
{
    if (sector.TextAt(BootSector::kOffFilSysType16, "FAT12", 5)) return 1;
    if (sector.TextAt(BootSector::kOffFilSysType16, "FAT16", 5)) return 2;
    if (sector.TextAt(BootSector::kOffFilSysType32, "FAT32", 5) ||
        sector.TextAt(BootSector::kOffFilSysType32, "ZTFS ", 5) ||
        sector.TextAt(BootSector::kOffFilSysType32, "ZTFAT", 5))
        return 3;
    return 0;
}

bool CardLayout::IsBootSector(const BootSector& sector) { return sector.HasSignature() && FatTypeNumber(sector) != 0; }

bool CardLayout::HasRecorderLabel(const BootSector& firstBootSector, char type)
{
    if (type == kTypeFat16) return firstBootSector.TextAt(BootSector::kOffLabel16, "ZTFS", 4);
    if (type == kTypeFat32) return firstBootSector.TextAt(BootSector::kOffLabel32, "ZTFS", 4);
    return false;
}

// With 4 reserved sectors and two FATs of 30 sectors the result is 64 * 512 = 32768. A type other
// than '1' takes the FAT32 size field, so the type must be determined first.
int64_t CardLayout::DataAreaOffset(const BootSector& vbr, char type)
{
    if (vbr.BytsPerSec() != kSectorSize) return 0;
    int64_t fatSize;
    if (type == kTypeFat16) {
        fatSize = vbr.FATSz16();
    } else {
        if (vbr.FATSz32() > kMaxFATSz32) return 0;
        fatSize = vbr.FATSz32();
    }
    return (static_cast<int64_t>(vbr.RsvdSecCnt()) + static_cast<int64_t>(vbr.NumFATs()) * fatSize) * kSectorSize;
}

int64_t CardLayout::DataStart(const BootSector& vbr, char type, uint64_t deviceSize)
{
    int64_t offset = DataAreaOffset(vbr, type);
    if (offset == 0) return 0;
    int64_t d = static_cast<int64_t>(VBR_START_ADDR) + offset;
    // For offset 32768, D is 0x8008000 and the device needs at least 0x800A800 bytes; exactly that
    // size passes.
    if (static_cast<uint64_t>(d) + kLayoutBytes > deviceSize) return 0;
    return d;
}
