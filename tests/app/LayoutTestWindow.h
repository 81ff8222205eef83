// A main window for the layout's window tests: a frameless top-level
// widget on the skin background holding the controls the layout places
// (display, recordings list, file grid, both sliders, progress bar, volume
// icon, link label and the 26 skin buttons), answering the layout's calls
// through the Qt adapters, and a panel widget that stands for the G-sensor
// window (made, docked and floated as the panel toggle does).
//
// The window owns every control and the panel.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>

#include "app/logic/CObjLayout.h"
#include "app/logic/LayoutOwner.h"
#include "app/windows/QtLayoutGeometry.h"
#include "app/windows/QtLayoutList.h"
#include "app/windows/QtLayoutWidget.h"
#include "ui/widgets/CBitmapSlider.h"
#include "ui/widgets/CColorCStatic.h"
#include "ui/widgets/CColorListCtrl.h"
#include "ui/widgets/CGridCtrl.h"
#include "ui/widgets/CLmSkinButton.h"
#include "ui/widgets/CLmSkinDialog.h"
#include "ui/widgets/CTextProgressCtrl.h"
#include "ui/widgets/GdiDraw.h"
#include "ui/widgets/SkinArt.h"

namespace layout_test {

// The layout never touches a widget directly: it asks this owner for a window, gets an adapter,
// and the adapter drives the Qt widget. Tests set up through SetUp or CreatePanel and then read
// the widgets' geometry through the public pointers. The widgets belong to Qt's parent tree, the
// adapters to this class.
class LayoutTestWindow : public CLmSkinDialog, public LayoutOwner {
public:
    LayoutTestWindow() : m_self(this)
    {
        // Without a frame the outer and client rectangles are the same, so frameGeometry can be
        // compared with the layout's body rectangle.
        setWindowFlag(Qt::FramelessWindowHint, true);
        SetSkinBitmap(148);
        SetRoundCorners(11, 11);
        m_p_ui_set = layout.UiSet();
        layout.Grid().SetShown(true);
        layout.List().SetShown(true);
        layout.Map().SetShown(false);
        layout.GSensor().SetShown(false);
        display = new CColorCStatic(this);
        display->SetFillColor(0x000000);
        list = new CColorListCtrl(this);
        list->setColumnCount(5);
        list->setHeaderLabels({"ID", "Resolution", "StartTime", "Length", "Estimate Size"});
        grid = new CGridCtrl(this);
        grid->SetColumnCount(2);
        grid->SetFixedRowCount(1);
        position = new CBitmapSlider(this, LayoutId::kPositionSlider);
        position->SetBitmapChannel(341, 344);
        position->SetBitmapThumb(347, 348, true, 0xFF000000u);
        position->SetDrawFocusRect(false);
        position->SetRange(0, 100);
        position->SetPos(30);
        volume = new CBitmapSlider(this, LayoutId::kVolumeSlider);
        volume->SetBitmapChannel(190, 191, true, 0xFF000000u);
        volume->SetBitmapThumb(192, 194);
        volume->SetDrawFocusRect(false);
        volume->SetRange(0, 10);
        volume->SetPageSize(25);
        volume->SetPos(10);
        progress = new CTextProgressCtrl(this);
        volumeIcon = new QLabel(this);
        volumeIcon->setPixmap(QPixmap::fromImage(velkor::skin::LoadSkinIcon(191)));
        link = new QLabel("link", this);
        for (const LayoutButtonSkin& skin : kLayoutButtonSkins) {
            auto* b = new CLmSkinButton(this);
            b->resize(10, 10);
            // Widget and adapter are stored under the same id: tests look in buttons, the layout
            // in m_buttonAdapters.
            buttons[skin.id] = b;
            m_buttonAdapters[skin.id] = std::make_unique<QtLayoutButton<CLmSkinButton>>(b);
        }
        // The adapters are made after the widgets they wrap, and all before Build can ask for
        // them.
        m_display = std::make_unique<QtLayoutWindow>(display);
        m_list = std::make_unique<QtLayoutList>(list);
        m_grid = std::make_unique<QtLayoutGrid<CGridCtrl>>(grid);
        m_position = std::make_unique<QtLayoutSlider<CBitmapSlider>>(position);
        m_volume = std::make_unique<QtLayoutSlider<CBitmapSlider>>(volume);
        m_progress = std::make_unique<QtLayoutProgress<CTextProgressCtrl>>(progress);
        m_volumeIcon = std::make_unique<QtLayoutWindow>(volumeIcon);
        m_link = std::make_unique<QtLayoutWindow>(link);
    }

    ~LayoutTestWindow() override
    {
        // A floating panel has no parent to delete it.
        delete panel.data();
    }

