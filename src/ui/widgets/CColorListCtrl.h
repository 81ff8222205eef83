// A report-style list (rows of columns, check boxes, small images) with a
// CColorHeaderCtrl as its column header: the recordings list and the
// backup dialog's list. The list owns its header and its images; UI thread.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QTreeWidget>
#include <QVector>

#include <cstdint>

#include "ui/widgets/CColorHeaderCtrl.h"

class CColorListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CColorListCtrl(QWidget* parent = nullptr);

    CColorHeaderCtrl* Header() const { return m_header; }

    // Header text colour and flat item colour (0x00BBGGRR).
    void SetColor1(uint32_t colour);
    void SetColor2(uint32_t colour);
    // The list's own colours 3 to 6: kept for the window that sets them.
    void SetColor3(uint32_t colour) { m_colors[0] = colour; }
    void SetColor4(uint32_t colour) { m_colors[1] = colour; }
    void SetColor5(uint32_t colour) { m_colors[2] = colour; }
    void SetColor6(uint32_t colour) { m_colors[3] = colour; }
    uint32_t Color(int n) const { return n >= 3 && n <= 6 ? m_colors[n - 3] : 0; }
    // The header's gradient; the list's outline colour becomes 0.
    void SetHeaderColors(uint32_t top, uint32_t bottom);
    uint32_t OutlineColor() const { return m_outlineColor; }
    // Every present header item painted by the header itself, in white text.
    void SetHeaderOwnerDraw();

    // The small images: a strip of images side by side, each imageWidth
    // wide, keyed on the colour of the strip's pixel (0, 0).
    void SetImageList(const QImage& strip, int imageWidth);
    // Such a strip cut into its images, key-coloured pixels transparent.
    static QVector<QPixmap> SplitImageStrip(const QImage& strip, int imageWidth);
    int ImageCount() const { return int(m_images.size()); }
    // Shows image `image` of the list in a cell (out of range: none).
    void SetItemImage(QTreeWidgetItem* item, int column, int image);

private:
    CColorHeaderCtrl* m_header;
    uint32_t m_colors[4] = {0, 0, 0, 0};
    uint32_t m_outlineColor = 0;
    QVector<QIcon> m_images;
};
