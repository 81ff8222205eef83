// Everything one card job uses, in shared ownership between the worker and
// the job's thread: the raw device, the read buffer, the lists, a copy of
// the job block and a guarded link to the owner. A stop that gives up
// waiting leaves the thread with its own reference, so the device and the
// data stay alive until the thread has ended; the owner link is cut when
// the worker goes away, after which the job posts nothing more.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "card/CStoReader.h"
#include "engine/FileEntry.h"
#include "engine/GroupJob.h"

class CardJobOwner;

class CardJobSession {
public:
    static constexpr size_t kSubBlockBytes = 0x240000;   // the jobs' read buffer
    static constexpr uint64_t kVolumeStart = 0x8000000;  // the recorder's volume
    static constexpr uint64_t kLockMapOffset = 8192;     // from D

    explicit CardJobSession(std::shared_ptr<CStoReader> device);

    // --- set by the worker before the thread starts ---
    std::shared_ptr<CStoReader> device;
    std::vector<uint8_t> subBlock;  // kSubBlockBytes once allocated
    uint64_t dataStart = 0;         // D
    std::vector<FileEntry> playList;
    std::vector<GroupJob> jobs;  // the caller's entries (counts decremented here)
    int jobCode = 0;
    std::string volumePath;
    int jobOption = 0;                     // the engine control's option of this start
    int playerSourceType = 0;              // the file player's source type at the start
    std::vector<std::string> playerFiles;  // its file paths (unlock of disk files)

    // Cleared by a stop: the save, delete and KML jobs test it between steps.
    std::atomic<bool> running{true};
    // Set once the worker holds the thread (the jobs wait for it).
    std::atomic<bool> threadStored{false};

    // --- the owner link ---
    void SetOwner(CardJobOwner* owner);
    bool OwnerLinked();
    void Post(uint32_t message, intptr_t lParam);
    // Runs f with the owner (not with nullptr) under the link's lock; false
    // when the link is cut.
    bool WithOwner(const std::function<void(CardJobOwner&)>& f);

    // Waits (in 100 ms steps, with the trace given) until threadStored.
    void WaitThreadStored(const char* trace);

    // --- device helpers (whole sectors) ---
    bool ReadAt(uint64_t address, void* buffer, size_t count);
    bool WriteAt(uint64_t address, const void* data, size_t count);
    // What was written reaches the card; false when it did not.
    bool Flush();
    bool EnsureSubBlock();
    // Whether the scan found the recorder volume's data start D (a stop
    // forgets it; a job started on the open device then has none).
    bool HasDataStart() const { return dataStart > kVolumeStart; }

    // Takes the card's volume away before a write job ("dismount"). False
    // when the volume path names no volume or its file systems stay mounted.
    bool DismountVolume();

private:
    std::mutex m_ownerMutex;
    CardJobOwner* m_pOwner = nullptr;
};
