// What the main window's logic asks of the platform and of the ToolBox's
// password checks: the clock, a sleep, file tests, the user's language,
// the card password checks and the drive lister. The real set lives with
// the window; tests script their own. UI thread only.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

class DriveLister;

class MainServices {
public:
    virtual ~MainServices() = default;
    virtual std::time_t Now() = 0;
    virtual void Sleep(int milliseconds) = 0;
    virtual bool FileExists(const std::string& path) = 0;
    virtual bool IsFolder(const std::string& path) = 0;
    virtual uint16_t UserDefaultLangId() = 0;
    // The empty-password check of a drive root and the check of a typed
    // password, as the ToolBox makes them.
    virtual bool CheckCardPassword(const std::string& root, const std::string& password) = 0;
    virtual bool VerifyCardPassword(const std::string& root, const std::string& password) = 0;
    virtual DriveLister& Drives() = 0;
};
