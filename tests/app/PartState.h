// The tests' way into the state of the main window's parts: puts a part
// into the state a test starts from (a job running, a mode chosen), which
// the window reaches only through a run of commands and engine reports.
// Each part names PartState its friend; nothing but the tests uses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/GroupOperations.h"
#include "app/logic/MainController.h"
#include "app/logic/MainPanels.h"
#include "app/logic/RecordingsPart.h"
#include "app/logic/SourcesPart.h"
#include "app/logic/TransportPart.h"
#include "engine/GroupJob.h"

struct PartState {
    // The window's own state: the control state and the layout mode.
    static int& ControlState(MainController& c) { return c.m_nControlState; }
    static int& LayoutMode(MainController& c) { return c.m_nLayoutMode; }

    // Recordings: the records and indices as a fill or a click leaves them.
    static std::vector<STRUCT_REC_FILE>& RecFile(RecordingsPart& r) { return r.m_pRecFile; }
    static int& LastFileIndx(RecordingsPart& r) { return r.m_nLastFileIndx; }
    static int& SelItem(RecordingsPart& r) { return r.m_nSelItem; }
    static int& CurFileIndx(RecordingsPart& r) { return r.m_nCurFileIndx; }
    static int& MoveKind(RecordingsPart& r) { return r.m_nMoveKind; }
    static int& MoveCount(RecordingsPart& r) { return r.m_nMoveCount; }

    // Group operations: the job block, the job-running flag and the modes.
    static std::vector<GroupJob>& JobBlock(GroupOperations& ops) { return ops.m_pGroupJobs; }
    static void SetJobRunning(GroupOperations& ops, int running) { ops.m_bJobRunning = running; }
    static void SetModes(GroupOperations& ops, int del, int unlock, int repair, int kml)
    {
        ops.m_bDeleteMode = del;
        ops.m_bUnlockMode = unlock;
        ops.m_bRepairJob = repair;
        ops.m_bKmlMode = kml;
    }

    // Sources: the drive root, status, file count and password check an
    // open leaves.
    static std::string& DriveRoot(SourcesPart& s) { return s.m_strDriveRoot; }
    static std::string& Status(SourcesPart& s) { return s.m_strStatus; }
    static int& LoadedFiles(SourcesPart& s) { return s.m_nLoadedFiles; }
    static int& PasswordOk(SourcesPart& s) { return s.m_bPasswordOk; }

    // Transport: the pause, speed, slider-drag and repeat state as commands
    // and reports leave it.
    static int& Paused(TransportPart& t) { return t.m_bPaused; }
    static int& SpeedIndex(TransportPart& t) { return t.m_nSpeedIndex; }
    static int& SliderDrag(TransportPart& t) { return t.m_bSliderDrag; }
    static uint8_t& Repeat(TransportPart& t) { return t.m_bRepeat; }

    // Panels: a G-sensor copy of `samples` samples under a header that
    // announces `bytes`.
    static void SetGSensorCopy(MainPanels& panels, size_t samples, uint32_t bytes)
    {
        panels.m_pGSensorCopy = std::make_unique<GSensorSampleArray>(samples);
        panels.m_GSensorHeader.size = bytes;
    }
};
