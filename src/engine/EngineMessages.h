// The engine's reports to its notify window, in one place: for each message
// what wParam and lParam carry, which thread posts it, and who frees a heap
// payload. Every engine message goes through ZTCtrl::PostNotify (or
// SendNotify, which posts as well), so wParam is always the engine control.
//
// Payloads: four messages carry a heap object in lParam that the receiver
// owns (WM_GPS_SAMPLE, WM_GSENSOR_DATA, WM_GSENSOR_HEADER,
// WM_SNAPSHOT_FAILED). A receiver that handles one takes the object over
// and deletes it as its own type; every message that is dropped instead (a
// queue drained at shutdown, a message nobody handles, a post with no
// notify target) goes to FreeNotifyPayload, which frees whatever the
// message owns and leaves every other lParam alone.
// All other lParams are plain values or pointers the engine keeps.
//
// Threads: posted from the play thread, the reader thread, the job thread,
// the card monitor thread or the UI thread (see each line);
// FreeNotifyPayload may run on any thread, once per message.
#pragma once

#include <cstdint>

// lParam 0. File player: the play list has played to its end (play thread).
constexpr uint32_t WM_PLAY_ENDED = 8024;
// lParam 0. Card jobs when they end (job thread).
constexpr uint32_t WM_JOB_FINISHED = 8025;
// lParam 0. Card jobs, one per unit of work (job thread).
constexpr uint32_t WM_JOB_PROGRESS = 8026;
// lParam: the list index of the file that has become current. File player
// (play thread, or the reader thread for a file that was skipped).
constexpr uint32_t WM_PLAY_NEXT = 8027;
// lParam: a heap _GpsValEntry (engine/GpsValEntry.h), owned by the receiver.
// Video output, the frame shown carries a GPS state of valid or invalid
// (the thread that presents it: the play thread, or the UI thread when a
// player that is not playing shows a frame).
constexpr uint32_t WM_GPS_SAMPLE = 8031;
// lParam: a negative code, -9 for a card job that answered false. Card-job
// worker (job thread).
constexpr uint32_t WM_PLAYER_ERROR = 8032;
// lParam 0. Repair job (job thread).
constexpr uint32_t WM_REPAIR_COMPLETE = 8033;
// lParam 0. Video output, the frame shown clears the GPS state (as above).
constexpr uint32_t WM_GPS_CLEAR = 8034;
// lParam: a heap GSensorSampleArray (engine/GSensorTrack.h), owned by the
// receiver. File player after reading a file's G-sensor samples (the thread
// that opened the file).
constexpr uint32_t WM_GSENSOR_DATA = 8035;
// lParam: a heap GSensorHeader (media/GSensorHeader.h), owned by the
// receiver; its sample byte count is 0 when the file has none. File player
// after reading a file's G-sensor samples and when a file is closed.
constexpr uint32_t WM_GSENSOR_HEADER = 8036;
// lParam: the frame index of the frame shown (video output), or the
// player's position value (file player on position events).
constexpr uint32_t WM_PLAY_POSITION = 8037;
// lParam: the file's total frame count. File player on stream information.
constexpr uint32_t WM_POSITION_RANGE = 8038;
// lParam 0. File player on stream information.
constexpr uint32_t WM_POSITION_REDRAW = 8039;
// lParam 0. The card-removal report of ZT_OpenDrive (card monitor thread).
constexpr uint32_t WM_SOURCE_LOST = 8043;
// lParam 0. Save job at its start (job thread).
constexpr uint32_t WM_SAVE_STARTED = 8044;
// lParam: the event mark, a pointer to the user block of the sound chunk
// that carried it, inside the play control's audio window. Owned by the
// engine: never freed by the receiver. File player (play thread).
constexpr uint32_t WM_EVENT_MARK = 8045;
// lParam: the string-table id of a text the main window shows with the
// information icon (a job thread shows no window). Card jobs (job thread).
constexpr uint32_t WM_JOB_NOTICE = 8046;
// WM_JOB_NOTICE's text for a save that could not write: "Make sure the disk
// capacity is adequate !!".
constexpr intptr_t JOB_NOTICE_DISK_FULL = 353;
// lParam: a heap SnapshotFailure (engine/SnapshotFailure.h), owned by the
// receiver: a snapshot that wrote no file. Engine control, from the drawing
// of the frame (the play thread, or the UI thread during a repaint).
constexpr uint32_t WM_SNAPSHOT_FAILED = 8047;

// Not engine messages: the tool windows' own reports to the main window,
// kept beside the engine's so that the ids stay apart. They carry no payload.
constexpr uint32_t WM_GSENSOR_CLOSED = 8040;
constexpr uint32_t WM_MAP_CLOSED = 8041;
constexpr uint32_t WM_DOCK_CHILD = 8042;

// True when the message's lParam is a heap payload its receiver owns.
constexpr bool NotifyOwnsPayload(uint32_t message)
{
    return message == WM_GPS_SAMPLE || message == WM_GSENSOR_DATA || message == WM_GSENSOR_HEADER ||
           message == WM_SNAPSHOT_FAILED;
}

// Frees what the message owns (nothing for a message without a payload or a
// null lParam). Call it exactly once for a message that is not handled.
void FreeNotifyPayload(uint32_t message, intptr_t lParam);
