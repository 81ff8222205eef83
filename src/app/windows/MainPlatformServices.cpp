// The main window's services over the system and the engine.
#include "app/windows/MainPlatformServices.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "common/UserLanguage.h"
#include "ui/widgets/CFormatDlg.h"

std::time_t MainPlatformServices::Now() { return std::time(nullptr); }

void MainPlatformServices::Sleep(int milliseconds)
{
    // Blocks the calling thread, so on the UI thread no events are handled meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool MainPlatformServices::FileExists(const std::string& path)
{
    // With an error code the test does not throw; a path that cannot be examined counts as
    // missing.
    std::error_code error;
    return std::filesystem::exists(path, error);
}

bool MainPlatformServices::IsFolder(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

uint16_t MainPlatformServices::UserDefaultLangId() { return UserLanguage::Default(); }

bool MainPlatformServices::CheckCardPassword(const std::string& root, const std::string& password)
{
    // The null test comes first, so without a ToolBox the answer is false and no password is
    // looked at. VerifyCardPassword keeps the same rule.
    return m_toolBox != nullptr && m_toolBox->CheckCardPassword(root, password);
}

bool MainPlatformServices::VerifyCardPassword(const std::string& root, const std::string& password)
{
    return m_toolBox != nullptr && m_toolBox->VerifyCardPassword(root, password);
}
