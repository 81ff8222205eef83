// The video display: the window the engine presents the video into. It is
// the engine's velkor::VideoPresenter: Present and PresentSurface (on the
// play thread, or on the UI thread through ZT_RedrawVideo) update the
// picture of the widget's size (velkor::WindowPicture) under a mutex and
// queue a repaint: a surface presented at its own size is kept and painted
// from as it is, anything else is scaled into the picture's image. Paint
// copies the picture to the window under the same mutex and never calls
// the engine.
// The geometry that the presenter answers (client rectangle on screen,
// screen size, full-screen flag) is kept under the same mutex and set by
// the UI thread whenever the display or its top-level window moves or
// changes size and at the full-screen switch, which then ask the owner for
// a video redraw.
//
// A double click (with an owner) makes the same widget a frameless
// top-most window over the whole screen, a window of its parent's
// top-level window that the window system knows to be the main window's
// (so that the modal main window neither blocks it nor, under a window
// manager, stands above it), and
// back into the owner at its old place (the engine keeps its window for
// good); Esc in full screen does the same, and so does a modal window of
// the program about to show (a box, a dialog): full screen is left first,
// so that the box opens over the main window under any window manager. A
// right click shows the display menu or, full screen, the full-screen
// menu; the owner carries out the chosen command. Without an owner the display asks no redraw and ignores
// both clicks. The display keeps its other presses: none reaches the
// skinned window's drag.
//
// UI thread for everything but the presenter calls.
#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/VideoPresenter.h"
#include "platform/WindowPicture.h"
#include "ui/logic/DisplayMenuModel.h"

class DisplayOwner;
class QMenu;

class CColorCStatic : public QWidget, public velkor::VideoPresenter {
    Q_OBJECT
public:
    explicit CColorCStatic(QWidget* parent = nullptr);
    ~CColorCStatic() override;

    void SetOwnerDialog(DisplayOwner* owner) { m_owner = owner; }
    void SetFillColor(uint32_t colour);

    // The double-click handling: into full screen and back.
    void ToggleFullScreen();
    bool IsFullScreenShown() const { return m_fullScreen; }
    QRect SavedRect() const { return m_savedRect; }

    // The menu a right click shows now (the enabling rules applied), its
    // actions carrying their command ids; null without an owner.
    std::unique_ptr<QMenu> CreateMenu();
    const DisplayMenuModel& MenuModel() const { return m_menuModel; }
    // Whether paint draws a kept surface of the engine now.
    bool KeepsSurface() const;

    // --- velkor::VideoPresenter (any thread) ---
    velkor::VRect ClientRectOnScreen() const override;
    velkor::VSize ScreenSize() const override;
    bool IsFullScreen() const override;
    void Clear() override;
    void Present(const velkor::Surface& surface, const velkor::VRect& src, const velkor::VRect& dst,
                 bool rotate180) override;
    void PresentSurface(std::shared_ptr<const velkor::Surface> surface, const velkor::VRect& src,
                        const velkor::VRect& dst, bool rotate180) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Takes the geometry to the presenter and asks the owner for a redraw.
    void GeometryChanged();
    void StoreGeometry();
    void WatchWindow();
    void QueueUpdate();
    velkor::VRect LocalRect(const velkor::VRect& onScreen) const;

    DisplayOwner* m_owner = nullptr;
    uint32_t m_fillColor = 0;
    bool m_fullScreen = false;  // UI thread's view
    QRect m_savedRect;
    QPointer<QWidget> m_savedParent;
    QPointer<QWidget> m_watched;
    DisplayMenuModel m_menuModel;

    mutable std::mutex m_mutex;
    velkor::WindowPicture m_picture;
    velkor::VRect m_client;
    velkor::VSize m_screen;
    bool m_fullScreenShared = false;
    std::atomic<bool> m_updateQueued{false};
    // A presented picture not yet painted (for ShownPictureCounter).
    std::atomic<bool> m_pictureWaiting{false};
};
