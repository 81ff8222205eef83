/*
 * Hands arguments and results through unchecked and unchanged, so failures reach the caller as
 * they are.
 */
#include "ui/ZtEngineForwarder.h"

#include "engine/ZTEngineApi.h"

ZTCtrl* ZtEngineForwarder::CreateCtrl() { return ZT_CreateCtrl(); }

int ZtEngineForwarder::OpenSource(ZTCtrl* ctrl, const char* url) { return ZT_OpenSource(ctrl, url); }

void ZtEngineForwarder::StopSource(ZTCtrl* ctrl) { ZT_StopSource(ctrl); }
