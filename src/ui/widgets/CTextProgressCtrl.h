// A progress bar that paints itself: the filled part in the bar colour,
// the rest white, and a centred text (the set text, else the percentage)
// in one colour over the filled part and another over the empty part, the
// colours changing exactly at the fill edge. The position is not clamped
// (150 of 0..100 reads "150%"). SetPos repaints at once, and only when
// the filled width in pixels changed; a resize makes the next SetPos
// repaint. The range, position, fill and percentage are its ProgressText's.
//
// UI thread only (workers reach it through queued calls); the widget tree
// owns it.
#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>

#include "ui/logic/ProgressText.h"

class CTextProgressCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CTextProgressCtrl(QWidget* parent = nullptr);

    // Stores both bounds; no repaint.
    void SetRange(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    // Stores the position and answers the previous one; repaints when the
    // filled width changed. Equal bounds store a filled width of 0.
    int SetPos(int position);
    int GetPos() const { return m_numbers.Pos(); }

    // Colours as 0x00BBGGRR; each answers the previous value. The
    // background colour is accepted and not used: the empty part is white.
    uint32_t SetBarColor(uint32_t colorRef);
    uint32_t SetTextColor(uint32_t colorRef);    // text over the empty part
    uint32_t SetTextBkColor(uint32_t colorRef);  // text over the filled part
    uint32_t SetBkColor(uint32_t colorRef);

    // A text shown instead of the percentage (empty: the percentage).
    void SetWindowText(const QString& text);
    QString GetWindowText() const { return m_text; }
    // Copies at most `maxChars` characters; answers how many.
    int GetWindowText(QString& out, int maxChars) const;

    // The text a paint shows now.
    QString DisplayText() const;
    int FilledWidth() const { return m_numbers.FilledWidth(); }

    // Paints the bar into `dc` (the client size); false, with nothing
    // drawn, when the upper bound is not above the lower.
    bool PaintBar(QImage& dc) const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    ProgressText m_numbers;
    QString m_text;
    uint32_t m_barColor = 0xFF8080;
    uint32_t m_bkColor = 0xFFFFFF;
    uint32_t m_textColor = 255;    // over the empty part
    uint32_t m_textBkColor = 255;  // over the filled part
    uint32_t m_platformBkColor = 0xFFFFFFFFu;
};
