// Forwards each call of the windows to the engine's flat interface.
#include "ui/logic/ZtEngineForwarder.h"

#include "engine/ZTEngineApi.h"

// The pointer goes back as the engine returned it and is not kept here, so the caller must hold it
// and pass it to the later calls.
ZTCtrl* ZtEngineForwarder::CreateCtrl() { return ZT_CreateCtrl(); }

int ZtEngineForwarder::OpenSource(ZTCtrl* ctrl, const char* url) { return ZT_OpenSource(ctrl, url); }

void ZtEngineForwarder::StopSource(ZTCtrl* ctrl) { ZT_StopSource(ctrl); }

// callback and user pass through untouched, so what user points to has to stay valid for as long
// as the engine may call back; error is the caller's own pointer and is not checked here.
bool ZtEngineForwarder::FormatCard(ZTCtrl* ctrl, const char* drive, const uint8_t* image, uint32_t imageLength,
                                   CardProgressCallback callback, void* user, int* error)
{
    return ZT_FormatCard(ctrl, drive, image, imageLength, callback, user, error);
}

bool ZtEngineForwarder::RemoveCardFormat(ZTCtrl* ctrl, const char* drive, CardProgressCallback callback, void* user)
{
    return ZT_RemoveCardFormat(ctrl, drive, callback, user);
}

// The old password goes before the new one; both are plain const char*, so a swap here would
// compile unnoticed.
int ZtEngineForwarder::SetCardPassword(ZTCtrl* ctrl, const char* drive, const char* oldPassword,
                                       const char* newPassword)
{
    return ZT_SetCardPassword(ctrl, drive, oldPassword, newPassword);
}

int ZtEngineForwarder::CheckCardPassword(ZTCtrl* ctrl, const char* drive, const char* password)
{
    return ZT_CheckCardPassword(ctrl, drive, password);
}

// headerValue and checkValue share one type, so only their order tells the engine which is which.
int ZtEngineForwarder::UploadFirmware(ZTCtrl* ctrl, const char* drive, const uint8_t* image, uint32_t imageLength,
                                      uint32_t headerValue, uint32_t checkValue, int slot)
{
    return ZT_UploadFirmware(ctrl, drive, image, imageLength, headerValue, checkValue, slot);
}

// The seven values are told apart by position alone and must stay in the order s1 to s7.
int ZtEngineForwarder::WriteDeviceSetting(ZTCtrl* ctrl, const char* drive, int s1, int s2, int s3, int s4, int s5,
                                          int s6, int s7)
{
    return ZT_WriteDeviceSetting(ctrl, drive, s1, s2, s3, s4, s5, s6, s7);
}

int ZtEngineForwarder::WriteTimeSetting(ZTCtrl* ctrl, const char* drive, int hours)
{
    return ZT_WriteTimeSetting(ctrl, drive, hours);
}

int ZtEngineForwarder::TestCardSpeed(ZTCtrl* ctrl, const char* drive, CardProgressCallback callback, void* user,
                                     int* readRate, int* writeRate)
{
    return ZT_TestCardSpeed(ctrl, drive, callback, user, readRate, writeRate);
}
