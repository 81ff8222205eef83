#include "card/TDiskFileIO.h"

#include <cstring>

#include "card/TDiskSystem.h"
#include "platform/Trace.h"

TDiskFileIO::TDiskFileIO() { std::memset(m_cache, 0, sizeof m_cache); }

// Closing also takes the window out of the card volume's list, so that the
// volume never holds a destroyed window.
TDiskFileIO::~TDiskFileIO() { TDiskFileIO::Close(); }

void* TDiskFileIO::Open(const char* name, const char* mode)
{
    if (!name || !mode) return nullptr;
    char m = mode[0];
    if (m != 'r' && m != 'w') return nullptr;
    TDiskFileIO::Close();
    if (TDiskSystem::Global().OpenFileEntry(name, this, m) != 0) return nullptr;
    return &m_hDevice;
}

uint32_t TDiskFileIO::Read(void* buffer, uint32_t count)
{
    if (!m_hDevice.IsOpen() || count == 0) return 0;
    const int64_t a = m_base + m_position;
    if (a < 0) return 0;
    const int64_t r = a % kSectorSize;
    const int64_t s = a - r;
    auto* out = static_cast<uint8_t*>(buffer);

    if (m_cachedSector >= 0 && s >= m_cachedSector &&
        a + static_cast<int64_t>(count) <= m_cachedSector + static_cast<int64_t>(kSectorSize)) {
        std::memcpy(out, m_cache + (a - m_cachedSector), count);
        m_bounceBytes += count;
        m_position += count;
        return count;
    }

    const int64_t end = a + static_cast<int64_t>(count);
    const int64_t span = (r + static_cast<int64_t>(count) + kSectorSize - 1) / kSectorSize * kSectorSize;
    // The whole sectors of the request: from the first sector start at or
    // after a to the last sector start at or before its end.
    const int64_t wholeFirst = r == 0 ? a : s + kSectorSize;
    const int64_t wholeEnd = end - end % kSectorSize;
    if (r == 0 && span == static_cast<int64_t>(count)) {
        // Whole sectors at a sector start: straight into the caller's buffer.
        if (!SetDevicePointer64(s) || !ReadDevice(out, count)) return 0;
    } else if (span <= static_cast<int64_t>(kSectorSize)) {
        // Inside one sector: through the cache.
        m_cachedSector = -1;
        if (!SetDevicePointer64(s) || !ReadDevice(m_cache, kSectorSize)) return 0;
        m_cachedSector = s;
        std::memcpy(out, m_cache + r, count);
        m_bounceBytes += count;
    } else if (wholeEnd <= wholeFirst) {
        // Two partial sectors and nothing whole between them: one read of both.
        uint8_t pair[2 * kSectorSize];
        if (!SetDevicePointer64(s) || !ReadDevice(pair, static_cast<uint32_t>(span))) return 0;
        std::memcpy(out, pair + r, count);
        m_bounceBytes += count;
    } else {
        // A run of whole sectors goes straight to its place in the caller's
        // buffer; only a partial sector at either end passes through the
        // cache (the last one read stays cached).
        if (r != 0) {
            // Often cached already: the chunk header before the data was
            // read from the same sector.
            if (m_cachedSector != s) {
                m_cachedSector = -1;
                if (!SetDevicePointer64(s) || !ReadDevice(m_cache, kSectorSize)) return 0;
                m_cachedSector = s;
            }
            const uint32_t head = static_cast<uint32_t>(kSectorSize - r);
            std::memcpy(out, m_cache + r, head);
            m_bounceBytes += head;
        }
        const uint32_t run = static_cast<uint32_t>(wholeEnd - wholeFirst);
        if (!SetDevicePointer64(wholeFirst) || !ReadDevice(out + (wholeFirst - a), run)) return 0;
        if (wholeEnd < end) {
            m_cachedSector = -1;
            if (!SetDevicePointer64(wholeEnd) || !ReadDevice(m_cache, kSectorSize)) return 0;
            m_cachedSector = wholeEnd;
            const uint32_t tail = static_cast<uint32_t>(end - wholeEnd);
            std::memcpy(out + (wholeEnd - a), m_cache, tail);
            m_bounceBytes += tail;
        }
    }
    m_position += count;
    return count;
}

