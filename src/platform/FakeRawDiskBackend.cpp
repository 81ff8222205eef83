/*
 * Simulates raw disks in memory, with failures that can be injected and a log of the calls made.
 * Setup methods fill the disk and volume tables; Open then hands out handles, through which size
 * queries, transfers and flushes find their disk. Reads and writes share one routine, Transfer,
 * which applies the injected failures in a fixed order before it touches data. One mutex guards
 * all of this state, and methods that build on another locking method leave the locking to it.
 */
#include "platform/FakeRawDiskBackend.h"

#include <algorithm>
#include <cstring>

namespace velkor {

void FakeRawDiskBackend::AddDisk(int driveNumber, uint64_t size) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Disk disk;
    disk.size = size;
    // Replaces the whole record of a number already in use, so its stored pages and injected
    // errors go with it.
    m_disks[driveNumber] = std::move(disk);
}

void FakeRawDiskBackend::RemoveDisk(int driveNumber) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_disks.find(driveNumber);
    // The record is only marked, not erased, so handles still open on it get ENODEV while a new
    // Open gets ENOENT.
    if (it != m_disks.end()) it->second.removed = true;
}

void FakeRawDiskBackend::SetSize(int driveNumber, uint64_t size) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_disks[driveNumber].size = size;
}

void FakeRawDiskBackend::AddVolume(char letter, int driveNumber, int partitionNumber) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // FindVolume folds the letter it is asked for to upper case, so a volume must be added under a
    // capital to be found.
    m_volumes[letter] = Volume{driveNumber, partitionNumber};
}

// Pages that were never written have no entry and read as zeros, so a large disk costs memory only
// for what is stored. The caller holds the mutex and has clipped the range, as no size is checked
// here.
void FakeRawDiskBackend::CopyOut(const Disk& disk, uint64_t position, void* buffer, size_t count) const {
    auto* out = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        uint64_t page = position / kPage;
        size_t offset = static_cast<size_t>(position % kPage);
        // Stops each step at the page end: two bytes from kPage - 1 on are copied as one byte at
        // the end of page 0 and one at the start of page 1.
        size_t n = std::min(count, kPage - offset);
        auto it = disk.pages.find(page);
        if (it == disk.pages.end())
            std::memset(out, 0, n);
        else
            std::memcpy(out, it->second.data() + offset, n);
        out += n;
        position += n;
        count -= n;
    }
}

void FakeRawDiskBackend::CopyIn(Disk& disk, uint64_t position, const void* data, size_t count) {
    const auto* in = static_cast<const uint8_t*>(data);
    while (count > 0) {
        uint64_t page = position / kPage;
        size_t offset = static_cast<size_t>(position % kPage);
        size_t n = std::min(count, kPage - offset);
        auto& bytes = disk.pages[page];
        // A new page is zeroed in full first, so the bytes around a partial write read as they did
        // before it.
        if (bytes.empty()) bytes.assign(kPage, 0);
        std::memcpy(bytes.data() + offset, in, n);
        in += n;
        position += n;
        count -= n;
    }
}

void FakeRawDiskBackend::PutData(int driveNumber, uint64_t position, const void* data, size_t count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Goes past handles, failures, the size limit and the call log, so test data leaves no trace
    // in the counts.
    CopyIn(m_disks[driveNumber], position, data, count);
}

std::vector<uint8_t> FakeRawDiskBackend::GetData(int driveNumber, uint64_t position, size_t count) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<uint8_t> out(count, 0);
    auto it = m_disks.find(driveNumber);
    // An unknown disk number answers count zeros; a removed disk still gives its data.
    if (it != m_disks.end()) CopyOut(it->second, position, out.data(), count);
    return out;
}

void FakeRawDiskBackend::SetOpenError(int driveNumber, int error, bool writeOnly) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_disks[driveNumber].openError = error;
    // With writeOnly set, a read-only Open of the disk still succeeds.
    m_disks[driveNumber].openErrorWriteOnly = writeOnly;
}

void FakeRawDiskBackend::SetSizeError(int driveNumber, int error) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_disks[driveNumber].sizeError = error;
}

void FakeRawDiskBackend::FailReadCall(int n, int error) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counts from now: after 3 reads, n = 1 stores ordinal 4, the number Transfer gives the next
    // read. Values below 1 are ignored.
    if (n >= 1) m_failReadCalls[m_readCalls + static_cast<size_t>(n)] = error;
}

void FakeRawDiskBackend::FailWriteCall(int n, int error) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (n >= 1) m_failWriteCalls[m_writeCalls + static_cast<size_t>(n)] = error;
}

