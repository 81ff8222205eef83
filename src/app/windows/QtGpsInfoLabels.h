// The value texts of the GPS information area on the main window: a child
// that lets the mouse through and paints nothing but the three texts of
// MainPanels that are visible while the area is on, each at the left top of
// its place in its colour on black, in the area's 8-point Arial. It lies
// under its siblings, so the area's statics and buttons stay on top.
//
// UI thread only. The main window owns the widget; the panels' logic
// outlives it.
#pragma once

#include <QFont>
#include <QWidget>

class MainPanels;

class QtGpsInfoLabels : public QWidget {
    Q_OBJECT
public:
    QtGpsInfoLabels(QWidget* window, const MainPanels& panels);

    static QFont AreaFont();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const MainPanels& m_panels;
};
