// A layout window over a Qt widget (see LayoutWindow): QtLayoutWidget<Base>
// answers the window calls of Base for the widget it watches, and the
// typed adapters (QtLayoutButton, QtLayoutSlider, QtLayoutProgress,
// QtLayoutList, QtLayoutGrid) add the calls of their control. Each adapter
// watches its widget through a QPointer and does nothing once the widget is
// gone; it owns nothing. UI thread only.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "app/logic/LayoutWindow.h"
#include "app/windows/QtLayoutGeometry.h"

// The widget behind a Qt layout window, found from the LayoutWindow side.
class QtLayoutWidgetHandle {
public:
    // The result is a plain pointer that can be null, so callers test it and don't keep it beyond
    // the call.
    virtual QWidget* Widget() const = 0;

    // LayoutWindow and this class are unrelated types that meet only in the adapter object, so a
    // dynamic_cast has to cross from one to the other. A null window, or a LayoutWindow that is no
    // Qt adapter, gives null.
    static QWidget* WidgetOf(LayoutWindow* window)
    {
        auto* handle = dynamic_cast<QtLayoutWidgetHandle*>(window);
        return handle ? handle->Widget() : nullptr;
    }

protected:
    // Protected and not virtual: an adapter is never deleted through a pointer to this class, only
    // through its own type or Base.
    ~QtLayoutWidgetHandle() = default;
};

// Base decides which interface the adapter fulfils, and the second base lets WidgetOf find the
// widget again from a plain LayoutWindow pointer. Placement and frame calls go to QtLayoutGeometry
// with the raw pointer, which is null after the widget's end; the calls made on the widget here
// test the pointer first.
template <class Base>
class QtLayoutWidget : public Base, public QtLayoutWidgetHandle {
public:
    explicit QtLayoutWidget(QWidget* widget) : m_widget(widget) {}

    QWidget* Widget() const override { return m_widget.data(); }

    LayoutRect ScreenRect() const override { return QtLayoutGeometry::ScreenRect(m_widget.data()); }
    void Move(const LayoutRect& rect, bool repaint) override { QtLayoutGeometry::Move(m_widget.data(), rect, repaint); }
    void MoveFloating(const FloatingFrame& place, bool repaint) override
    {
        QtLayoutGeometry::MoveFloating(m_widget.data(), place, repaint);
    }
    LayoutMargins FrameMargins() const override { return QtLayoutGeometry::FrameMargins(m_widget.data()); }
    void Show(bool show) override { QtLayoutGeometry::Show(m_widget.data(), show); }
    bool HasThickFrame() const override { return QtLayoutGeometry::HasThickFrame(m_widget.data()); }
    void RemoveFrame() override { QtLayoutGeometry::RemoveFrame(m_widget.data()); }
    // The parent arrives as a layout window and is turned back into its QWidget. A null parent, or
    // one that isn't a Qt adapter, reaches QtLayoutGeometry as null.
    void MakeChild(LayoutWindow* parent) override
    {
        QtLayoutGeometry::MakeChild(m_widget.data(), QtLayoutWidgetHandle::WidgetOf(parent));
    }
    void MakePopup(LayoutWindow* owner) override
    {
        QtLayoutGeometry::MakePopup(m_widget.data(), QtLayoutWidgetHandle::WidgetOf(owner));
    }
    // Qt keeps a single flag here and no count, so one unlock ends the lock however many lock
    // calls came before it.
    void LockUpdates(bool lock) override
    {
        if (m_widget) m_widget->setUpdatesEnabled(!lock);
    }
    void SetTitle(const std::string& title) override
    {
        if (m_widget) m_widget->setWindowTitle(QString::fromStdString(title));
    }
    void SetToolTip(const std::string& text) override
    {
        if (m_widget) m_widget->setToolTip(QString::fromStdString(text));
    }
    // The rectangle is in the widget's own coordinates, and null means the whole widget. update()
    // only schedules the painting, so several calls in a row can end in one repaint. The second
    // argument has no effect here.
    void Invalidate(const LayoutRect* rect, bool) override
    {
        if (!m_widget) return;
        if (rect)
            m_widget->update(QRect(rect->left, rect->top, rect->Width(), rect->Height()));
        else
            m_widget->update();
    }

protected:
    // Becomes null by itself when the widget is destroyed, whoever deletes it.
    QPointer<QWidget> m_widget;
};