void FakeRawDiskBackend::FailReadAt(uint64_t address, int error) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Stays in force until ClearFailures, unlike the failures by call number, which are used up
    // once.
    m_failReadAt[address] = error;
}

void FakeRawDiskBackend::FailWriteAt(uint64_t address, int error) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failWriteAt[address] = error;
}

void FakeRawDiskBackend::FailFlush(int error) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_flushError = error;
}

void FakeRawDiskBackend::SetMaxTransfer(size_t bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_maxTransfer = bytes;
}

void FakeRawDiskBackend::InjectInterrupts(int n) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_interrupts = n;
}

// Resets injected failures only. Removed marks, the call log and the running read and write counts
// stay, so later FailReadCall numbers still count from the right place.
void FakeRawDiskBackend::ClearFailures() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failReadCalls.clear();
    m_failWriteCalls.clear();
    m_failReadAt.clear();
    m_failWriteAt.clear();
    m_flushError = 0;
    m_maxTransfer = 0;
    m_interrupts = 0;
    for (auto& [number, disk] : m_disks) {
        disk.openError = 0;
        disk.openErrorWriteOnly = false;
        disk.sizeError = 0;
    }
}

std::vector<FakeRawDiskBackend::Call> FakeRawDiskBackend::Calls() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

std::vector<FakeRawDiskBackend::Call> FakeRawDiskBackend::Reads() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Call> out;
    for (const auto& c : m_calls)
        if (c.kind == CallKind::Read) out.push_back(c);
    return out;
}

std::vector<FakeRawDiskBackend::Call> FakeRawDiskBackend::Writes() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Call> out;
    for (const auto& c : m_calls)
        if (c.kind == CallKind::Write) out.push_back(c);
    return out;
}

// No lock here, since Reads() takes the mutex, which cannot be locked twice by one thread.
size_t FakeRawDiskBackend::ReadCount() const { return Reads().size(); }

size_t FakeRawDiskBackend::WriteCount() const { return Writes().size(); }

size_t FakeRawDiskBackend::OpenHandles() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_handles.size();
}

void FakeRawDiskBackend::ClearCalls() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Leaves the transfer counters alone, so failures already set by call number still hit the
    // call they were meant for.
    m_calls.clear();
}

int FakeRawDiskBackend::Open(int driveNumber, bool writable, bool direct, int* error) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Call call{CallKind::Open, driveNumber, 0, 0, false, writable, direct};
    auto it = m_disks.find(driveNumber);
    int result = -1;
    // A failed Open is logged too, with ok false.
    if (it == m_disks.end() || it->second.removed) {
        *error = ENOENT;
    } else if (it->second.openError && (writable || !it->second.openErrorWriteOnly)) {
        *error = it->second.openError;
    } else {
        // Each Open takes a fresh number, so a closed handle is not handed out again and its later
        // use gives EBADF.
        result = m_nextHandle++;
        m_handles[result] = Handle{driveNumber, writable};
        call.ok = true;
    }
    m_calls.push_back(call);
    return result;
}

void FakeRawDiskBackend::Close(int handle) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_handles.find(handle);
    // The entry is built before the erase because it takes the drive number from the handle. An
    // unknown handle is logged with drive -1 and ok false.
    Call call{CallKind::Close, it == m_handles.end() ? -1 : it->second.driveNumber, 0, 0, it != m_handles.end(),
              false, false};
    if (it != m_handles.end()) m_handles.erase(it);
    m_calls.push_back(call);
}

bool FakeRawDiskBackend::GetSize(int handle, uint64_t* size, int* error) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_handles.find(handle);
    Call call{CallKind::Size, it == m_handles.end() ? -1 : it->second.driveNumber, 0, 0, false, false, false};
    if (it == m_handles.end()) {
        *error = EBADF;
    } else {
        const Disk& disk = m_disks[it->second.driveNumber];
        // Tested before the injected size error, so a removed disk reports ENODEV even when both
        // are set.
        if (disk.removed) {
            *error = ENODEV;
        } else if (disk.sizeError) {
            *error = disk.sizeError;
        } else {
            *size = disk.size;
            call.ok = true;
        }
    }
    m_calls.push_back(call);
    return call.ok;
}

