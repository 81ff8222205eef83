// The payload of WM_SNAPSHOT_FAILED: a snapshot that wrote no file. Made on
// the thread that drew the frame (the play thread, or the UI thread during
// a repaint); owned by the receiver of the message, which deletes it
// (FreeNotifyPayload for a message that is dropped).
#pragma once

#include <string>

struct SnapshotFailure {
    std::string name;  // the file name the snapshot was to have
    int error = 0;     // the system's error number of the failed write, 0 when none
};
