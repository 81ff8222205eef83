// The raw-device reader and writer of the card tools and the card-job
// worker: one handle on a physical drive, exact-count transfers at the
// handle's position, and positioning checked against the device size.
// Callers transfer whole 512-byte sectors at sector-aligned positions.
// Used by one thread at a time; no locking.
#pragma once

#include <cstdint>

#include "platform/DeviceAccess.h"
#include "platform/RawDevice.h"

class CStoReader {
public:
    CStoReader() = default;
    virtual ~CStoReader();
    CStoReader(const CStoReader&) = delete;
    CStoReader& operator=(const CStoReader&) = delete;

    // Opens physical drive number (GENERIC_READ, optionally | GENERIC_WRITE).
    // False when the open fails, and when a drive is open already (close first).
    bool OpenPhysicalDrive(int number, uint32_t access);
    // Flushes and closes; nothing when closed.
    void CloseDevice();
    // Makes what was written reach the device (fsync); false when closed or
    // when the device reports a failure. Writers call it before they report
    // their writes as done.
    bool FlushDevice();
    // Exactly count bytes at the current position, which advances by what moved.
    bool ReadDevice(void* buffer, int count);
    bool WriteDevice(const void* buffer, int count);
    // Positions at address (0 .. device size, learnt once per open; a stray
    // address is rounded down to its sector start). False without moving when the address is outside
    // the device or the size cannot be learnt.
    bool SetDevicePointer64(uint64_t address, uint32_t moveMethod, uint64_t* newPosition = nullptr);
    // Positions without size check or rounding.
    bool SetDevicePointer(int64_t distance, uint32_t moveMethod, int64_t* newPosition = nullptr);

    bool IsOpen() const { return m_hDevice.IsOpen(); }
    // The system error (errno) of the last failed operation; for the
    // "access denied" answers of the callers.
    int LastError() const { return m_hDevice.LastError(); }
    bool LastOpenDenied() const { return m_bOpenDenied; }

protected:
    velkor::RawDevice m_hDevice;

private:
    bool m_bOpenDenied = false;
    bool m_bSizeKnown = false;  // m_deviceSize holds the open device's size
    uint64_t m_deviceSize = 0;
};
