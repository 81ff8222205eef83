// The card tools as the ToolBox reaches them: the flat engine calls on the
// main window's engine control 0, behind an interface so that tests can
// script them. Drives are root paths ("E:\"). FormatCard, RemoveCardFormat
// and TestCardSpeed run on the ToolBox's workers, every other call on the
// UI thread; calls are never made concurrently.
#pragma once

#include <cstdint>
#include <string>

#include "card/CDiskSystem.h"

class ToolBoxEngine {
public:
    virtual ~ToolBoxEngine() = default;

    virtual bool FormatCard(const std::string& drive, const uint8_t* image, uint32_t length,
                            CardProgressCallback callback, void* user, int* error) = 0;
    virtual bool RemoveCardFormat(const std::string& drive, CardProgressCallback callback, void* user) = 0;
    virtual int UploadFirmware(const std::string& drive, const uint8_t* image, uint32_t length, uint32_t headerValue,
                               uint32_t checkValue, int slot) = 0;
    virtual int SetCardPassword(const std::string& drive, const std::string& oldPassword,
                                const std::string& newPassword) = 0;
    virtual int CheckCardPassword(const std::string& drive, const std::string& password) = 0;
    virtual int WriteDeviceSetting(const std::string& drive, int s1, int s2, int s3, int s4, int s5, int s6,
                                   int s7) = 0;
    virtual int WriteTimeSetting(const std::string& drive, int hours) = 0;
    // 0 with the measured read and write rates (kB/sec), or -1.
    virtual int TestCardSpeed(const std::string& drive, CardProgressCallback callback, void* user, int* readRate,
                              int* writeRate) = 0;
};
