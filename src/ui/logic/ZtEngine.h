// The engine's flat interface as the windows call it: one virtual per ZT_*
// function they use, so that tests can script the engine. ZtEngineForwarder
// forwards to the real functions. The main window's MainEngine extends it
// (a virtual base, so that its forwarder takes these calls from
// ZtEngineForwarder). Same texts and answers as ZTEngineApi.h.
//
// Threads: FormatCard, RemoveCardFormat and TestCardSpeed run on the
// ToolBox's workers, every other call on the UI thread; the ToolBox never
// makes two card-tool calls at once. Drives are root paths ("E:\").
#pragma once

#include <cstdint>

#include "card/CardToolTypes.h"

class ZTCtrl;

class ZtEngine {
public:
    virtual ~ZtEngine() = default;
    virtual ZTCtrl* CreateCtrl() = 0;
    virtual int OpenSource(ZTCtrl* ctrl, const char* url) = 0;
    virtual void StopSource(ZTCtrl* ctrl) = 0;

    // --- the card tools of the given control ---
    virtual bool FormatCard(ZTCtrl* ctrl, const char* drive, const uint8_t* image, uint32_t imageLength,
                            CardProgressCallback callback, void* user, int* error) = 0;
    virtual bool RemoveCardFormat(ZTCtrl* ctrl, const char* drive, CardProgressCallback callback, void* user) = 0;
    virtual int SetCardPassword(ZTCtrl* ctrl, const char* drive, const char* oldPassword, const char* newPassword) = 0;
    virtual int CheckCardPassword(ZTCtrl* ctrl, const char* drive, const char* password) = 0;
    virtual int UploadFirmware(ZTCtrl* ctrl, const char* drive, const uint8_t* image, uint32_t imageLength,
                               uint32_t headerValue, uint32_t checkValue, int slot) = 0;
    virtual int WriteDeviceSetting(ZTCtrl* ctrl, const char* drive, int s1, int s2, int s3, int s4, int s5, int s6,
                                   int s7) = 0;
    virtual int WriteTimeSetting(ZTCtrl* ctrl, const char* drive, int hours) = 0;
    // ZT_TestCardSpeed: 0 with the read and write rates (kB/sec) it
    // measured, or -1.
    virtual int TestCardSpeed(ZTCtrl* ctrl, const char* drive, CardProgressCallback callback, void* user, int* readRate,
                              int* writeRate) = 0;
};
