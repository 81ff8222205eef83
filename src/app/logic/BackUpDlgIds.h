// Named ids of the backup dialog (template 186): its controls and texts.
// Some numbers mean other controls in the main window (1003, 1010, 1034).
// Plain constants.
#pragma once

namespace BackUpCtl {
constexpr int SaveFile = 1003;  // button: save (or the mode's command)
constexpr int SaveAll = 1020;   // check box: every row
constexpr int List = 1019;      // the files, with check boxes
constexpr int SizeText = 1034;  // static: size of the checked files
constexpr int Title = 1140;     // static: the dialog's caption on the skin
// Kept hidden; calls on them change nothing visible.
constexpr int SecondList = 1022;
constexpr int Progress = 1061;
constexpr int Format = 1049;  // combo "REC files" / "AVI files"
constexpr int Select = 1005;
constexpr int PathEdit = 1010;
constexpr int ChannelGroup = 1131;
constexpr int Channel1 = 1094;
constexpr int Channel2 = 1129;
constexpr int BothChannels = 1130;
constexpr int ModeGroup = 1139;
constexpr int VideoList = 1137;
constexpr int GpsLogExport = 1138;
constexpr int DateFrom = 1056;
constexpr int TimeFrom = 1057;
constexpr int DateTo = 1058;
constexpr int TimeTo = 1059;
constexpr int Edit1 = 1006;
constexpr int Edit2 = 1007;
constexpr int Edit3 = 1008;
constexpr int Edit4 = 1009;
constexpr int Edit5 = 1073;
}  // namespace BackUpCtl

namespace BackUpText {
constexpr int Caption = 421;
constexpr int SaveFile = 422;
constexpr int SaveAll = 423;
constexpr int Channel = 424;
constexpr int Channel1 = 425;
constexpr int Channel2 = 426;
constexpr int BothChannels = 427;
constexpr int Repair = 172;
constexpr int RepairAll = 173;
constexpr int Delete = 349;
constexpr int DeleteAll = 350;
constexpr int Unlock = 32791;
constexpr int UnlockAll = 32797;
constexpr int Kml = 141;
constexpr int KmlAll = 140;
constexpr int ColumnId = 453;
constexpr int ColumnStart = 103;
constexpr int ColumnEnd = 104;
constexpr int SelectFile = 303;
constexpr int Warning = 147;
}  // namespace BackUpText
