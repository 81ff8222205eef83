// Control ids of the ToolBox dialog (template 207) and the messages its
// workers post to it. Plain constants shared by the ToolBox's logic, its
// widgets and the tests; no code.
#pragma once

#include <cstdint>

namespace FormatDlgId {

// Card operations
constexpr int kDriveList = 1049;
constexpr int kFormatCard = 1029;
constexpr int kRemoveFormat = 1030;
constexpr int kFwUpload = 1103;
constexpr int kFwUpload120M = 1124;
constexpr int kFwUpload125M = 1125;
constexpr int kFwSlotGroup = 1123;
constexpr int kFormatGroup = 1037;
constexpr int kProgress = 1061;

// Password
constexpr int kPasswordGroup = 1040;
constexpr int kOldPasswordLabel = 1045;
constexpr int kNewPasswordLabel = 1046;
constexpr int kConfirmPasswordLabel = 1047;
constexpr int kOldPassword = 1024;
constexpr int kNewPassword = 1025;
constexpr int kConfirmPassword = 1033;
constexpr int kPasswordSetting = 1000;

// Speed test
constexpr int kSpeedGroup = 1132;
constexpr int kSpeedTest = 1133;

// Backup folder
constexpr int kBackupGroup = 1038;
constexpr int kBackupFolder = 1010;
constexpr int kBackupSelect = 1104;

// Repair
constexpr int kRepairGroup = 1042;
constexpr int kRepair = 1004;

// Date and time
constexpr int kDateTimeGroup = 1043;
constexpr int kDate = 1027;
constexpr int kTime = 1028;

// Device settings
constexpr int kDeviceGroup = 1039;
constexpr int kVideoLabel = 1101;
constexpr int kResolutionLabel = 1099;
constexpr int kFrameRateLabel = 1100;
constexpr int kTvOutLabel = 1044;
constexpr int kResolution = 1097;
constexpr int kFrameRate = 1098;
constexpr int kTvOut = 1026;
constexpr int kDeviceSetting = 1001;
constexpr int kAudioLabel = 1106;
constexpr int kMicrophoneLabel = 1108;
constexpr int kMicrophone = 1107;
constexpr int kGSensorLabel = 1119;
constexpr int kAxisXLabel = 1112;
constexpr int kAxisYLabel = 1113;
constexpr int kAxisZLabel = 1114;
constexpr int kAxisXText = 1122;
constexpr int kAxisYText = 1129;
constexpr int kAxisZText = 1130;
constexpr int kSliderX = 1109;
constexpr int kSliderY = 1110;
constexpr int kSliderZ = 1111;
constexpr int kSliderXValue = 1115;
constexpr int kSliderYValue = 1036;
constexpr int kSliderZValue = 1116;

// Time zone
constexpr int kTimeZoneGroup = 1120;
constexpr int kTimeZoneList = 1117;
constexpr int kTimeZoneSetting = 1118;
constexpr int kTimeZoneText = 1134;

// Auto play
constexpr int kAutoPlayGroup = 1131;
constexpr int kAutoPlayList = 1135;
constexpr int kAutoPlayApply = 1136;

// Map
constexpr int kMapOptionsGroup = 1128;
constexpr int kMapList = 1126;
constexpr int kMapApply = 1127;
constexpr int kMapWindowGroup = 1041;
constexpr int kMapShowWindow = 1031;
constexpr int kMapDefaultVisible = 1032;
constexpr int kMapShowInfo = 1034;

// Language and About
constexpr int kLanguageGroup = 1137;
constexpr int kLanguageList = 1138;
constexpr int kLanguageApply = 1139;
constexpr int kAbout = 1013;

}  // namespace FormatDlgId

// Posted to the ToolBox by its workers when they end; wParam = the worker.
constexpr uint32_t WM_FORMAT_DONE = 9024;
constexpr uint32_t WM_SPEEDTEST_DONE = 9026;

namespace FormatDlgId {
// The ToolBox's dialog result when it closes.
constexpr int kIdOk = 1;
}  // namespace FormatDlgId
