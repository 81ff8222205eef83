// What the backup dialog's logic sees of its window: the controls of
// template 186 by id, the file list's columns, rows and check boxes, a
// message box and the end of the dialog. CBackUpDlg implements it over its
// widgets, tests over tables. UI thread only; texts are UTF-8.
#pragma once

#include <string>
#include <vector>

#include "app/logic/MainView.h"

class BackUpDlgView {
public:
    virtual ~BackUpDlgView() = default;

    virtual void SetCaption(const std::string& text) = 0;
    virtual void SetControlText(int id, const std::string& text) = 0;
    virtual void ShowControl(int id, bool show) = 0;
    virtual void EnableControl(int id, bool enable) = 0;
    virtual void SetChecked(int id, bool checked) = 0;
    virtual bool IsChecked(int id) const = 0;
    virtual void SetComboItems(int id, const std::vector<std::string>& items, int selection) = 0;
    virtual void SetProgressRange(int id, int lower, int upper, int position) = 0;

    // The file list (1019).
    virtual void AddColumn(const std::string& title, int width) = 0;
    // Appends a row of three texts with image `image` in its first cell;
    // answers its index.
    virtual int AddRow(const std::string& id, const std::string& start, const std::string& end, int image) = 0;
    virtual int RowCount() const = 0;
    virtual bool IsRowChecked(int row) const = 0;
    virtual void SetRowChecked(int row, bool checked) = 0;

    virtual void MessageBox(const std::string& text, const std::string& caption, MainView::Icon icon) = 0;
    virtual void Invalidate() = 0;
    virtual void EndDialog(int result) = 0;
};
