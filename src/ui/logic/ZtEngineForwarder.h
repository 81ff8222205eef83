// The real engine behind ZtEngine: each call goes to its ZT_* function.
// Holds nothing; the threads are ZtEngine's.
#pragma once

#include "ui/logic/ZtEngine.h"

// Virtual inheritance lets a class that joins this one with an interface derived virtually from
// ZtEngine share a single ZtEngine base, which the overrides here then serve. With a plain base
// there would be two, and the pure virtuals of the other would stay open, leaving that class
// abstract.
class ZtEngineForwarder : public virtual ZtEngine {
public:
    ZTCtrl* CreateCtrl() override;
    int OpenSource(ZTCtrl* ctrl, const char* url) override;
    void StopSource(ZTCtrl* ctrl) override;

    bool FormatCard(ZTCtrl* ctrl, const char* drive, const uint8_t* image, uint32_t imageLength,
                    CardProgressCallback callback, void* user, int* error) override;
    bool RemoveCardFormat(ZTCtrl* ctrl, const char* drive, CardProgressCallback callback, void* user) override;
    int SetCardPassword(ZTCtrl* ctrl, const char* drive, const char* oldPassword, const char* newPassword) override;
    int CheckCardPassword(ZTCtrl* ctrl, const char* drive, const char* password) override;
    int UploadFirmware(ZTCtrl* ctrl, const char* drive, const uint8_t* image, uint32_t imageLength,
                       uint32_t headerValue, uint32_t checkValue, int slot) override;
    int WriteDeviceSetting(ZTCtrl* ctrl, const char* drive, int s1, int s2, int s3, int s4, int s5, int s6,
                           int s7) override;
    int WriteTimeSetting(ZTCtrl* ctrl, const char* drive, int hours) override;
    // The result comes back untouched, so a caller has to look for -1 before using the two rates.
    int TestCardSpeed(ZTCtrl* ctrl, const char* drive, CardProgressCallback callback, void* user, int* readRate,
                      int* writeRate) override;
};
