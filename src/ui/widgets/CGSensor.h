// The G-sensor graph window ("G-SENSOR"): the three axes of the playing
// recording as red, green and light blue curves OR-ed over a dark
// background and a tiled scale strip, a yellow cursor at the play position
// and a one-line readout of the values in g.
//
// All drawing goes into a work picture 1280 pixels wide and as high as the
// window was when it was made; a paint copies it to the window. The
// samples arrive as a header (their byte count), then the samples, then a
// copy into the drawn buffer; at most 8500 are kept, and never more than
// were given. Which sample is current and where the curves lie is its
// GSensorCurveMap's. The close box only tells the parent (WM_GSENSOR_CLOSED as a
// posted WindowMessageEvent); the parent decides. UI thread only.
#pragma once

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

#include "engine/GSensorTrack.h"
#include "ui/logic/GSensorCurveMap.h"

class CGSensor : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxSamples = GSensorCurveMap::kMaxSamples;
    static constexpr int kWorkWidth = 1280;
    static constexpr uint32_t kSystemColor = 0xFFFFFFFF;
    // The window's size when it is made, unless the maker says otherwise.
    static constexpr int kDefaultWidth = 640;
    static constexpr int kDefaultHeight = 110;

    using Sample = GSensorCurveMap::Sample;
    struct ReadoutText {
        int x;
        QString text;
        uint32_t colour;  // 0x00BBGGRR
    };

    // strip: the scale strip picture; a null picture takes the skin's.
    explicit CGSensor(QWidget* parent = nullptr, QSize size = QSize(kDefaultWidth, kDefaultHeight),
                      const QImage& strip = QImage());

    // 0x00BBGGRR, or kSystemColor for the platform's button face.
    void SetBackColor(uint32_t colour);
    void SetHeader(const GSensorHeader& header);
    void SetSamples(const GSensorSampleArray& samples);
    void CopySamplesToGraph();
    void SetLayoutMode(int mode) { m_layoutMode = mode; }
    // x: the cursor's pixel; t: the play position in frames.
    void ShowCurrentSample(double x, int t);
    // The readout line blank, without values, until a sample shows again.
    void ClearReadout();

    // Draws the whole graph into the work picture, as a paint does.
    void RenderWork();
    const QImage& WorkImage() const { return m_work; }

    int ReceivedCount() const { return m_map.ReceivedCount(); }
    int DrawnCount() const { return m_map.DrawnCount(); }
    int CurrentIndex() const { return m_map.CurrentIndex(); }
    int CursorX() const { return m_map.CursorX(); }
    double PixelsPerSample() const { return m_map.PixelsPerSample(); }
    const Sample& ReceivedSample(int i) const { return m_map.ReceivedSample(i); }
    const std::vector<ReadoutText>& Readout() const { return m_readout; }
    int LayoutMode() const { return m_layoutMode; }
    uint32_t BackColor() const { return m_backColor; }

    static double ScaleRaw(int16_t raw) { return GSensorCurveMap::ScaleRaw(raw); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void reject() override;

private:
    void DrawReadout(double x, double y, double z);
    void DrawCurves(int y0);
    void Invalidate();

    GSensorCurveMap m_map;
    uint32_t m_backColor = 0;
    bool m_fullRedraw = false;
    bool m_dirty = true;
    QImage m_strip;
    QImage m_work;
    QFont m_font;
    int m_layoutMode = 2;
    std::vector<ReadoutText> m_readout;
};
