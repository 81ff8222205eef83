// An in-memory raw disk backend for tests: sparse disks by drive number,
// a volume table, a record of every call with its position and size, and
// injected failures. Thread-safe.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "platform/RawDiskBackend.h"

namespace velkor {

class FakeRawDiskBackend : public RawDiskBackend {
public:
    enum class CallKind { Open, Close, Size, Read, Write, Flush };

    struct Call {
        CallKind kind = CallKind::Open;
        int driveNumber = -1;
        uint64_t position = 0;  // Read / Write
        size_t size = 0;        // bytes asked (Read / Write)
        bool ok = false;
        bool writable = false;  // Open
        bool direct = false;    // Open: uncached transfers asked
    };

    FakeRawDiskBackend() = default;
    ~FakeRawDiskBackend() override = default;

    // --- set-up ---
    // A zero-filled disk of the given size (replaces one with that number).
    void AddDisk(int driveNumber, uint64_t size);
    void RemoveDisk(int driveNumber);  // later opens fail (ENOENT); open handles fail (ENODEV)
    void SetSize(int driveNumber, uint64_t size);
    // A volume entry for FindVolume / ListVolumes.
    void AddVolume(char letter, int driveNumber, int partitionNumber = 0);
    // Contents, without recording a call.
    void PutData(int driveNumber, uint64_t position, const void* data, size_t count);
    std::vector<uint8_t> GetData(int driveNumber, uint64_t position, size_t count) const;

    // --- failures ---
    // Every open of the drive fails with error (EACCES = access denied);
    // writeOnly: only read-write opens fail (EROFS for a locked card).
    void SetOpenError(int driveNumber, int error = EACCES, bool writeOnly = false);
    void SetSizeError(int driveNumber, int error = EIO);
    // The n-th read/write call from now (1 = the next one) fails with error.
    void FailReadCall(int n, int error = EIO);
    void FailWriteCall(int n, int error = EIO);
    // Every read/write whose range covers the address fails with error.
    void FailReadAt(uint64_t address, int error = EIO);
    void FailWriteAt(uint64_t address, int error = EIO);
    void FailFlush(int error = EIO);
    // Transfers move at most this many bytes per call (0: no limit).
    void SetMaxTransfer(size_t bytes);
    // The next n transfers fail with EINTR first.
    void InjectInterrupts(int n);
    void ClearFailures();

    // --- record ---
    std::vector<Call> Calls() const;
    std::vector<Call> Reads() const;   // Read calls only
    std::vector<Call> Writes() const;  // Write calls only
    size_t ReadCount() const;
    size_t WriteCount() const;
    size_t OpenHandles() const;
    void ClearCalls();

    // --- RawDiskBackend ---
    int Open(int driveNumber, bool writable, bool direct, int* error) override;
    void Close(int handle) override;
    bool GetSize(int handle, uint64_t* size, int* error) override;
    int64_t ReadSome(int handle, void* buffer, size_t count, uint64_t position, int* error) override;
    int64_t WriteSome(int handle, const void* data, size_t count, uint64_t position, int* error) override;
    bool Flush(int handle, int* error) override;
    bool FindVolume(char letter, RawVolumeInfo* info) override;
    std::vector<RawVolumeInfo> ListVolumes() override;

private:
    static constexpr size_t kPage = 4096;

    struct Disk {
        uint64_t size = 0;
        std::map<uint64_t, std::vector<uint8_t>> pages;  // page index -> kPage bytes
        int openError = 0;
        bool openErrorWriteOnly = false;
        int sizeError = 0;
        bool removed = false;
    };
    struct Handle {
        int driveNumber = -1;
        bool writable = false;
    };
    struct Volume {
        int driveNumber = -1;
        int partitionNumber = 0;
    };

    void CopyOut(const Disk& disk, uint64_t position, void* buffer, size_t count) const;
    void CopyIn(Disk& disk, uint64_t position, const void* data, size_t count);
    int64_t Transfer(bool write, int handle, void* buffer, const void* data, size_t count, uint64_t position,
                     int* error);

    mutable std::mutex m_mutex;
    std::map<int, Disk> m_disks;
    std::map<int, Handle> m_handles;
    int m_nextHandle = 1;
    std::map<char, Volume> m_volumes;
    std::vector<Call> m_calls;
    size_t m_readCalls = 0;
    size_t m_writeCalls = 0;
    std::map<size_t, int> m_failReadCalls;   // absolute read call ordinal -> error
    std::map<size_t, int> m_failWriteCalls;
    std::map<uint64_t, int> m_failReadAt;
    std::map<uint64_t, int> m_failWriteAt;
    int m_flushError = 0;
    size_t m_maxTransfer = 0;
    int m_interrupts = 0;
};

}  // namespace velkor
