// The real engine behind ZtEngine: each call goes to its ZT_* function.
// Holds nothing.
#pragma once

#include "ui/ZtEngine.h"

class ZtEngineForwarder : public ZtEngine {
public:
    ZTCtrl* CreateCtrl() override;
    int OpenSource(ZTCtrl* ctrl, const char* url) override;
    void StopSource(ZTCtrl* ctrl) override;
};
