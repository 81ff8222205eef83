/*
 * Gives a job's thread its calls to the owner, its sector access and the unmounting of the card.
 * Every use of the owner pointer goes through one mutex, so the link can be cut from another
 * thread while a job runs. The device helpers take no lock: each one moves the device's pointer
 * and then transfers, so those two steps must not mix with another thread's.
 */
#include "engine/CardJobSession.h"

#include <cctype>

#include "engine/CardJobOwner.h"
#include "platform/Clock.h"
#include "platform/RawDevice.h"
#include "platform/Trace.h"
#include "platform/VolumeControl.h"

CardJobSession::CardJobSession(std::shared_ptr<CStoReader> dev) : device(std::move(dev)) {}

// Waits for a Post or WithOwner in progress, so once this returns no call into the former owner is
// still running through the link.
void CardJobSession::SetOwner(CardJobOwner* owner)
{
    std::lock_guard<std::mutex> lock(m_ownerMutex);
    m_pOwner = owner;
}

bool CardJobSession::OwnerLinked()
{
    std::lock_guard<std::mutex> lock(m_ownerMutex);
    return m_pOwner != nullptr;
}

void CardJobSession::Post(uint32_t message, intptr_t lParam)
{
    std::lock_guard<std::mutex> lock(m_ownerMutex);
    if (m_pOwner) m_pOwner->PostNotify(message, lParam);
}

// The mutex is not recursive and is held while f runs, so f must not call Post, OwnerLinked,
// SetOwner or WithOwner on this session.
bool CardJobSession::WithOwner(const std::function<void(CardJobOwner&)>& f)
{
    std::lock_guard<std::mutex> lock(m_ownerMutex);
    if (!m_pOwner) return false;
    f(*m_pOwner);
    return true;
}

// Does not look at the running flag, so the worker has to set threadStored even for a job it stops
// at once.
void CardJobSession::WaitThreadStored(const char* trace)
{
    while (!threadStored.load()) {
        VTRACE("%s", trace);
        velkor::SleepMs(100);
    }
}

bool CardJobSession::ReadAt(uint64_t address, void* buffer, size_t count)
{
    if (!device || count > 0x7FFFFFFF) return false;
    if (!device->SetDevicePointer64(address, velkor::FILE_BEGIN)) return false;
    return device->ReadDevice(buffer, static_cast<int>(count));
}

bool CardJobSession::WriteAt(uint64_t address, const void* data, size_t count)
{
    // The count is limited because the device takes it as an int. An address off a sector boundary
    // is refused before the pointer moves.
    if (!device || count > 0x7FFFFFFF || address % 512 != 0) return false;
    if (!device->SetDevicePointer64(address, velkor::FILE_BEGIN)) return false;
    return device->WriteDevice(data, static_cast<int>(count));
}

bool CardJobSession::Flush() { return device && device->FlushDevice(); }

bool CardJobSession::EnsureSubBlock()
{
    if (subBlock.size() == kSubBlockBytes) return true;
    subBlock.assign(kSubBlockBytes, 0);
    return subBlock.size() == kSubBlockBytes;
}

bool CardJobSession::DismountVolume()
{
    // "\\.\E:", "E:" or "E": the letter is the last letter before a colon or
    // the only character.
    char letter = 0;
    const std::string& p = volumePath;
    const size_t colon = p.rfind(':');
    if (colon != std::string::npos && colon > 0)
        letter = p[colon - 1];
    else if (p.size() == 1)
        letter = p[0];
    // A path without a usable letter leaves 0 here, which fails this test too. The cast is needed
    // because isalpha is undefined for negative char values.
    if (!std::isalpha(static_cast<unsigned char>(letter))) {
        VTRACE("fileHandle == INVALID_HANDLE_VALUE\n");
        return false;
    }
    velkor::RawVolumeInfo info;
    if (!velkor::RawDevice::FindVolume(static_cast<char>(std::toupper(letter)), &info)) {
        VTRACE("fileHandle == INVALID_HANDLE_VALUE\n");
        return false;
    }
    if (!velkor::VolumeControl::UnmountCard(info)) {
        VTRACE("CSourceBoxCtx - volume %c: stays mounted\n", info.letter);
        return false;
    }
    return true;
}
