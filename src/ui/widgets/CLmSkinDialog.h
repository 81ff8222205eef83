// The base of the skinned windows (the main window, the backup dialog): it
// paints a skin picture stretched to any client size by eight slices (the
// corners at their size, the edges stretched from a tenth of the picture),
// clips the window to a rounded rectangle, moves the window when its
// client area is dragged (once the pointer has gone the start-drag distance
// with the left button held, SkinDragGesture; a press alone starts nothing,
// so that clicks and double clicks stay the dialog's; only a press that the
// dialog took itself arms it, and every press, release and double click of
// its window, which it watches on the window's platform window, ends it;
// the window moves from where the X server had it at the press, which a
// press also gives Qt where a window manager refused a move unannounced),
// and on a double click switches the main window's view between the small
// view and the largest that fits the screen, on screens wider than 1024 and
// at least 768 pixels high.
//
// The composed skin is kept in an image of the client size (rebuilt on
// resize and on a new skin); paintEvent copies it, and children that look
// transparent get their part of it through SkinBackgroundSource. The
// centre, the last column and the last row, which no slice reaches, show
// the dialog's window colour. UI thread only.
#pragma once

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWindow>

#include "ui/widgets/SkinBackgroundSource.h"
#include "ui/logic/SkinDragGesture.h"
#include "ui/logic/SkinViewSwitcher.h"

class CLmSkinDialog : public QDialog, public velkor::SkinBackgroundSource {
    Q_OBJECT
public:
    explicit CLmSkinDialog(QWidget* parent = nullptr, int templateId = 0);

    // Loads "UI/bg.bmp" from the working folder, else built-in bitmap `id`;
    // repaints. Always true.
    bool SetSkinBitmap(unsigned id);
    // The corner ellipse used from the next resize on.
    void SetRoundCorners(int width, int height);

    const QImage& SkinBitmap() const { return m_skin; }
    int TemplateId() const { return m_templateId; }

    // The eight-slice composition of `skin` on a client of `client` size
    // over `background`; slices of no positive size are skipped.
    static QImage ComposeSkin(const QImage& skin, QSize client, QRgb background);
    // A rounded rectangle of `size` with a `ellipse` corner ellipse.
    static QRegion RoundRectRegion(QSize size, QSize ellipse);
    // Whether a double click switches views on a screen of this size.
    static bool ViewSwitchAllowed(QSize screen);

    // The main window's view switcher (null: double clicks do nothing).
    static void SetViewSwitcher(SkinViewSwitcher* switcher);
    static SkinViewSwitcher* ViewSwitcher();

    void PaintSkinBackground(QPainter& painter, const QRect& area) const override;

protected:
    // The screen size the view-switch rule reads (the primary screen).
    virtual QSize ScreenSize() const;

    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    const QImage& Composed() const;

    int m_templateId;
    QImage m_skin;
    bool m_drag = true;
    int m_ellipseWidth = 0;
    int m_ellipseHeight = 0;
    mutable QImage m_composed;
    // The background's drag: moved far enough, the window manager moves
    // the window, or without one the window follows the pointer.
    SkinDragGesture m_dragGesture;
    // The platform window whose presses and releases the drag watches.
    QPointer<QWindow> m_watchedWindow;
};
