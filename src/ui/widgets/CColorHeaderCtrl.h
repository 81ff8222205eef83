// The 25-pixel column header of the recordings and backup lists: items
// marked owner-drawn are painted with a vertical gradient, light top and
// left edges, dark right and bottom edges and text inset 5 pixels; other
// items keep the style's look at the same height. Owned by its
// CColorListCtrl; UI thread.
#pragma once

#include <QHeaderView>
#include <QSet>

#include <cstdint>

class CColorHeaderCtrl : public QHeaderView {
    Q_OBJECT
public:
    static constexpr int kHeight = 25;
    static constexpr uint32_t kDefaultFlatColor = 0x275165;

    explicit CColorHeaderCtrl(QWidget* parent = nullptr);

    // Both gradient colours (0x00BBGGRR) and the gradient on.
    void SetGradientColors(uint32_t top, uint32_t bottom);
    void SetTextColor(uint32_t colour);
    void SetFlatColor(uint32_t colour);
    void SetEdgeColors(uint32_t light, uint32_t dark);
    // Marks a section as painted by DrawItem (the platform's owner-draw flag).
    void SetOwnerDraw(int logicalIndex, bool ownerDraw);
    bool IsOwnerDraw(int logicalIndex) const { return m_ownerDraw.contains(logicalIndex); }

    int Height() const { return m_height; }
    bool GradientOn() const { return m_gradient; }
    uint32_t TextColor() const { return m_textColor; }
    uint32_t FlatColor() const { return m_flatColor; }
    uint32_t GradientTop() const { return m_gradientTop; }
    uint32_t GradientBottom() const { return m_gradientBottom; }

    // Paints one item into rect of the picture.
    void DrawItem(QImage& image, const QRect& rect, int logicalIndex) const;

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    int m_height = kHeight;
    bool m_gradient = false;
    uint32_t m_textColor = 0;
    uint32_t m_flatColor = kDefaultFlatColor;
    uint32_t m_gradientTop;
    uint32_t m_gradientBottom;
    uint32_t m_lightEdge;
    uint32_t m_darkEdge;
    QSet<int> m_ownerDraw;
};