    // Set-up's layout calls: Build with its pass, then two passes.
    void SetUp()
    {
        layout.Build(this);
        layout.Relayout(true);
        layout.Relayout(true);
    }

    // Makes the panel as the G-sensor toggle does: a dialog of the main
    // window without caption, docked and shown.
    void CreatePanel()
    {
        auto* dialog = new QDialog(this);
        // A child widget does not paint its own background by default, so without this the palette
        // colour would be lost once the panel is docked.
        dialog->setAutoFillBackground(true);
        QPalette pp = dialog->palette();
        pp.setColor(QPalette::Window, QColor::fromRgb(velkor::gdi::ColorRefToRgb(0x281414)));
        dialog->setPalette(pp);
        // The height of 54 matters: the window checks expect it both docked and floating.
        dialog->resize(600, 54);
        // The pointer and its adapter must both be set before Relayout, because
        // LayoutGSensorWindow answers null while panel is empty.
        panel = dialog;
        m_panel = std::make_unique<QtLayoutWindow>(dialog);
        m_panel->RemoveFrame();
        layout.GSensor().SetFloatingFlag(false);
        layout.GSensor().SetShown(true);
        layout.Relayout(true);
        // Qt hides a widget whose parent or window flags change, so the panel is shown last, after
        // the pass that may dock it.
        dialog->show();
    }

    CObjLayout layout;
    CColorCStatic* display = nullptr;
    CColorListCtrl* list = nullptr;
    CGridCtrl* grid = nullptr;
    CBitmapSlider* position = nullptr;
    CBitmapSlider* volume = nullptr;
    CTextProgressCtrl* progress = nullptr;
    QLabel* volumeIcon = nullptr;
    QLabel* link = nullptr;
    std::map<int, CLmSkinButton*> buttons;
    // Turns null by itself when the widget is deleted, so LayoutGSensorWindow stops handing out an
    // adapter to a widget that is gone.
    QPointer<QWidget> panel;

    CObjLayout& GetLayout() override { return layout; }
    LayoutWindow* LayoutSelf() override { return &m_self; }
    LayoutWindow* LayoutControl(int id) override
    {
        if (id == LayoutId::kDisplay) return m_display.get();
        if (id == LayoutId::kLinkLabel) return m_link.get();
        return nullptr;
    }
    LayoutButton* LayoutSkinButton(int id) override
    {
        auto it = m_buttonAdapters.find(id);
        return it == m_buttonAdapters.end() ? nullptr : it->second.get();
    }
    LayoutSlider* LayoutBitmapSlider(int id) override
    {
        if (id == LayoutId::kPositionSlider) return m_position.get();
        if (id == LayoutId::kVolumeSlider) return m_volume.get();
        return nullptr;
    }
    LayoutProgress* LayoutProgressBar() override { return m_progress.get(); }
    LayoutList* LayoutRecordList() override { return m_list.get(); }
    LayoutGrid* LayoutFileGrid() override { return m_grid.get(); }
    LayoutWindow* LayoutVolumeIcon() override { return m_volumeIcon.get(); }
    // There is no map widget here, in line with the map's shown flag being false from the
    // constructor on.
    LayoutWindow* LayoutMapWindow() override { return nullptr; }
    LayoutWindow* LayoutGSensorWindow() override { return panel ? m_panel.get() : nullptr; }
    LayoutSize LayoutScreenSize() override { return QtLayoutGeometry::PrimaryScreenSize(); }
    LayoutRect LayoutAvailableArea() override { return QtLayoutGeometry::PrimaryAvailableArea(); }
    LayoutSize LayoutBitmapSize(unsigned id) override { return QtLayoutGeometry::SkinBitmapSize(id); }
    void LayoutSetTextColor(uint32_t) override {}
    // Gives the grid rows for its present height: 531 gives 508 / 24 = 21, plus 1 makes 22 rows,
    // and 477 gives 19. A height under 23 still gives 1, as the division rounds toward zero.
    void RefillGrid() override { grid->SetRowCount((grid->height() - 23) / 24 + 1); }
    void UpdatePlayButton() override {}

private:
    // As members, the adapters are destroyed before the base destructor deletes the child controls
    // they wrap.
    QtLayoutWindow m_self;
    std::unique_ptr<QtLayoutWindow> m_display, m_volumeIcon, m_link, m_panel;
    std::unique_ptr<QtLayoutList> m_list;
    std::unique_ptr<QtLayoutGrid<CGridCtrl>> m_grid;
    std::unique_ptr<QtLayoutSlider<CBitmapSlider>> m_position, m_volume;
    std::unique_ptr<QtLayoutProgress<CTextProgressCtrl>> m_progress;
    std::map<int, std::unique_ptr<QtLayoutButton<CLmSkinButton>>> m_buttonAdapters;
};

}  // namespace layout_test
