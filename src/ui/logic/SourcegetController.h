// The logic of the source choice dialog, without toolkit: its set-up (texts,
// drive list and preselection, the stored folder), the three choices (card,
// one file, a folder), the browsers, Apply and the close box. Apply only
// writes the owner's source state and, for a card, registers the card's
// source address with the owner's engine control 0; it opens nothing.
//
// The kind starts as 'C' at every set-up. UI thread. Nothing is owned but
// the drive lists; view, owner, engine, lister and settings file outlive it.
#pragma once

#include "ui/logic/ProfileFile.h"
#include "ui/logic/SourceDriveList.h"
#include "ui/logic/SourceState.h"
#include "ui/logic/SourcegetView.h"
#include "ui/logic/ZtEngine.h"

class SourcegetController {
public:
    SourcegetController(SourcegetView& view, SourceState& owner, ZtEngine& engine, DriveLister& lister,
                        ProfileFile& profile);

    // The set-up after the window's re-layout.
    void OnInitDialog();
    void OnDisk();
    void OnFile();
    void OnPath();
    void OnDriveSelChange();
    void OnFileBrowse();
    void OnFolderBrowse();
    void OnApply();
    void OnClose();

    char Kind() const { return m_chKind; }
    SourceDriveList& Drives() { return m_drives; }

private:
    void Choose(SourcegetCtl radio, char kind);

    SourcegetView& m_view;
    SourceState& m_owner;
    ZtEngine& m_engine;
    ProfileFile& m_profile;
    SourceDriveList m_drives;
    char m_chKind = 'C';
};
