// One entry of the play list: a recording's path and its size in bytes.
#pragma once

#include <cstdint>
#include <string>

struct ListFileInfo {
    std::string path;  // UTF-8; for a card recording the name of its card entry
    uint64_t size = 0;
};
