// A main window for the layout's window tests: a frameless top-level
// widget on the skin background holding the controls the layout places
// (display, recordings list, file grid, both sliders, progress bar, volume
// icon, link label and the 26 skin buttons), answering the layout's calls
// through the Qt adapters, and a panel widget that stands for the G-sensor
// window (made, docked and floated as the panel toggle does).
//
// Controls whose own classes are not in this tree yet are small stand-ins
// with the same calls. The window owns every control and the panel.
#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTableWidget>
#include <QWidget>

#include <map>
#include <memory>

#include "app/CObjLayout.h"
#include "app/LayoutOwner.h"
#include "app/QtLayoutGeometry.h"
#include "app/QtLayoutList.h"
#include "app/QtLayoutWidget.h"
#include "ui/CColorListCtrl.h"
#include "ui/GdiDraw.h"
#include "ui/SkinArt.h"

namespace layout_test {

// A skin button: frame 0 of its strip, sized to one frame.
class StandInSkinButton : public QAbstractButton {
public:
    explicit StandInSkinButton(QWidget* parent) : QAbstractButton(parent) { }
    void SetSkin(unsigned id, short = 0, short = 0, short = 0, int = 0)
    {
        m_strip = velkor::skin::LoadSkinButtonBitmap(id);
        m_frame = QSize(m_strip.width() / 4, m_strip.height());
        resize(m_frame);
        update();
    }
    void GetFrameSize(int& w, int& h) const
    {
        w = m_frame.width();
        h = m_frame.height();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (!m_strip.isNull()) p.drawImage(QPoint(0, 0), m_strip, QRect(QPoint(0, 0), m_frame));
    }

private:
    QImage m_strip;
    QSize m_frame;
};

// A bitmap slider: its channel picture.
class StandInSlider : public QWidget {
public:
    explicit StandInSlider(QWidget* parent) : QWidget(parent) { }
    bool SetBitmapChannel(unsigned id, unsigned active, bool, uint32_t, int, int)
    {
        m_channel = velkor::skin::LoadSkinBitmap(id);
        m_channelId = id;
        m_activeId = active;
        update();
        return !m_channel.isNull();
    }
    unsigned ChannelId() const { return m_channelId; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (!m_channel.isNull()) p.drawImage(rect(), m_channel);
    }

private:
    QImage m_channel;
    unsigned m_channelId = 0;
    unsigned m_activeId = 0;
};

// A text progress bar.
class StandInProgress : public QWidget {
public:
    explicit StandInProgress(QWidget* parent) : QWidget(parent) { }
    void SetRange(int lower, int upper)
    {
        m_lower = lower;
        m_upper = upper;
    }
    void SetPos(int pos) { m_pos = pos; }
    void SetBarColor(uint32_t c) { m_bar = c; }
    void SetTextColor(uint32_t c) { m_text = c; }
    void SetTextBkColor(uint32_t c) { m_textBk = c; }
    void SetBkColor(uint32_t) { }
    uint32_t BarColor() const { return m_bar; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        const int span = m_upper - m_lower;
        const int filled = span > 0 ? width() * (m_pos - m_lower) / span : 0;
        p.fillRect(QRect(0, 0, filled, height()), QColor::fromRgb(velkor::gdi::ColorRefToRgb(m_bar)));
    }

private:
    int m_lower = 0, m_upper = 100, m_pos = 0;
    uint32_t m_bar = 0, m_text = 0, m_textBk = 0;
};

// The file grid: a two-column table.
class StandInGrid : public QTableWidget {
public:
    explicit StandInGrid(QWidget* parent) : QTableWidget(0, 2, parent) { }
    void SetGridBkColor(uint32_t c)
    {
        QPalette p = palette();
        p.setColor(QPalette::Base, QColor::fromRgb(velkor::gdi::ColorRefToRgb(c)));
        setPalette(p);
    }
    void SetGridLineColor(uint32_t c)
    {
        setStyleSheet(QString("QTableWidget { gridline-color: #%1; }")
                          .arg(velkor::gdi::ColorRefToRgb(c) & 0xFFFFFF, 6, 16, QLatin1Char('0')));
    }
};

class LayoutTestWindow : public QWidget, public LayoutOwner {
public:
    LayoutTestWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_self(this)
    {
        m_p_ui_set = layout.UiSet();
        layout.Grid().SetShown(true);
        layout.List().SetShown(true);
        layout.Map().SetShown(false);
        layout.GSensor().SetShown(false);
        m_background = velkor::skin::LoadSkinBackground(148);

        display = new QWidget(this);
        display->setAutoFillBackground(true);
        QPalette dp = display->palette();
        dp.setColor(QPalette::Window, Qt::black);
        display->setPalette(dp);
        list = new CColorListCtrl(this);
        list->setColumnCount(5);
        list->setHeaderLabels({"ID", "Resolution", "StartTime", "Length", "Estimate Size"});
        grid = new StandInGrid(this);
        position = new StandInSlider(this);
        volume = new StandInSlider(this);
        volume->SetBitmapChannel(190, 191, true, 0xFF000000u, 0, 0);
        progress = new StandInProgress(this);
        volumeIcon = new QLabel(this);
        volumeIcon->setPixmap(QPixmap::fromImage(velkor::skin::LoadSkinIcon(191)));
        link = new QLabel("link", this);
        for (const LayoutButtonSkin& skin : kLayoutButtonSkins) {
            auto* b = new StandInSkinButton(this);
            b->resize(10, 10);
            buttons[skin.id] = b;
            m_buttonAdapters[skin.id] = std::make_unique<QtLayoutButton<StandInSkinButton>>(b);
        }
        m_display = std::make_unique<QtLayoutWindow>(display);
        m_list = std::make_unique<QtLayoutList>(list);
        m_grid = std::make_unique<QtLayoutGrid<StandInGrid>>(grid);
        m_position = std::make_unique<QtLayoutSlider<StandInSlider>>(position);
        m_volume = std::make_unique<QtLayoutSlider<StandInSlider>>(volume);
        m_progress = std::make_unique<QtLayoutProgress<StandInProgress>>(progress);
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
        dialog->setAutoFillBackground(true);
        QPalette pp = dialog->palette();
        pp.setColor(QPalette::Window, QColor::fromRgb(velkor::gdi::ColorRefToRgb(0x281414)));
        dialog->setPalette(pp);
        dialog->resize(600, 54);
        panel = dialog;
        m_panel = std::make_unique<QtLayoutWindow>(dialog);
        m_panel->RemoveFrame();
        layout.GSensor().SetFloatingFlag(false);
        layout.GSensor().SetShown(true);
        layout.Relayout(true);
        dialog->show();
    }

