// Named ids of the main window: its controls, the commands of its popup
// menu, the texts and bitmaps it uses. Control, text and bitmap ids live in
// separate namespaces because the same number means different things in
// each (191 is an icon, a bitmap and a text). Plain constants.
#pragma once

namespace MainCtl {
constexpr int List = 1034;
constexpr int Display1 = 1078;
constexpr int Display2 = 1079;
constexpr int Progress = 1010;
constexpr int Grid = 1033;
constexpr int PositionSlider = 1088;
constexpr int VolumeSlider = 1090;
constexpr int LinkLabel = 1136;
constexpr int Open = 32786;
constexpr int Stop = 1001;
constexpr int PausePlay = 1002;
constexpr int Fast = 1096;
constexpr int Slow = 1095;
constexpr int Save = 1003;
constexpr int Snapshot = 1004;
constexpr int ToolBox = 1014;
constexpr int Minimize = 1015;
constexpr int Exit = 1011;
// The sixteen skin buttons; the command range runs one further.
constexpr int SkinFirst = 1112;
constexpr int SkinLast = 1127;
constexpr int SkinCommandLast = 1128;
constexpr int Delete = 1112;
constexpr int Unlock = 1113;
constexpr int GSensor = 1114;
constexpr int Map = 1115;
constexpr int LargeView = 1116;
constexpr int MediumView = 1117;
constexpr int SmallView = 1118;
constexpr int SpeedKmh = 1119;
constexpr int SpeedMph = 1120;
constexpr int Repair = 1121;
constexpr int DockMap = 1122;
constexpr int DockGSensor = 1123;
constexpr int Kml = 1124;
constexpr int Rotate = 1125;
constexpr int Repeat = 1126;
constexpr int ColorAdjust = 1127;
}  // namespace MainCtl

// Commands of the video display's popup menu.
namespace MainMenu {
constexpr int Pause = 32860;
constexpr int Stop = 32861;
constexpr int Open = 32862;
constexpr int Snapshot = 32863;
constexpr int Fast = 32864;
constexpr int Slow = 32865;
constexpr int ToolBox = 32866;
constexpr int GoogleMap = 32815;
constexpr int GSensor = 32867;
constexpr int Pause2 = 32819;
constexpr int Fast2 = 32838;
constexpr int Slow2 = 32839;
constexpr int Ratio = 32822;
}  // namespace MainMenu

namespace MainText {
constexpr int ColumnId = 102;
constexpr int ColumnStartTime = 103;
constexpr int Pause = 107;
constexpr int Play = 108;
constexpr int Warning = 147;
constexpr int OnRepeat = 150;
constexpr int OffRepeat = 151;
constexpr int ColumnEstimateSize = 169;
constexpr int ColumnLength = 170;
constexpr int ColumnResolution = 171;
constexpr int MarkLocked = 174;   // " -Locked" after a group number in the list
constexpr int MarkDamaged = 175;  // " -Damaged"
constexpr int NotFormatted = 301;
constexpr int NoVideoData = 302;
constexpr int SettingFailed = 310;
constexpr int CheckDisk = 314;
constexpr int JobFailed = 328;
constexpr int DiskFull = 353;
constexpr int FileNotFound = 355;
constexpr int Overwrite = 356;
constexpr int NoPrivilege = 357;
constexpr int About = 411;
}  // namespace MainText

namespace MainBitmap {
constexpr int Pause = 152;
constexpr int Play = 153;
constexpr int Background = 148;
constexpr int Logo = 199;
constexpr int PositionChannel = 341;
constexpr int PositionChannelActive = 344;
constexpr int PositionThumb = 347;
constexpr int PositionThumbActive = 348;
constexpr int VolumeChannel = 190;
constexpr int VolumeChannelActive = 191;
constexpr int VolumeThumb = 192;
constexpr int VolumeThumbActive = 194;
constexpr int ListIcons = 165;
constexpr int RepeatOff = 257;
constexpr int RepeatOn = 258;
}  // namespace MainBitmap

// The About entry of the window menu.
constexpr int kSysCommandAbout = 16;
