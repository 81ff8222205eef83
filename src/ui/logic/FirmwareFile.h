// The recorder firmware image file as the ToolBox reads it: the length
// check, the two checksums and the whole file padded for the upload.
// Toolkit-free; any thread. The file is only ever opened for reading.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class FirmwareFile {
public:
    static constexpr uint64_t kMinLength = 0xA0000;
    static constexpr uint64_t kMaxLength = 0xA0000 + 0x75FE00;  // 0x7FFE00
    static constexpr uint64_t kCheckedStart = 0x1000;
    static constexpr uint64_t kCheckedLength = 0x9F000;  // up to 0xA0000

    // Sum in 32-bit arithmetic of the little-endian 16-bit words: mode 0 of
    // the whole file (rounded up to even with a zero byte), mode 1 of bytes
    // 0x1000 to 0xA0000. 0 for a file that cannot be read or whose length
    // lies outside [kMinLength, kMaxLength].
    static uint32_t BinChecksum(const std::string& path, int mode);
    // The whole file, zero-padded to a multiple of 512 bytes; false when it
    // cannot be opened or read.
    static bool ReadPadded(const std::string& path, std::vector<uint8_t>* bytes);
    // The sum of the little-endian 16-bit words of a buffer of even length.
    static uint32_t WordSum(const uint8_t* data, size_t length);
};
