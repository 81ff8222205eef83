// The null sound ring of the benchmark (its cursor follows the clock) that
// notes, for every block written, which second of the recording it holds
// (from the marker sample) and when the cursor reaches it.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/NullSoundDevice.h"

class BenchSoundBuffer : public velkor::NullSoundBuffer {
public:
    struct Block {
        int second = -1;       // global second of the recording (-1: no marker)
        uint64_t playNs = 0;   // tick time at which the block starts to sound
        uint32_t offset = 0;   // ring offset of the block
        bool pending = false;  // written before playing started
    };

    BenchSoundBuffer(const velkor::SoundFormat& format, uint32_t bytes) : NullSoundBuffer(format, bytes, true) {}

    velkor::SoundResult Lock(uint32_t offset, uint32_t bytes, uint8_t** part1, uint32_t* size1, uint8_t** part2,
                             uint32_t* size2) override;
    bool Unlock(uint8_t* part1, uint32_t size1, uint8_t* part2, uint32_t size2) override;
    bool Play(bool looping) override;
    bool Stop() override;

    std::vector<Block> Blocks() const;

private:
    uint64_t NsOfBytes(uint64_t bytes) const;

    mutable std::mutex m_blockMutex;
    std::vector<Block> m_blocks;
    uint32_t m_lockOffset = 0;
};
