// What the card-job worker needs of the engine control that owns it: the
// report channel to the main window, the card source, the job option and
// the file player's few services for the jobs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ZTAVICodecInstance;

class CardJobOwner {
public:
    virtual ~CardJobOwner() = default;

    // Posted to the notify window (wParam = the engine control). Any thread;
    // never blocks.
    virtual void PostNotify(uint32_t message, intptr_t lParam) = 0;

    // True when the source address is a card ("vix5://N").
    virtual bool IsCardSource() const = 0;
    // Physical drive number of the card source (-1 when none).
    virtual int GetCardDriveNumber() const = 0;
    // Option value of the last job start (the save job reads its low two bits).
    virtual int GetJobOption() const = 0;

    // The file player's source type: 1 disk files, 2 card; 0 without a player.
    virtual int GetPlayerSourceType() const = 0;
    // The paths of the player's file list in order.
    virtual std::vector<std::string> GetPlayerFileList() const = 0;
    // The side data of the player's third codec opened on list entry index,
    // or nullptr; given back through CloseKmlCodec.
    virtual ZTAVICodecInstance* OpenKmlCodec(int index) = 0;
    virtual void CloseKmlCodec(ZTAVICodecInstance* codec) = 0;
};
