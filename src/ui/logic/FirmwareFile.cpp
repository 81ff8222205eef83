/*
 * Reads a firmware image into memory, either to sum its 16-bit words or to return it padded with
 * zeros. Both readers measure the length first, which also rewinds the file, and refuse one above
 * kMaxLength before they allocate.
 */
#include "ui/logic/FirmwareFile.h"

#include <cstdio>
#include <memory>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool FileLength(std::FILE* file, uint64_t* length)
{
    if (fseeko(file, 0, SEEK_END) != 0) return false;
    const off_t end = ftello(file);
    if (end < 0 || fseeko(file, 0, SEEK_SET) != 0) return false;
    *length = static_cast<uint64_t>(end);
    return true;
}

bool ReadAll(std::FILE* file, uint8_t* data, size_t count)
{
    return count == 0 || std::fread(data, 1, count, file) == count;
}

}  // namespace

uint32_t FirmwareFile::WordSum(const uint8_t* data, size_t length)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2) sum += static_cast<uint32_t>(data[i] | (data[i + 1] << 8));
    return sum;
}

uint32_t FirmwareFile::BinChecksum(const std::string& path, int mode)
{
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) return 0;
    uint64_t length = 0;
    // The minimum also guarantees that the range read in mode 1, 0x1000 + 0x9F000 = 0xA0000, lies
    // inside the file and that kCheckedLength fits the buffer.
    if (!FileLength(file.get(), &length) || length < kMinLength || length > kMaxLength) return 0;
    std::vector<uint8_t> buffer((length + 1) & ~uint64_t{1}, 0);
    if (mode == 0) {
        if (!ReadAll(file.get(), buffer.data(), length)) return 0;
    } else {
        if (fseeko(file.get(), static_cast<off_t>(kCheckedStart), SEEK_SET) != 0 ||
            !ReadAll(file.get(), buffer.data(), kCheckedLength))
            return 0;
    }
    return WordSum(buffer.data(), buffer.size());
}

bool FirmwareFile::ReadPadded(const std::string& path, std::vector<uint8_t>* bytes)
{
    File file(std::fopen(path.c_str(), "rb"));
    if (!file) return false;
    uint64_t length = 0;
    if (!FileLength(file.get(), &length) || length > kMaxLength) return false;
    // Adding 511 and clearing the low nine bits rounds up: 513 bytes become 1024, while 512 stay
    // 512.
    bytes->assign((length + 511) & ~uint64_t{511}, 0);
    return ReadAll(file.get(), bytes->data(), length);
}
