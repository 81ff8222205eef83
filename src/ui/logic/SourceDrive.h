// One drive of the source choice: its type (1 = usable: a removable or RAM
// disk) and its root path "D:\" as the drive list shows it. The same record
// is the caller's chosen drive and an entry of the usable-drive list. Plain
// value.
#pragma once

#include <string>

struct SourceDrive {
    static constexpr int kUsable = 1;

    int type = 0;
    std::string root;

    bool operator==(const SourceDrive&) const = default;
};

using STRUCT_DRIVER = SourceDrive;
using STRUCT_SOURCE = SourceDrive;
