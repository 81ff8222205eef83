// A button drawn entirely from a horizontal strip of pictures: 0 normal,
// 1 hover, 2 pressed or checked, 3 disabled, and, with the mask flag, 4 a
// mask (black where the picture shows, white where the skin of the parent
// shows through). It acts as a push, check or radio button; the kind comes
// from the button style it is declared with (the BS_* type bits). The check
// state is the button's own (Qt's checkable state stays off, so Qt adds no
// toggling of its own); a radio button that is checked posts
// WM_SKIN_UNCHECK to the other members of its dialog group, an ordered
// list of sibling widgets.
//
// The kind, check, hover and mouse-down states and their rules are its
// SkinButtonState's. The strip is read through the skin loader: a "UI"
// skin file for the twelve named ids, else the built-in art. The button paints into its own
// image (the parent's skin under it for masked frames) and paintEvent
// copies it. UI thread only; the widget tree owns the button.
#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QList>
#include <QPointer>

#include <memory>

#include "ui/logic/SkinButtonState.h"

class CLmSkinButton : public QAbstractButton {
    Q_OBJECT
public:
    enum Kind {
        KIND_PUSH = SkinButtonState::KIND_PUSH,
        KIND_CHECK = SkinButtonState::KIND_CHECK,
        KIND_RADIO = SkinButtonState::KIND_RADIO
    };

    // `style` is the declared button style (BS_PUSHBUTTON 0,
    // BS_AUTOCHECKBOX 3, BS_AUTORADIOBUTTON 9, ...).
    explicit CLmSkinButton(QWidget* parent = nullptr, unsigned style = 0);

    // The kind by the style's type bits: both low bits set gives check,
    // else bits 0 and 3 set gives radio, anything else push.
    static int KindFromStyle(unsigned style) { return SkinButtonState::KindFromStyle(style); }
    // Takes the kind from the style (the constructor calls it).
    void PreSubclassWindow(unsigned style);

    // Loads strip `id`, stores the options (draw mode clamped to 0..2,
    // a negative margin as 0) and resizes the button to one frame.
    void SetSkin(unsigned id, short drawMode = 0, short edge = 0, short margin = 0, int mask = 0);
    // Strip width / 4 (whatever the mask flag) and strip height.
    void GetFrameSize(int& width, int& height) const;

    // Check state: a push button stays unchecked; a radio button set
    // checked posts WM_SKIN_UNCHECK along its group.
    void SetCheck(int check);
    int GetCheck() const { return m_state.GetCheck(); }

    // Makes `members` one dialog group, in this order (skin buttons and
    // other controls alike; only skin buttons react to the un-check).
    static void SetDialogGroup(const QList<QWidget*>& members);

    // The picture a state shows.
    static int FrameFor(bool disabled, bool pressed, bool checked, bool hover)
    {
        return SkinButtonState::FrameFor(disabled, pressed, checked, hover);
    }
    int CurrentFrame() const;

    // Paints the button into `dc` (the item rectangle is dc's rectangle).
    void DrawItem(QImage& dc);
    // Copies picture `n` of the strip to `dc` at `item`'s top-left corner;
    // a masked strip combines it with what `dc` holds there.
    void DrawFrame(QImage& dc, int n, const QRect& item, int drawMode);

    int Kind() const { return m_state.Kind(); }
    int DrawMode() const { return m_drawMode; }
    int Margin() const { return m_margin; }
    bool MaskFlag() const { return m_mask != 0; }
    bool Hover() const { return m_state.Hover(); }
    bool MouseDown() const { return m_state.MouseDown(); }
    QSize FrameSize() const { return QSize(m_frameWidth, m_frameHeight); }

    QSize sizeHint() const override;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    // Release over the button, or Space: toggle a check button, check a
    // radio button.
    void ActAsReleasedOver();
    void PostUncheckAlongGroup();
    void DrawEdge(QImage& dc, bool sunken) const;

    SkinButtonState m_state;
    int m_mask = 0;
    QImage m_skin;
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    short m_margin = 0;
    int m_edge = 0;
    short m_drawMode = 1;
    std::shared_ptr<QList<QPointer<QWidget>>> m_group;
};
