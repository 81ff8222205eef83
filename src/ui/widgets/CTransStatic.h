// A static that looks transparent on a skinned window: its text, with no
// background of its own, or a bitmap keyed on pure red, over the parent's
// skin under the control (the GPS labels and icons, the logo). The skin is
// painted anew from the parent at every paint, so whatever covered the
// control once never stays in it. A new text repaints at once, leaving no
// trace of the old one.
//
// UI thread only; the widget tree owns the static.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdint>

class CTransStatic : public QWidget {
    Q_OBJECT
public:
    explicit CTransStatic(QWidget* parent = nullptr);

    // The text colour (0x00BBGGRR), initially black.
    void SetTextColor(uint32_t colorRef);
    // Shows `bitmap` (keyed on pure red) instead of the text; a null image
    // goes back to the text.
    void SetBitmap(const QImage& bitmap);
    // The built-in bitmap `id`; false when there is none.
    bool SetBitmapId(unsigned id);
    const QImage& GetBitmap() const { return m_bitmap; }

    void SetWindowText(const QString& text);
    QString GetWindowText() const { return m_text; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QRgb m_textColor;
    QString m_text;
    QImage m_bitmap;
};
