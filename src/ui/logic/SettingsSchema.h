// The settings file "Default_Folder.ini" as the windows use it: every
// section and key they read or write, with the value a missing key gives and
// the size of the buffer a read goes through (the text read holds at most
// one character less). ProfileFile reads and writes a key by its entry here,
// so no window spells a section, key or buffer size of its own.
//
// Who reads and writes what:
// - [System] LanguageID: the main window (set-up; written when it closes).
// - [GoogleMap] Enable: the main window (set-up, write-back, close) and the
//   ToolBox (its map check box, written before each card operation).
// - [GoogleMap] Select: the main window (set-up; written when it closes).
// - [GoogleMap] ShowInfo: the main window and the map panel (as a number),
//   the ToolBox (its check box, as text).
// - [GSensor] Enable: the main window (set-up, write-back, close).
// - [FolderPath] Path: the backup folder, ending with the folder separator:
//   the main window (set-up, backup-folder check), the group operations, the
//   source choice dialog's and the ToolBox's folder browsers.
// - [GoogleMap] GoogleApiUrl, GoogleApiKey, BaiduApiUrl, BaiduConverterUrl,
//   BaiduApiKey: the map panel's script addresses and keys (read only; the
//   defaults are the services' public script loaders and no key).
//
// Constants only: no state, no thread of its own, nothing owned. No toolkit.
#pragma once

#include <cstddef>
#include <string_view>

// One key of the settings file.
struct ProfileKey {
    std::string_view section;
    std::string_view key;
    std::string_view defaultValue;  // what a read of a missing key gives
    size_t bufferSize;              // the read's buffer, terminator included
};

namespace SettingsSchema {

// The file's name.
inline constexpr const char* kFileName = "Default_Folder.ini";

// The buffer of the windows' reads: 260 characters.
inline constexpr size_t kTextBuffer = 260;
// Folder paths: read whole, whatever their length. A Linux path runs to
// 4095 bytes, and a path cut short names another folder, which may exist.
inline constexpr size_t kPathBuffer = static_cast<size_t>(-1);
// The map panel's script addresses, which an API key may make long.
inline constexpr size_t kAddressBuffer = 4096;

inline constexpr std::string_view kSystem = "System";
inline constexpr std::string_view kGoogleMap = "GoogleMap";
inline constexpr std::string_view kGSensor = "GSensor";
inline constexpr std::string_view kFolderPath = "FolderPath";

// "NULL" (the default) or missing: the user's language.
inline constexpr ProfileKey kLanguageId{kSystem, "LanguageID", "NULL", kTextBuffer};
// "1": the map window opens at start; empty: the skin's default.
inline constexpr ProfileKey kMapEnable{kGoogleMap, "Enable", "", kTextBuffer};
// "0" or "1": the map page.
inline constexpr ProfileKey kMapSelect{kGoogleMap, "Select", "", kTextBuffer};
// A number (read as one with the default 0) or "1"/"0" (read as text).
inline constexpr ProfileKey kMapShowInfo{kGoogleMap, "ShowInfo", "", kTextBuffer};
inline constexpr int kMapShowInfoDefault = 0;
// "1": the G-sensor window opens at start; empty: the skin's default.
inline constexpr ProfileKey kGSensorEnable{kGSensor, "Enable", "", kTextBuffer};
// The backup folder.
inline constexpr ProfileKey kBackupFolder{kFolderPath, "Path", "", kPathBuffer};

// The map panel's script addresses and API keys. The pages call
// velkorMapApiReady once the first service's script has loaded.
inline constexpr ProfileKey kGoogleApiUrl{kGoogleMap, "GoogleApiUrl",
                                          "https://maps.googleapis.com/maps/api/js?v=3&callback=velkorMapApiReady",
                                          kAddressBuffer};
inline constexpr ProfileKey kGoogleApiKey{kGoogleMap, "GoogleApiKey", "", kAddressBuffer};
inline constexpr ProfileKey kBaiduApiUrl{kGoogleMap, "BaiduApiUrl", "https://api.map.baidu.com/api?v=1.3&s=1",
                                         kAddressBuffer};
inline constexpr ProfileKey kBaiduConverterUrl{
    kGoogleMap, "BaiduConverterUrl", "https://developer.baidu.com/map/jsdemo/demo/convertor.js", kAddressBuffer};
inline constexpr ProfileKey kBaiduApiKey{kGoogleMap, "BaiduApiKey", "", kAddressBuffer};

// The true and false values of the flag keys.
inline constexpr const char* kOn = "1";
inline constexpr const char* kOff = "0";

}  // namespace SettingsSchema
