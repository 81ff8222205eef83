// The engine's flat interface as the windows call it: one virtual per ZT_*
// function they use, so that tests can script the engine. ZtEngineForwarder
// forwards to the real functions. Same threads and texts as ZTEngineApi.h.
#pragma once

class ZTCtrl;

class ZtEngine {
public:
    virtual ~ZtEngine() = default;
    virtual ZTCtrl* CreateCtrl() = 0;
    virtual int OpenSource(ZTCtrl* ctrl, const char* url) = 0;
    virtual void StopSource(ZTCtrl* ctrl) = 0;
};
