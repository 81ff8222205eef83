// Raw disk access on Linux: whole removable block devices and card image
// files, found through a DriveTable.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include <sys/stat.h>

#include "platform/DriveTable.h"
#include "platform/RawDiskBackend.h"

namespace velkor {

class LinuxRawDiskBackend : public RawDiskBackend {
public:
    explicit LinuxRawDiskBackend(std::string sysfsRoot = "/sys", std::string devRoot = "/dev",
                                 std::string imageVariable = "VELKOR_CARD_IMAGES");
    ~LinuxRawDiskBackend() override;

    int Open(int driveNumber, bool writable, bool direct, int* error) override;
    void Close(int handle) override;
    bool GetSize(int handle, uint64_t* size, int* error) override;
    int64_t ReadSome(int handle, void* buffer, size_t count, uint64_t position, int* error) override;
    int64_t WriteSome(int handle, const void* data, size_t count, uint64_t position, int* error) override;
    bool Flush(int handle, int* error) override;
    bool FindVolume(char letter, RawVolumeInfo* info) override;
    std::vector<RawVolumeInfo> ListVolumes() override;
    bool ResolveVolume(char letter, RawVolumeInfo* info, ResolvedDrive* drive) override;
    int OpenResolved(const ResolvedDrive& drive, bool writable, bool direct, int* error) override;

    DriveTable& Table() { return m_table; }

private:
    struct Handle {
        bool isBlock = false;
        bool direct = false;
        uint64_t fileSize = 0;  // regular files: the size at open (a card does not grow)
    };

    bool Lookup(int handle, Handle* info);
    // Opens node and registers the handle; *st gets its fstat.
    int OpenNode(const std::string& node, bool writable, bool direct, int* error, struct stat* st);

    DriveTable m_table;
    std::mutex m_mutex;
    std::map<int, Handle> m_handles;  // by file descriptor
};

}  // namespace velkor
