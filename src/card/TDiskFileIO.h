// The card file window: a window (base address, size) of the card's
// physical drive through which one card recording is read, with a
// one-sector read cache. Opened by file name through the card volume
// (TDiskSystem), which also derives from it and uses its device operations
// on its own handle.
#pragma once

#include <cstdint>

#include "card/FileIOInstance.h"
#include "platform/DeviceAccess.h"
#include "platform/RawDevice.h"

class TDiskSystem;

class TDiskFileIO : public FileIOInstance {
public:
    static constexpr uint32_t kSectorSize = 512;

    TDiskFileIO();
    virtual ~TDiskFileIO();
    TDiskFileIO(const TDiskFileIO&) = delete;
    TDiskFileIO& operator=(const TDiskFileIO&) = delete;

    // The first character of mode: 'r' opens the card file name for reading,
    // 'w' for writing, through the process's card volume. Any other mode, or
    // a failure there: nullptr. A window that is open is closed first.
    void* Open(const char* name, const char* mode) override;
    // count, or 0 when the device fails (the position is then kept). Reads go
    // through whole sectors: a run of whole sectors is read straight into
    // the buffer; a partial sector at either end of a longer request passes
    // through the one-sector cache (which then holds the last one read).
    uint32_t Read(void* buffer, uint32_t count) override;
    // count, or -1 (beyond the window, not whole sectors at a sector start,
    // or a device failure); the position advances only on success.
    int Write(const void* data, uint32_t count) override;
    // whence 2 answers the window size and keeps the position; any other
    // whence sets the position to position (absolute) and answers it.
    int64_t Seek(int64_t position, int whence) override;
    // whence 2: the size; otherwise the position.
    int64_t Tell(int whence) override;
    // Flushes and closes the device and leaves the card volume's list; 0.
    int Close() override;
    int IsOpen() override { return m_hDevice.IsOpen() ? 1 : 0; }

    // --- device operations ---
    // Opens the physical drive (GENERIC_READ, optionally | GENERIC_WRITE).
    // direct asks for uncached transfers on block devices. False when the
    // window is open already.
    bool OpenDevice(int driveNumber, uint32_t access, bool direct = false);
    // The same for a drive the card volume resolved, without a rescan of the
    // drive table; refused when the node no longer is that removable device.
    bool OpenDevice(const velkor::ResolvedDrive& drive, uint32_t access, bool direct = false);
    // Flushes and closes when open.
    void CloseDevice();
    // Exactly count bytes at the device's current position.
    bool ReadDevice(void* buffer, uint32_t count);
    bool WriteDevice(const void* data, uint32_t count);
    // Positions the device; an address that is not a multiple of 512 is
    // rounded down. No size check.
    bool SetDevicePointer64(int64_t address, uint32_t moveMethod = velkor::FILE_BEGIN, int64_t* newPosition = nullptr);
    // Stores the window and sets the position to 0.
    void SetWindow(int64_t base, uint32_t size);

    // Whether the last OpenDevice failed for lack of access rights.
    bool LastOpenDenied() const { return m_lastOpenDenied; }
    int64_t GetBase() const { return m_base; }
    uint32_t GetSize() const { return m_size; }
    int64_t GetPosition() const { return m_position; }
    // The device address of the cached sector, or -1 when the cache is empty.
    int64_t CachedSector() const { return m_cachedSector; }
    // Bytes that reads handed over from the cache or a staging buffer rather
    // than reading them into the caller's buffer, since the window was made.
    uint64_t BounceBytes() const { return m_bounceBytes; }

protected:
    velkor::RawDevice m_hDevice;

private:
    friend class TDiskSystem;

    bool DeviceOpened(velkor::RawOpenResult result);

    int64_t m_base = 0;
    int64_t m_position = 0;
    uint32_t m_size = 0;
    uint8_t m_cache[kSectorSize];
    int64_t m_cachedSector = -1;
    uint64_t m_bounceBytes = 0;
    bool m_lastOpenDenied = false;
    // The card volume whose open-file list holds this window.
    TDiskSystem* m_pVolume = nullptr;
};
