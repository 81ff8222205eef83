// What the source choice logic asks of its window: the controls of template
// 210 by id, the message boxes, the file and folder browsers, and the end of
// the modal run. CSourcegetDlg is the Qt one; tests script their own. UI
// thread.
#pragma once

#include <string>

#include "ui/logic/SourcegetDlgTemplate.h"

class SourcegetView {
public:
    enum class Icon { Information, Warning };
    static constexpr int kIdOk = 1;
    static constexpr int kIdCancel = 2;

    virtual ~SourcegetView() = default;

    virtual void SetCaption(const std::string& text) = 0;
    // Label, radio and button texts, and the edits' contents.
    virtual void SetControlText(SourcegetCtl id, const std::string& text) = 0;
    virtual std::string ControlText(SourcegetCtl id) const = 0;
    virtual void EnableControl(SourcegetCtl id, bool enable) = 0;
    // Checks one of the radios Disk, File and Path and unchecks the others.
    virtual void CheckChoice(SourcegetCtl radio) = 0;
    virtual bool IsChecked(SourcegetCtl radio) const = 0;

    virtual void AddDrive(const std::string& root) = 0;
    virtual void SelectDrive(int index) = 0;
    virtual int SelectedDrive() const = 0;  // -1 for none
    virtual std::string DisplayedDrive() const = 0;

    // A message box with a string-table text.
    virtual void ShowMessage(int textId, Icon icon) = 0;
    // The file browser for AVI files: false when cancelled.
    virtual bool ChooseFile(std::string* path) = 0;
    // The folder browser, starting at start: false when cancelled.
    virtual bool ChooseFolder(const std::string& title, const std::string& start, std::string* path) = 0;

    virtual void EndDialog(int result) = 0;
};
