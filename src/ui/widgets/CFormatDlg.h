// The ToolBox dialog (template 207): its widgets, built in the template's
// order and laid out from it, and the wiring of their signals to the
// ToolBox's logic (FormatDlgLogic), which does all the deciding. The dialog
// is the logic's view; the logic's workers reach it only through the
// dialog's hand-off to the UI thread.
//
// The main window constructs one to run it modally (DoModal), or keeps one
// unshown for the card password checks, the backup-folder choice and the
// repair. UI thread only. The dialog owns its widgets, the logic, the
// hand-off and the real services it was not given; the owner and any given
// services are the caller's and outlive it.
#pragma once

#include <QDialog>

#include <map>
#include <memory>

#include "ui/logic/FormatDlgLogic.h"
#include "ui/logic/FormatDlgView.h"

class DriveLister;
class ProfileFile;
class QtToolBoxHandOff;
class ToolBoxChooser;
class ToolBoxMessages;
class ToolBoxOwner;
class ZtEngine;

class CFormatDlg : public QDialog, public FormatDlgView {
    Q_OBJECT
public:
    // Services left null are the real ones: the flat engine
    // (ZtEngineForwarder; the main window passes its own engine), message
    // boxes, file dialogs, "Default_Folder.ini" and the drive table. Every
    // card tool call is made on the owner's engine control 0.
    struct Services {
        ZtEngine* engine = nullptr;
        ToolBoxMessages* messages = nullptr;
        ToolBoxChooser* chooser = nullptr;
        ProfileFile* settings = nullptr;
        DriveLister* drives = nullptr;
    };

    explicit CFormatDlg(ToolBoxOwner& owner, QWidget* parent = nullptr);
    CFormatDlg(ToolBoxOwner& owner, QWidget* parent, const Services& services);
    ~CFormatDlg() override;

    // Opens the ToolBox (OnInitDialog) and runs it modally; the result is
    // kIdOk when it closed.
    int DoModal();
    // The opening without the modal run (for a window shown otherwise).
    void OnInitDialog() { m_logic->OnInitDialog(); }

    FormatDlgLogic& Logic() { return *m_logic; }
    bool CheckCardPassword(const std::string& root, const std::string& password)
    {
        return m_logic->CheckCardPassword(root, password);
    }
    bool VerifyCardPassword(const std::string& root, const std::string& password)
    {
        return m_logic->VerifyCardPassword(root, password);
    }
    void SelectBackupFolder() { m_logic->SelectBackupFolder(); }
    void OnRepair() { m_logic->OnRepair(); }
    int CardRewritten() const { return m_logic->CardRewritten(); }

    // The widget of a control id, or null.
    QWidget* Control(int id) const;

    // --- FormatDlgView ---
    void SetCaption(const std::string& text) override;
    void SetControlText(int id, const std::string& text) override;
    std::string ControlText(int id) const override;
    void ShowControl(int id, bool show) override;
    void EnableControl(int id, bool enable) override;
    void MoveControl(int id, int x, int y) override;
    void SetControlGeometry(int id, int x, int y, int width, int height) override;
    void SetListItems(int id, const std::vector<std::string>& items) override;
    void SetListSelection(int id, int index) override;
    int ListSelection(int id) const override;
    bool IsChecked(int id) const override;
    void SetChecked(int id, bool checked) override;
    void SetSliderRange(int id, int lower, int upper) override;
    int SliderPos(int id) const override;
    void SetProgressPos(int position) override;
    void SetProgressBarColor(uint32_t colorRef) override;
    void ApplyTemplateLayout() override;
    void RestoreLayout() override;
    void EnableWindow(bool enable) override;
    void ResizeWindow(int width, int height) override;
    void EndDialog(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void CreateControls();
    void Connect();
    // Fits the control's text into its room (ControlTextFit) once the
    // template layout has been applied.
    void FitText(QWidget* control);

    struct Layout;
    std::unique_ptr<Layout> m_layout;
    std::map<int, QWidget*> m_controls;
    std::unique_ptr<QtToolBoxHandOff> m_handOff;
    std::unique_ptr<ZtEngine> m_ownEngine;
    std::unique_ptr<ToolBoxMessages> m_ownMessages;
    std::unique_ptr<ToolBoxChooser> m_ownChooser;
    std::unique_ptr<ProfileFile> m_ownSettings;
    std::unique_ptr<DriveLister> m_ownDrives;
    std::unique_ptr<FormatDlgLogic> m_logic;
};
