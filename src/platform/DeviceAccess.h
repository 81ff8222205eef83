// Access masks and move methods of the raw device operations, as the card
// code names them.
#pragma once

#include <cstdint>

namespace velkor {

constexpr uint32_t GENERIC_READ = 0x80000000u;
constexpr uint32_t GENERIC_WRITE = 0x40000000u;

// Move methods of the positioning operations.
constexpr uint32_t FILE_BEGIN = 0;
constexpr uint32_t FILE_CURRENT = 1;
constexpr uint32_t FILE_END = 2;

// True when the mask asks for writing.
constexpr bool AccessWantsWrite(uint32_t access) { return (access & GENERIC_WRITE) != 0; }

}  // namespace velkor
