// The group operations' part of the main window on Qt: the check boxes,
// texts and images of the recordings list's rows, the job progress bar, the
// ToolBox's backup-folder browser (on a ToolBox that is never shown) and
// the modal backup dialog. The main window forwards its MainView calls of
// that part here. UI thread only; the window, its controls and its logic
// are the window's and outlive this object, which owns nothing.
#pragma once

#include <functional>
#include <string>

class MainController;
class ProfileFile;
class QTreeWidget;
class QWidget;

class QtGroupOperationsView {
public:
    // control: the window's widget of a control id (null when it has none).
    QtGroupOperationsView(QWidget* window, MainController& controller, std::function<QWidget*(int)> control);

    // The window's settings file, where the backup-folder browser stores the
    // chosen folder (null: the ToolBox's default file).
    void SetSettings(ProfileFile* settings) { m_settings = settings; }

    int ListRowCount() const;
    bool IsListRowChecked(int row) const;
    void SetListRowChecked(int row, bool checked);
    std::string ListRowText(int row) const;
    void SetListRowText(int row, const std::string& text);
    void SetListRowImage(int row, int image);
    void ShowProgress(bool show);
    void SetProgressPos(int position);
    void SelectBackupFolder();
    void RunBackupDialog();

private:
    QTreeWidget* List() const;

    QWidget* m_window;
    MainController& m_controller;
    std::function<QWidget*(int)> m_control;
    ProfileFile* m_settings = nullptr;
};
