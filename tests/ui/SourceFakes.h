// Scripted stand-ins for the source choice tests: a drive lister with set
// answers and an engine that hands out token controls and logs each call.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "ui/logic/DriveLister.h"
#include "ui/logic/ZtEngine.h"

// Answers from public fields that a test fills in beforehand, and logs the calls so that their
// order can be compared. The engine hands out tokens in sequence, and IndexOf turns a token back
// into its number, which keeps the log readable. Nothing is locked, so both fakes belong on one
// thread.
class FakeDriveLister : public DriveLister {
public:
    struct Device {
        char letter;
        int device;
        int partition;
    };

    std::vector<Drive> drives;
    std::vector<Device> devices;  // letters whose device query succeeds
    std::vector<char> queried;

    std::vector<Drive> ListDrives() override { return drives; }
    bool QueryDeviceNumber(char letter, int* device, int* partition) override
    {
        // Logged before the search, so failed queries appear as well.
        queried.push_back(letter);
        // The first entry for a letter wins. Without a match the outputs stay untouched.
        for (const Device& d : devices) {
            if (d.letter != letter) continue;
            *device = d.device;
            *partition = d.partition;
            return true;
        }
        return false;
    }
};

class FakeZtEngine : public ZtEngine {
public:
    bool createFails = false;
    std::vector<std::string> calls;

    // A token is the address of a char posing as a control: it can be compared but never
    // dereferenced. The index is unchecked and must be 0 to 7.
    ZTCtrl* Token(int i) { return reinterpret_cast<ZTCtrl*>(&m_tokens[static_cast<size_t>(i)]); }
    int IndexOf(ZTCtrl* ctrl)
    {
        for (size_t i = 0; i < m_tokens.size(); ++i)
            if (ctrl == reinterpret_cast<ZTCtrl*>(&m_tokens[i])) return static_cast<int>(i);
        // Null gives -1 and a foreign pointer -2, so "StopSource -1" in the log means a null
        // control was stopped.
        return ctrl == nullptr ? -1 : -2;
    }

    ZTCtrl* CreateCtrl() override
    {
        calls.push_back("CreateCtrl");
        // A failed creation is logged but uses up no token, so the next success still gets the
        // next number.
        if (createFails) return nullptr;
        // One fake can serve eight successful creations, the size of m_tokens.
        return Token(m_created++);
    }
    int OpenSource(ZTCtrl* ctrl, const char* url) override
    {
        const std::string u = url;
        calls.push_back("OpenSource " + std::to_string(IndexOf(ctrl)) + " " + u);
        return u.rfind("vix5://", 0) == 0 ? 1 : 0;
    }
    void StopSource(ZTCtrl* ctrl) override { calls.push_back("StopSource " + std::to_string(IndexOf(ctrl))); }

    // The source choice uses no card tool: each is logged and fails.
    bool FormatCard(ZTCtrl*, const char*, const uint8_t*, uint32_t, CardProgressCallback, void*, int*) override
    {
        // Unexpected returns -1, so the comparison yields false, the failure value of the bool
        // tools.
        return Unexpected("FormatCard") == 0;
    }
    bool RemoveCardFormat(ZTCtrl*, const char*, CardProgressCallback, void*) override
    {
        return Unexpected("RemoveCardFormat") == 0;
    }
    int SetCardPassword(ZTCtrl*, const char*, const char*, const char*) override
    {
        return Unexpected("SetCardPassword");
    }
    int CheckCardPassword(ZTCtrl*, const char*, const char*) override { return Unexpected("CheckCardPassword"); }
    int UploadFirmware(ZTCtrl*, const char*, const uint8_t*, uint32_t, uint32_t, uint32_t, int) override
    {
        return Unexpected("UploadFirmware");
    }
    int WriteDeviceSetting(ZTCtrl*, const char*, int, int, int, int, int, int, int) override
    {
        return Unexpected("WriteDeviceSetting");
    }
    int WriteTimeSetting(ZTCtrl*, const char*, int) override { return Unexpected("WriteTimeSetting"); }
    int TestCardSpeed(ZTCtrl*, const char*, CardProgressCallback, void*, int*, int*) override
    {
        return Unexpected("TestCardSpeed");
    }

private:
    // The card tools that end here leave their output arguments unwritten.
    int Unexpected(const char* name)
    {
        calls.push_back(name);
        return -1;
    }

    std::array<char, 8> m_tokens{};
    int m_created = 0;
};
