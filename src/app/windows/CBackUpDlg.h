// The backup dialog (template 186): a skinned dialog with the files of the
// selected group (or the damaged files, for a repair) in a check-box list,
// SaveAll, the size of the checked files and the mode's command button. Its
// widgets are built in the template's order and laid out from it; the
// logic (BackUpDlgLogic) does all the deciding and starts the job through
// the main window's group operations. The controls the dialog keeps hidden
// exist hidden.
//
// The main window constructs one per command and runs it modally (DoModal).
// UI thread only. The dialog owns its widgets and the logic; the group
// operations are the caller's and outlive it.
#pragma once

#include <QFont>

#include <map>
#include <memory>

#include "app/logic/BackUpDlgLogic.h"
#include "app/logic/BackUpDlgView.h"
#include "ui/widgets/CLmSkinDialog.h"

class CColorListCtrl;
class GroupOperations;
class QLabel;

class CBackUpDlg : public CLmSkinDialog, public BackUpDlgView {
    Q_OBJECT
public:
    explicit CBackUpDlg(GroupOperations& ops, QWidget* parent = nullptr);
    ~CBackUpDlg() override;

    // Opens the dialog (OnInitDialog) and runs it modally; MainView::kOk
    // when it closed.
    int DoModal();
    // The opening without the modal run; false when it ended at once.
    bool OnInitDialog();

    BackUpDlgLogic& Logic() { return *m_logic; }
    QWidget* Control(int id) const;
    CColorListCtrl* FileList() const { return m_list; }

    // --- BackUpDlgView ---
    void SetCaption(const std::string& text) override;
    void SetControlText(int id, const std::string& text) override;
    void ShowControl(int id, bool show) override;
    void EnableControl(int id, bool enable) override;
    void SetChecked(int id, bool checked) override;
    bool IsChecked(int id) const override;
    void SetComboItems(int id, const std::vector<std::string>& items, int selection) override;
    void SetProgressRange(int id, int lower, int upper, int position) override;
    void AddColumn(const std::string& title, int width) override;
    int AddRow(const std::string& id, const std::string& start, const std::string& end, int image) override;
    int RowCount() const override;
    bool IsRowChecked(int row) const override;
    void SetRowChecked(int row, bool checked) override;
    void MessageBox(const std::string& text, const std::string& caption, MainView::Icon icon) override;
    void Invalidate() override { update(); }
    void EndDialog(int result) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void CreateControls();
    // Fits the control's text into its room (ControlTextFit) once the
    // template layout has given the controls their sizes and fonts.
    void FitText(QWidget* control);

    std::map<int, QWidget*> m_controls;
    CColorListCtrl* m_list = nullptr;
    QLabel* m_title = nullptr;
    // The fonts the texts have when they fit: the title's, the others'.
    bool m_laidOut = false;
    QFont m_titleFont;
    QFont m_controlFont;
    bool m_ended = false;
    int m_result = 0;
    bool m_adding = false;
    std::unique_ptr<BackUpDlgLogic> m_logic;
};
