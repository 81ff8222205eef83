// The drives of the drive table (removable disks and card images, letters
// from 'D'), each a root "D:\" of the removable kind. The device query reads
// the table and opens nothing: a card that cannot be opened fails later, at
// its open, which reports why. UI thread; holds nothing.
#pragma once

#include "ui/logic/DriveLister.h"

class RawDriveLister : public DriveLister {
public:
    std::vector<Drive> ListDrives() override;
    bool QueryDeviceNumber(char letter, int* device, int* partition) override;
};
