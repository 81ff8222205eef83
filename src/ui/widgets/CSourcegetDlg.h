// The modal "Select Disk" dialog (template 210): the card password, the
// choice of the card in a removable drive, one AVI file or a folder, and
// Apply. A thin Qt view over SourcegetController: its controls are made in
// template order, laid out by CDlgDpiLayout at its set-up (the first time it
// is shown), and their signals go to the controller.
//
// The modal run ends with kIdOk after Apply and kIdCancel by the close box
// (which keeps the shown drive as the owner's source path) or Escape. Built
// but never shown, it still lists drives (EnumerateDrives). UI thread. The
// dialog owns its controls; owner, engine, lister, settings file and
// prompts are the caller's and outlive it.
#pragma once

#include <QDialog>
#include <QFont>

#include <memory>
#include <vector>

#include "ui/logic/SourceOwner.h"
#include "ui/logic/SourcegetController.h"
#include "ui/widgets/SourcegetPrompts.h"
#include "ui/logic/SourcegetView.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CSourcegetDlg : public QDialog, public SourcegetView {
    Q_OBJECT
public:
    // prompts: nullptr for the real message boxes and browsers.
    CSourcegetDlg(SourceOwner& owner, ZtEngine& engine, DriveLister& lister, ProfileFile& profile,
                  QWidget* parent = nullptr, SourcegetPrompts* prompts = nullptr);
    ~CSourcegetDlg() override;

    int EnumerateDrives() { return m_controller.Drives().EnumerateDrives(); }
    const std::vector<STRUCT_SOURCE>& UsableDrives() { return m_controller.Drives().UsableDrives(); }
    int QueryStorageDeviceNumber(char letter, int* device, int* partition)
    {
        return m_controller.Drives().QueryStorageDeviceNumber(letter, device, partition);
    }
    SourcegetController& Controller() { return m_controller; }

    // The control of an id (nullptr for an unknown one).
    QWidget* Control(SourcegetCtl id) const;

    void setVisible(bool visible) override;
    void reject() override;

    // SourcegetView.
    void SetCaption(const std::string& text) override;
    void SetControlText(SourcegetCtl id, const std::string& text) override;
    std::string ControlText(SourcegetCtl id) const override;
    void EnableControl(SourcegetCtl id, bool enable) override;
    void CheckChoice(SourcegetCtl radio) override;
    bool IsChecked(SourcegetCtl radio) const override;
    void AddDrive(const std::string& root) override;
    void SelectDrive(int index) override;
    int SelectedDrive() const override;
    std::string DisplayedDrive() const override;
    void ShowMessage(int textId, Icon icon) override;
    bool ChooseFile(std::string* path) override;
    bool ChooseFolder(const std::string& title, const std::string& start, std::string* path) override;
    void EndDialog(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void OnInitDialog();
    // Fits the control's text into its room (ControlTextFit) once the
    // template layout has given the controls their sizes and font.
    void FitText(QWidget* control);

    SourcegetController m_controller;
    SourcegetPrompts* m_prompts;
    std::unique_ptr<SourcegetPrompts> m_ownPrompts;
    bool m_initialised = false;
    bool m_laidOut = false;
    QFont m_controlFont;

    QLineEdit* m_password = nullptr;
    QRadioButton* m_disk = nullptr;
    QComboBox* m_driveList = nullptr;
    QRadioButton* m_file = nullptr;
    QLineEdit* m_filePath = nullptr;
    QPushButton* m_fileBrowse = nullptr;
    QRadioButton* m_path = nullptr;
    QLineEdit* m_folderPath = nullptr;
    QPushButton* m_folderBrowse = nullptr;
    QPushButton* m_apply = nullptr;
    QLabel* m_label = nullptr;
    QButtonGroup* m_choices = nullptr;
};