int TDiskFileIO::Write(const void* data, uint32_t count)
{
    if (!m_hDevice.IsOpen()) {
        WriteDevice(data, count);  // traces the closed handle
        return -1;
    }
    if (m_position < 0 || m_position > static_cast<int64_t>(m_size) ||
        static_cast<int64_t>(count) > static_cast<int64_t>(m_size) - m_position)
        return -1;
    // The device takes whole sectors at sector starts only; positioning
    // rounds down, so anything else would land at the wrong address.
    const int64_t a = m_base + m_position;
    if (a < 0 || a % kSectorSize != 0 || count % kSectorSize != 0) return -1;
    if (!SetDevicePointer64(a) || !WriteDevice(data, count)) return -1;
    m_position += count;
    return static_cast<int>(count);
}

int64_t TDiskFileIO::Seek(int64_t position, int whence)
{
    if (whence == 2) return m_size;
    m_position = position;
    return position;
}

int64_t TDiskFileIO::Tell(int whence)
{
    if (whence == 2) return m_size;
    return m_position;
}

int TDiskFileIO::Close()
{
    if (m_hDevice.IsOpen()) CloseDevice();
    if (m_pVolume) m_pVolume->CloseFileEntry(this);
    return 0;
}

bool TDiskFileIO::OpenDevice(int driveNumber, uint32_t access, bool direct)
{
    m_lastOpenDenied = false;
    if (m_hDevice.IsOpen()) {
        VTRACE("TDiskFileIO::OpenDevice - device already open\n");
        return false;
    }
    velkor::RawAccess mode = velkor::AccessWantsWrite(access) ? velkor::RawAccess::ReadWrite : velkor::RawAccess::Read;
    return DeviceOpened(m_hDevice.Open(driveNumber, mode, direct));
}

bool TDiskFileIO::OpenDevice(const velkor::ResolvedDrive& drive, uint32_t access, bool direct)
{
    m_lastOpenDenied = false;
    if (m_hDevice.IsOpen()) {
        VTRACE("TDiskFileIO::OpenDevice - device already open\n");
        return false;
    }
    velkor::RawAccess mode = velkor::AccessWantsWrite(access) ? velkor::RawAccess::ReadWrite : velkor::RawAccess::Read;
    return DeviceOpened(m_hDevice.OpenResolved(drive, mode, direct));
}

bool TDiskFileIO::DeviceOpened(velkor::RawOpenResult result)
{
    if (result != velkor::RawOpenResult::Opened) {
        m_lastOpenDenied = result == velkor::RawOpenResult::AccessDenied;
        VTRACE("TDiskFileIO::OpenDevice - CreateFile GetLastError= %x\n", m_hDevice.LastError());
        return false;
    }
    // A new handle may reach another card: nothing cached stays valid.
    m_cachedSector = -1;
    return true;
}

void TDiskFileIO::CloseDevice()
{
    if (!m_hDevice.IsOpen()) return;
    if (m_hDevice.IsWritable()) m_hDevice.Flush();
    m_hDevice.Close();
    m_cachedSector = -1;
}

bool TDiskFileIO::ReadDevice(void* buffer, uint32_t count)
{
    if (!m_hDevice.Read(buffer, count)) {
        VTRACE("TDiskFileIO::ReadDevice - ReadFile GetLastError= %x\n", m_hDevice.LastError());
        return false;
    }
    return true;
}

bool TDiskFileIO::WriteDevice(const void* data, uint32_t count)
{
    if (!m_hDevice.IsOpen()) {
        VTRACE("TDiskFileIO::WriteDevice - m_hDevice == INVALID_HANDLE_VALUE\n");
        return false;
    }
    // The cached sector may be among the ones written.
    m_cachedSector = -1;
    if (!m_hDevice.Write(data, count)) {
        VTRACE("TDiskFileIO::WriteDevice - WriteDevice GetLastError= %x\n", m_hDevice.LastError());
        return false;
    }
    return true;
}

bool TDiskFileIO::SetDevicePointer64(int64_t address, uint32_t moveMethod, int64_t* newPosition)
{
    // Round down to a sector (toward minus infinity for negative distances).
    int64_t rest = address % static_cast<int64_t>(kSectorSize);
    if (rest < 0) rest += kSectorSize;
    address -= rest;
    uint64_t moved = 0;
    if (!m_hDevice.Seek(address, static_cast<int>(moveMethod), &moved)) return false;
    if (newPosition) *newPosition = static_cast<int64_t>(moved);
    return true;
}

void TDiskFileIO::SetWindow(int64_t base, uint32_t size)
{
    m_base = base;
    m_size = size;
    m_position = 0;
}
