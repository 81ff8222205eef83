/*
 * Moves bytes between a caller's buffer and one open drive. A caller opens the drive, positions
 * it, then reads or writes; each transfer continues where the last one ended. Failures come back
 * as false, and the device size is kept between positionings until the next open.
 */
#include "card/CStoReader.h"

#include <cinttypes>

#include "platform/Trace.h"

CStoReader::~CStoReader() { CloseDevice(); }

bool CStoReader::OpenPhysicalDrive(int number, uint32_t access)
{
    // Cleared before the refusal below, so a denied answer from an earlier open does not outlive
    // this call.
    m_bOpenDenied = false;
    if (m_hDevice.IsOpen()) return false;  // one device per reader: close it first
    // Makes the next checked positioning ask for the new drive's size; otherwise a second card
    // would be checked against the first one's.
    m_bSizeKnown = false;
    velkor::RawAccess mode = velkor::AccessWantsWrite(access) ? velkor::RawAccess::ReadWrite : velkor::RawAccess::Read;
    velkor::RawOpenResult result = m_hDevice.Open(number, mode);
    m_bOpenDenied = result == velkor::RawOpenResult::AccessDenied;
    return result == velkor::RawOpenResult::Opened;
}

void CStoReader::CloseDevice()
{
    if (!m_hDevice.IsOpen()) return;
    // The result is dropped here, so a caller that must know whether its data arrived calls
    // FlushDevice first.
    m_hDevice.Flush();
    m_hDevice.Close();
}

bool CStoReader::FlushDevice()
{
    if (!m_hDevice.IsOpen()) return false;
    if (!m_hDevice.Flush()) {
        VTRACE("FlushDevice GetLastError= %x\n", static_cast<unsigned>(m_hDevice.LastError()));
        return false;
    }
    return true;
}

bool CStoReader::ReadDevice(void* buffer, int count)
{
    if (!m_hDevice.IsOpen() || count < 0) return false;
    return m_hDevice.Read(buffer, static_cast<size_t>(count));
}

bool CStoReader::WriteDevice(const void* buffer, int count)
{
    if (!m_hDevice.IsOpen()) {
        VTRACE("m_hDevice == INVALID_HANDLE_VALUE\n");
        return false;
    }
    if (count < 0 || !m_hDevice.Write(buffer, static_cast<size_t>(count))) {
        VTRACE("WriteDevice GetLastError= %x\n", static_cast<unsigned>(m_hDevice.LastError()));
        return false;
    }
    return true;
}

bool CStoReader::SetDevicePointer64(uint64_t address, uint32_t moveMethod, uint64_t* newPosition)
{
    if (!m_hDevice.IsOpen()) return false;
    // A card keeps its size while it is open: asked once per open.
    if (!m_bSizeKnown) {
        if (!m_hDevice.GetSize(&m_deviceSize)) return false;
        m_bSizeKnown = true;
    }
    const uint64_t size = m_deviceSize;
    // Tests the address as given, before rounding: the size itself passes, one byte more fails,
    // and values from 2^63 up fail as negative.
    if (static_cast<int64_t>(address) < 0 || address > size) return false;
    // Address 1000 leaves a remainder of 488 and becomes 512.
    if (address % 512 != 0) {
        address -= address % 512;
        VTRACE("repair address = %" PRIx64 "\n", address);
    }
    uint64_t position = 0;
    if (!m_hDevice.Seek(static_cast<int64_t>(address), static_cast<int>(moveMethod), &position)) {
        VTRACE("address = %" PRIx64 " error=%x\n", address, static_cast<unsigned>(m_hDevice.LastError()));
        return false;
    }
    if (newPosition) *newPosition = position;
    return true;
}

bool CStoReader::SetDevicePointer(int64_t distance, uint32_t moveMethod, int64_t* newPosition)
{
    uint64_t position = 0;
    if (!m_hDevice.IsOpen() || !m_hDevice.Seek(distance, static_cast<int>(moveMethod), &position)) return false;
    if (newPosition) *newPosition = static_cast<int64_t>(position);
    return true;
}
