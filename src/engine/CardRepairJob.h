// The repair job: rebuilds the index and the frame counts of recordings the
// recorder left unfinished, from the chunk heads of their movie data, and
// makes a RIFF size that stops short of the new index reach over it.
//
// Each file is scanned first, read-only, and written only when the new index
// lies sector-aligned between the end of the last chunk and the side areas;
// otherwise the file is left as it is and the job fails.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/FileEntry.h"

class CardJobSession;

class CardRepairJob {
public:
    static constexpr uint64_t kSideAreas = 0x7FE8000;    // first side area from R
    static constexpr uint64_t kGSensorArea = 0x7FF0000;  // G-sensor and GPS areas from R
    static constexpr uint32_t kWipeBytes = 65536;

    using Sector = std::array<uint8_t, 512>;

    struct Plan {
        bool ok = false;
        bool readFailed = false;  // a device failure (not a refusal)
        std::string reason;
        uint64_t indexAddress = 0;  // I
        std::vector<Sector> index;  // the sectors written from I, head included
        uint32_t frames = 0;        // V
        uint32_t entries = 0;       // E
    };

    // The pending entry each of r slots takes when n entries are stretched
    // over r (r above 20 and 0 < n < r; otherwise 0 .. n - 1 as they are).
    static std::vector<size_t> StretchSlots(size_t n, uint32_t r);

    // Scans the file at R (frame rate from its entry) without writing.
    static Plan PlanFile(CardJobSession& session, uint64_t fileAddress, uint8_t frameRate);
    // Plans and, when the plan holds, writes one file. False on a refusal
    // or a device failure.
    static bool RepairFile(CardJobSession& session, FileEntry& entry);

    // RepairByGroup over the session's play list and job entries.
    static bool Run(CardJobSession& session);
};
