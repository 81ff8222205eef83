// The main window's services on this platform: the system clock, a real
// sleep, file tests through std::filesystem, the user's language from the
// locale variables, the drive table's drives, and the card password checks
// through the engine control of the window's source state. UI thread.
// Holds a pointer to the source state (set before the first check); owns
// its drive lister.
#pragma once

#include "app/MainServices.h"
#include "ui/RawDriveLister.h"

struct SourceState;

class MainPlatformServices : public MainServices {
public:
    void SetSource(SourceState* source) { m_source = source; }
    std::time_t Now() override;
    void Sleep(int milliseconds) override;
    bool FileExists(const std::string& path) override;
    bool IsFolder(const std::string& path) override;
    uint16_t UserDefaultLangId() override;
    bool CheckCardPassword(const std::string& root, const std::string& password) override;
    bool VerifyCardPassword(const std::string& root, const std::string& password) override;
    DriveLister& Drives() override { return m_drives; }

private:
    SourceState* m_source = nullptr;
    RawDriveLister m_drives;
};
