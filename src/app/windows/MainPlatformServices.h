// The main window's services on this platform: the system clock, a real
// sleep, file tests through std::filesystem, the user's language from the
// locale variables, the drive table's drives, and the card password checks
// of a ToolBox the window keeps unshown for them. UI thread. Holds a
// pointer to that ToolBox (set before the first check; no ToolBox: every
// check fails); owns its drive lister.
#pragma once

#include "app/logic/MainServices.h"
#include "ui/logic/RawDriveLister.h"

class CFormatDlg;

class MainPlatformServices : public MainServices {
public:
    void SetToolBox(CFormatDlg* toolBox) { m_toolBox = toolBox; }
    std::time_t Now() override;
    void Sleep(int milliseconds) override;
    bool FileExists(const std::string& path) override;
    bool IsFolder(const std::string& path) override;
    uint16_t UserDefaultLangId() override;
    bool CheckCardPassword(const std::string& root, const std::string& password) override;
    bool VerifyCardPassword(const std::string& root, const std::string& password) override;
    DriveLister& Drives() override { return m_drives; }

private:
    CFormatDlg* m_toolBox = nullptr;
    RawDriveLister m_drives;
};