using QtLayoutWindow = QtLayoutWidget<LayoutWindow>;

// A skin button: SetSkin with the options every window passes (all 0).
template <class Button>
class QtLayoutButton : public QtLayoutWidget<LayoutButton> {
public:
    explicit QtLayoutButton(Button* button) : QtLayoutWidget<LayoutButton>(button) {}
    void SetSkin(unsigned bitmapId) override
    {
        if (Button* b = button()) b->SetSkin(bitmapId, 0, 0, 0, 0);
    }
    // Both sizes are zeroed first, so a caller gets 0 by 0 rather than old values when the button
    // is gone.
    void GetFrameSize(int& width, int& height) const override
    {
        width = height = 0;
        if (Button* b = button()) b->GetFrameSize(width, height);
    }

private:
    // The static_cast holds because the constructor accepts only a Button and m_widget isn't set
    // again in this class. The other adapters rely on the same rule.
    Button* button() const { return static_cast<Button*>(m_widget.data()); }
};

template <class Slider>
class QtLayoutSlider : public QtLayoutWidget<LayoutSlider> {
public:
    explicit QtLayoutSlider(Slider* slider) : QtLayoutWidget<LayoutSlider>(slider) {}
    bool SetBitmapChannel(unsigned bitmapId, unsigned activeBitmapId, bool transparent, uint32_t transparentColor,
                          int x, int y) override
    {
        Slider* s = static_cast<Slider*>(m_widget.data());
        // False when the slider is gone; otherwise the slider's own answer.
        return s && s->SetBitmapChannel(bitmapId, activeBitmapId, transparent, transparentColor, x, y);
    }
};

// Each call fetches the bar anew through progress() and is dropped when the bar no longer exists.
template <class Progress>
class QtLayoutProgress : public QtLayoutWidget<LayoutProgress> {
public:
    explicit QtLayoutProgress(Progress* progress) : QtLayoutWidget<LayoutProgress>(progress) {}
    void SetRange(int lower, int upper) override
    {
        if (Progress* p = progress()) p->SetRange(lower, upper);
    }
    void SetPos(int pos) override
    {
        if (Progress* p = progress()) p->SetPos(pos);
    }
    void SetBarColor(uint32_t c) override
    {
        if (Progress* p = progress()) p->SetBarColor(c);
    }
    void SetTextColor(uint32_t c) override
    {
        if (Progress* p = progress()) p->SetTextColor(c);
    }
    void SetTextBkColor(uint32_t c) override
    {
        if (Progress* p = progress()) p->SetTextBkColor(c);
    }
    void SetBkColor(uint32_t c) override
    {
        if (Progress* p = progress()) p->SetBkColor(c);
    }

private:
    Progress* progress() const { return static_cast<Progress*>(m_widget.data()); }
};

// The file grid: its background and line colours, where the grid class
// takes them (a grid with fixed colours keeps its own).
template <class Grid>
class QtLayoutGrid : public QtLayoutWidget<LayoutGrid> {
public:
    explicit QtLayoutGrid(Grid* grid) : QtLayoutWidget<LayoutGrid>(grid) {}
    void SetBkColor(uint32_t c) override
    {
        Grid* g = grid();
        // Decided at compile time: for a Grid class without this method the body is empty and the
        // call does nothing, where a plain call would not compile. The line colour below is tested
        // separately, so a grid may take one of the two and not the other.
        if constexpr (requires { g->SetGridBkColor(c); }) {
            if (g) g->SetGridBkColor(c);
        }
    }
    void SetGridLineColor(uint32_t c) override
    {
        Grid* g = grid();
        if constexpr (requires { g->SetGridLineColor(c); }) {
            if (g) g->SetGridLineColor(c);
        }
    }

private:
    Grid* grid() const { return static_cast<Grid*>(m_widget.data()); }
};
