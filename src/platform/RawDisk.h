// The raw disk layer of the card code, in one include: device handles by
// physical drive number, the volume table, the replaceable backend.
#pragma once

#include "platform/DeviceAccess.h"
#include "platform/DriveTable.h"
#include "platform/LinuxRawDiskBackend.h"
#include "platform/RawDevice.h"
#include "platform/RawDiskBackend.h"
#include "platform/RawVolumeInfo.h"
