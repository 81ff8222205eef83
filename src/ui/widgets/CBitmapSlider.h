// The slider control: a channel picture and a thumb picture from the
// built-in skin art, each with an optional "active" second picture (the
// channel left of the thumb, the thumb while dragged) and an optional key
// colour through which the parent's skin shows. It takes the mouse (drag
// with the grab offset kept, a click off the thumb jumps) and the keys
// (Page Up/Down, Home/End, arrows; Tab still moves the focus on), and
// reports to its parent widget by posted WindowMessageEvents:
// WM_SLIDER_MOVING while dragged, WM_SLIDER_MOVED on release or after a
// key, with the control id and the new position.
//
// Its own enabled flag (Enable) stops mouse and keys; the widget itself
// stays enabled. The range, position, value <-> pixel mapping, drag and key
// steps are its SliderScale's. It paints into its own image through CMemDC
// at every paint. UI thread only; the widget tree owns the slider.
#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>

#include "ui/logic/SliderScale.h"

class CBitmapSlider : public QWidget {
    Q_OBJECT
public:
    explicit CBitmapSlider(QWidget* parent = nullptr, int id = 0);

    void SetDlgCtrlID(int id) { m_id = id; }
    int GetDlgCtrlID() const { return m_id; }

    // Channel bitmap `id` (0 forgets the channel) with an optional active
    // bitmap; `transparent` keys them on `color` (0x00BBGGRR, or
    // 0xFF000000 for the colour of their pixel (x, y)). Resizes the control
    // to the channel. False when a bitmap does not exist: then no channel
    // picture is kept.
    bool SetBitmapChannel(unsigned id, unsigned activeId = 0, bool transparent = false, uint32_t color = 0xFF000000u,
                          int x = 0, int y = 0);
    // The same for the thumb (0 forgets the thumb).
    bool SetBitmapThumb(unsigned id, unsigned activeId = 0, bool transparent = false, uint32_t color = 0xFF000000u,
                        int x = 0, int y = 0);

    void SetRange(int minimum, int maximum, bool redraw = false);
    int GetRangeMin() const { return m_scale.Minimum(); }
    int GetRangeMax() const { return m_scale.Maximum(); }
    // Answers the previous page size.
    int SetPageSize(int size) { return m_scale.SetPageSize(size); }
    int GetPageSize() const { return m_scale.PageSize(); }
    void SetMargin(int left, int top, int right, int bottom);
    void SetMarginLeft(int left) { m_scale.SetMarginLeft(left); }
    void SetMarginRight(int right) { m_scale.SetMarginRight(right); }
    void SetDrawFocusRect(bool flag, bool redraw = false);
    // Disabling while dragging ends the drag. Always repaints.
    void Enable(bool flag = true);
    bool IsSliderEnabled() const { return m_enabled; }

    // Clamps to the maximum, then to the minimum; answers the thumb
    // centre's pixel.
    int SetPos(int value);
    int GetPos() const { return m_scale.Pos(); }
    bool IsDragging() const { return m_scale.Dragging(); }

    // Value to the thumb centre's pixel and back (SliderScale).
    int ValueToPixel(int value) const { return m_scale.ValueToPixel(value); }
    int PixelToValue(int x) const { return m_scale.PixelToValue(x); }
    const SliderScale& Scale() const { return m_scale; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    struct Picture {
        QImage image;  // key pixels turned black when keyed
        QImage mask;   // white where the key colour was
    };
    static bool LoadPicture(unsigned id, bool transparent, uint32_t color, int x, int y, Picture& out);
    void DragTo(int x);
    void Post(unsigned message);
    void Render(QImage& buffer) const;
    void DrawPicture(QImage& dc, QPoint at, const QImage& image, const QImage& mask, const QRect& source,
                     bool transparent) const;

    int m_id;
    SliderScale m_scale;
    int m_height = 0;
    int m_thumbHeight = 0;
    int m_marginTop = 0;
    int m_marginBottom = 0;
    bool m_activeChannel = false;
    bool m_activeThumb = false;
    bool m_channelTransparent = false;
    bool m_thumbTransparent = false;
    bool m_channelLoaded = false;
    bool m_thumbLoaded = false;
    bool m_hasFocus = false;
    bool m_drawFocusRect = true;
    bool m_enabled = true;
    Picture m_channel, m_channelActive, m_thumb, m_thumbActive;
};