    CObjLayout layout;
    QWidget* display = nullptr;
    CColorListCtrl* list = nullptr;
    StandInGrid* grid = nullptr;
    StandInSlider* position = nullptr;
    StandInSlider* volume = nullptr;
    StandInProgress* progress = nullptr;
    QLabel* volumeIcon = nullptr;
    QLabel* link = nullptr;
    std::map<int, StandInSkinButton*> buttons;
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
    LayoutWindow* LayoutMapWindow() override { return nullptr; }
    LayoutWindow* LayoutGSensorWindow() override { return panel ? m_panel.get() : nullptr; }
    LayoutSize LayoutScreenSize() override { return QtLayoutGeometry::PrimaryScreenSize(); }
    LayoutSize LayoutBitmapSize(unsigned id) override { return QtLayoutGeometry::SkinBitmapSize(id); }
    void LayoutSetTextColor(uint32_t) override { }
    void RefillGrid() override { grid->setRowCount((grid->height() - 23) / 24 + 1); }
    void UpdatePlayButton() override { }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (!m_background.isNull()) p.drawImage(rect(), m_background);
    }

private:
    QtLayoutWindow m_self;
    QImage m_background;
    std::unique_ptr<QtLayoutWindow> m_display, m_volumeIcon, m_link, m_panel;
    std::unique_ptr<QtLayoutList> m_list;
    std::unique_ptr<QtLayoutGrid<StandInGrid>> m_grid;
    std::unique_ptr<QtLayoutSlider<StandInSlider>> m_position, m_volume;
    std::unique_ptr<QtLayoutProgress<StandInProgress>> m_progress;
    std::map<int, std::unique_ptr<QtLayoutButton<StandInSkinButton>>> m_buttonAdapters;
};

}  // namespace layout_test
