// The ToolBox's card tools over the flat engine interface, on the main
// window's engine control 0 (read from its source state at each call; the
// main window owns the control and the state). The
// speed test catches the card tools' result report for the length of the
// test (the flat interface does not route it to the windows).
#pragma once

#include "ui/ToolBoxEngine.h"

class ZTCtrl;
struct SourceState;

class ZTToolBoxEngine : public ToolBoxEngine {
public:
    explicit ZTToolBoxEngine(const SourceState& source) : m_source(source) {}

    bool FormatCard(const std::string& drive, const uint8_t* image, uint32_t length, CardProgressCallback callback,
                    void* user, int* error) override;
    bool RemoveCardFormat(const std::string& drive, CardProgressCallback callback, void* user) override;
    int UploadFirmware(const std::string& drive, const uint8_t* image, uint32_t length, uint32_t headerValue,
                       uint32_t checkValue, int slot) override;
    int SetCardPassword(const std::string& drive, const std::string& oldPassword,
                        const std::string& newPassword) override;
    int CheckCardPassword(const std::string& drive, const std::string& password) override;
    int WriteDeviceSetting(const std::string& drive, int s1, int s2, int s3, int s4, int s5, int s6, int s7) override;
    int WriteTimeSetting(const std::string& drive, int hours) override;
    int TestCardSpeed(const std::string& drive, CardProgressCallback callback, void* user, int* readRate,
                      int* writeRate) override;

private:
    ZTCtrl* Ctrl() const;

    const SourceState& m_source;
};
