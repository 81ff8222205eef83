// The save job: copies the card recordings of each job entry into AVI files
// "<prefix>-<n>.avi" of up to 14 recordings each. Video is copied as
// recorded, except frames recorded as two fields (decoded, stamped with the
// date, scaled to twice their height and encoded again) and single channels
// of 1280 x 480 recordings (cut and encoded again); sound is decoded to
// 16-bit PCM at 8080 Hz; the side data of the recordings is collected,
// renumbered to the output's frames and appended as trailer chunks, ending
// with the 36-byte header record "zth1". An output is written as
// "<name>.part" and renamed once it is complete (also when a stop ends it
// early); one that cannot be completed for a write failure is removed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/GSensorHeader.h"
#include "media/IqDataHeader.h"

class CardJobSession;
class JobOutputNames;

class GroupSaveJob {
public:
    static constexpr uint32_t kFilesPerOutput = 14;
    static constexpr uint32_t kSampleRate = 8080;
    static constexpr uint32_t kSecondBytes = 16160;  // one decoded second
    static constexpr uint32_t kEncodeRoom = 2359288;

    // FATSaveByGroup: option = the engine control's job option (low two
    // bits: 1 keep channel 1, 2 keep channel 2, else the whole frame).
    static bool Run(CardJobSession& session, int option);

    // ReadSideArea: appends the data of the side area of the kind ('g' GPS,
    // 'r' G-sensor, 'q' extra data) of the file at R to buffer, each
    // record's frame index moved on by shift. False on a device failure
    // (the device is then closed).
    static bool ReadSideArea(CardJobSession& session, uint64_t fileAddress, std::vector<uint8_t>& buffer, char kind,
                             uint32_t shift);

    // "%s-%d.avi", with a numeric suffix when the job has used the name.
    static std::string OutputName(const std::string& prefix, int n, JobOutputNames& names);
};