// Reads pass buffer and writes pass data, the other being null. Answers the bytes moved, which may
// be fewer than asked, or -1 with *error set; a success leaves *error untouched.
int64_t FakeRawDiskBackend::Transfer(bool write, int handle, void* buffer, const void* data, size_t count,
                                     uint64_t position, int* error) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_handles.find(handle);
    Call call{write ? CallKind::Write : CallKind::Read, it == m_handles.end() ? -1 : it->second.driveNumber,
              position, count, false, false, false};
    // Counted before any check, so calls that fail on a bad handle or an interrupt use up a number
    // as well.
    size_t ordinal = write ? ++m_writeCalls : ++m_readCalls;
    // Every exit runs through finish, directly or by way of fail, so each transfer is logged
    // exactly once with the count asked for, not the count moved.
    auto finish = [&](int64_t result) {
        call.ok = result >= 0;
        m_calls.push_back(call);
        return result;
    };
    auto fail = [&](int e) {
        *error = e;
        return finish(-1);
    };

    if (it == m_handles.end()) return fail(EBADF);
    if (write && !it->second.writable) return fail(EBADF);
    Disk& disk = m_disks[it->second.driveNumber];
    if (disk.removed) return fail(ENODEV);
    // Reads and writes draw on the same counter: with n = 2, the next two transfers to reach this
    // point fail with EINTR, whichever kind they are.
    if (m_interrupts > 0) {
        --m_interrupts;
        return fail(EINTR);
    }
    auto& byCall = write ? m_failWriteCalls : m_failReadCalls;
    if (auto f = byCall.find(ordinal); f != byCall.end()) {
        int e = f->second;
        // Used once, so a retry of the same transfer gets a new ordinal and can succeed.
        byCall.erase(f);
        return fail(e);
    }
    const auto& byAddress = write ? m_failWriteAt : m_failReadAt;
    // Any overlap with the requested range fails the whole call. For position 512 and count 512,
    // address 1000 hits (488 < 512) and 1024 does not (512). Testing address >= position first
    // keeps the unsigned difference from wrapping.
    for (const auto& [address, e] : byAddress)
        if (address >= position && address - position < count) return fail(e);

    // Past the end a read answers 0 bytes, as at the end of a file, and a write fails with ENOSPC.
    if (position >= disk.size) {
        if (write) return fail(ENOSPC);
        return finish(0);
    }
    // On a disk of 1000 bytes, 512 bytes from 900 become 100; a maximum transfer of 64 cuts that
    // to 64. Callers have to loop over such short results. A maximum of 0 means no limit.
    size_t n = static_cast<size_t>(std::min<uint64_t>(count, disk.size - position));
    if (m_maxTransfer && n > m_maxTransfer) n = m_maxTransfer;
    if (write)
        CopyIn(disk, position, data, n);
    else
        CopyOut(disk, position, buffer, n);
    return finish(static_cast<int64_t>(n));
}

int64_t FakeRawDiskBackend::ReadSome(int handle, void* buffer, size_t count, uint64_t position, int* error) {
    return Transfer(false, handle, buffer, nullptr, count, position, error);
}

int64_t FakeRawDiskBackend::WriteSome(int handle, const void* data, size_t count, uint64_t position,
                                      int* error) {
    return Transfer(true, handle, nullptr, data, count, position, error);
}

// Looks only at the handle and the injected error; data needs no flushing, since Transfer stores
// it at once.
bool FakeRawDiskBackend::Flush(int handle, int* error) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_handles.find(handle);
    Call call{CallKind::Flush, it == m_handles.end() ? -1 : it->second.driveNumber, 0, 0, false, false, false};
    if (it == m_handles.end())
        *error = EBADF;
    else if (m_flushError)
        *error = m_flushError;
    else
        call.ok = true;
    m_calls.push_back(call);
    return call.ok;
}

bool FakeRawDiskBackend::FindVolume(char letter, RawVolumeInfo* info) {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    // ListVolumes locks by itself and returns a copy, so the search runs without the mutex.
    for (const auto& v : ListVolumes()) {
        if (v.letter == letter) {
            if (info) *info = v;
            return true;
        }
    }
    return false;
}

std::vector<RawVolumeInfo> FakeRawDiskBackend::ListVolumes() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<RawVolumeInfo> out;
    for (const auto& [letter, volume] : m_volumes) {
        auto it = m_disks.find(volume.driveNumber);
        // Volumes of a removed disk are hidden, not deleted, so they return when AddDisk sets the
        // number up again.
        if (it == m_disks.end() || it->second.removed) continue;
        RawVolumeInfo v;
        v.letter = letter;
        v.driveNumber = volume.driveNumber;
        v.partitionNumber = volume.partitionNumber;
        v.diskNode = "fake:" + std::to_string(volume.driveNumber);
        // Partition 2 of drive 1 becomes "fake:1p2"; partition 0 stands for the whole disk and
        // shares its node "fake:1".
        v.volumeNode = volume.partitionNumber ? v.diskNode + "p" + std::to_string(volume.partitionNumber)
                                              : v.diskNode;
        v.diskSize = it->second.size;
        out.push_back(v);
    }
    return out;
}

}  // namespace velkor
