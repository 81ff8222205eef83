// What the ToolBox's logic sees of its window: the controls of template 207
// by id. The Qt dialog implements it over its widgets, the tests over a
// table. Called on the UI thread only; the logic never keeps a widget.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class FormatDlgView {
public:
    virtual ~FormatDlgView() = default;

    virtual void SetCaption(const std::string& text) = 0;
    // Label, button, group or edit text; for a drop-down list its displayed
    // text (the selected item's, empty without a selection).
    virtual void SetControlText(int id, const std::string& text) = 0;
    virtual std::string ControlText(int id) const = 0;
    virtual void ShowControl(int id, bool show) = 0;
    virtual void EnableControl(int id, bool enable) = 0;
    // Client pixels; MoveControl keeps the size.
    virtual void MoveControl(int id, int x, int y) = 0;
    virtual void SetControlGeometry(int id, int x, int y, int width, int height) = 0;

    // Lists: replacing the items leaves no item selected; index -1 is none.
    virtual void SetListItems(int id, const std::vector<std::string>& items) = 0;
    virtual void SetListSelection(int id, int index) = 0;
    virtual int ListSelection(int id) const = 0;

    virtual bool IsChecked(int id) const = 0;
    virtual void SetChecked(int id, bool checked) = 0;

    virtual void SetSliderRange(int id, int lower, int upper) = 0;
    virtual int SliderPos(int id) const = 0;

    // The progress bar 1061: position 0..100 and the colour of its filled
    // part (red in the low byte).
    virtual void SetProgressPos(int position) = 0;
    virtual void SetProgressBarColor(uint32_t colorRef) = 0;

    // Lays the controls out from template 207 at 96 DPI; RestoreLayout
    // gives the dialog its previous font back at the end of the opening.
    virtual void ApplyTemplateLayout() = 0;
    virtual void RestoreLayout() = 0;

    virtual void EnableWindow(bool enable) = 0;
    // The window's client size in pixels, at its present place.
    virtual void ResizeWindow(int width, int height) = 0;
    virtual void EndDialog(int result) = 0;
};
