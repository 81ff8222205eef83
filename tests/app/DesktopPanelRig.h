// A desktop panel on the test's X display, as most desktops have one: tint2
// on the top or bottom edge of the screen, as wide as the screen and of a
// given height, started on $DISPLAY for the life of the object with its own
// configuration file in the test's tree. It reserves its edge (a strut), so
// that a window manager that honours struts (openbox, xfwm4, metacity)
// takes it out of the work area it announces (_NET_WORKAREA); a bare
// display has no work area. The object ends its own panel by its process
// id, never another test's. Test thread.
#pragma once

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QString>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "XInput.h"

namespace xinput {

// The work area the window manager announces (the first desktop's entry of
// _NET_WORKAREA); invalid when the root window has none.
inline QRect WorkArea()
{
    const Tool t = RunTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")});
    const auto m = QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(t.out);
    if (t.exitCode != 0 || !m.hasMatch()) return QRect();
    return QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
}

class DesktopPanel {
public:
    enum class Edge { Top, Bottom };

    // A panel read from its name, as "bottom44" or "top28"; none (height 0)
    // for an empty or unknown name.
    struct Spec {
        Edge edge = Edge::Bottom;
        int height = 0;
    };
    static Spec Parse(const QString& name)
    {
        const auto m = QRegularExpression(QStringLiteral("^(top|bottom)(\\d+)$")).match(name);
        if (!m.hasMatch()) return Spec{};
        return Spec{m.captured(1) == QLatin1String("top") ? Edge::Top : Edge::Bottom, m.captured(2).toInt()};
    }

    DesktopPanel(Edge edge, int height) : m_edge(edge), m_height(height)
    {
        const char* tmp = std::getenv("VELKOR_TEST_TMP");
        const QString config = QString::fromLocal8Bit(tmp ? tmp : "/tmp") + QStringLiteral("/tint2-") +
                               QLatin1String(edge == Edge::Top ? "top" : "bottom") + QString::number(height);
        QFile rc(config + QStringLiteral(".rc"));
        if (!rc.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
        // A clock alone (no task list, no tray that would take the test's
        // windows), across the whole edge, its strut as high as the panel:
        // a blue band, so that a screenshot shows where it is.
        rc.write(QStringLiteral("rounded = 0\n"
                                "border_width = 0\n"
                                "background_color = #3c6ea8 100\n"
                                "border_color = #000000 0\n"
                                "panel_background_id = 1\n"
                                "clock_font_color = #ffffff 100\n"
                                "panel_items = C\n"
                                "panel_size = 100% %1\n"
                                "panel_margin = 0 0\n"
                                "panel_padding = 0 0 0\n"
                                "panel_position = %2 center horizontal\n"
                                "panel_layer = top\n"
                                "panel_monitor = all\n"
                                "strut_policy = follow_size\n"
                                "autohide = 0\n"
                                "wm_menu = 0\n"
                                "panel_dock = 0\n"
                                "time1_format = %H:%M\n")
                     .arg(height)
                     .arg(QLatin1String(edge == Edge::Top ? "top" : "bottom"))
                     .toUtf8());
        rc.close();
        // What tint2 says goes to its log, not to the test's output.
        m_process.setStandardOutputFile(config + QStringLiteral(".log"));
        m_process.setStandardErrorFile(config + QStringLiteral(".log"), QIODevice::Append);
        m_process.start(QStringLiteral("tint2"), {QStringLiteral("-c"), config + QStringLiteral(".rc")});
        m_process.waitForStarted(5000);
    }
    ~DesktopPanel() { Stop(); }
    DesktopPanel(const DesktopPanel&) = delete;
    DesktopPanel& operator=(const DesktopPanel&) = delete;

    bool Running() const { return m_process.state() == QProcess::Running; }
    qint64 ProcessId() const { return m_process.processId(); }

    // The work area a manager that honours struts announces beside this
    // panel on a screen of that size.
    QRect WorkAreaBeside(QSize screen) const
    {
        return m_edge == Edge::Top ? QRect(0, m_height, screen.width(), screen.height() - m_height)
                                   : QRect(0, 0, screen.width(), screen.height() - m_height);
    }

    // Ends this object's panel (SIGTERM, then SIGKILL after 5 s).
    void Stop()
    {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }

private:
    Edge m_edge;
    int m_height;
    QProcess m_process;
};

// The panel of a spec started on a managed display: the manager's work area
// leaves the panel's edge out, and so does the primary screen's available
// area as Qt has it, before the test's windows open.
inline void StartPanel(DesktopPanel::Spec spec, std::unique_ptr<DesktopPanel>& panel)
{
    ASSERT_GT(spec.height, 0) << "no panel";
    ASSERT_TRUE(QGuiApplication::primaryScreen() != nullptr);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    panel = std::make_unique<DesktopPanel>(spec.edge, spec.height);
    ASSERT_TRUE(panel->Running()) << "tint2 did not start";
    const QRect expected = panel->WorkAreaBeside(screen);
    QRect area;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            area = WorkArea();
            return area == expected;
        },
        10000))
        << "the work area is " << area.x() << "," << area.y() << " " << area.width() << "x" << area.height();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QGuiApplication::primaryScreen()->availableGeometry() == expected; }, 5000))
        << "Qt's available area is not the work area";
}

}  // namespace xinput
