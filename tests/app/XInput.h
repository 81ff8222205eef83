// Real input for the window tests on the X display: xdotool sends it through
// the XTest extension, as a user's mouse and keyboard do, so that it reaches
// the program as X events (modality, focus and grabs included). The test's
// event loop runs while a tool runs, so the window answers as it would for a
// user. Also the test's way to run the other small X tools, and the times
// of the presses the program was sent, which tell a double click it missed
// from two clicks a loaded machine sent too far apart. Test thread.
#pragma once

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

#include <QMargins>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace xinput {

struct Tool {
    int exitCode = -1;  // -1: did not start, crashed or did not end in time
    QString out;
};

inline Tool RunTool(const QString& program, const QStringList& arguments, int milliseconds = 10000)
{
    QProcess p;
    p.start(program, arguments);
    Tool result;
    if (!p.waitForStarted(5000)) return result;
    for (int waited = 0; p.state() != QProcess::NotRunning && waited < milliseconds; waited += 10) QTest::qWait(10);
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
        return result;
    }
    result.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    result.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    return result;
}

inline bool Xdotool(const QStringList& arguments)
{
    return RunTool(QStringLiteral("xdotool"), arguments).exitCode == 0;
}

// Where the pointer is, in screen coordinates; (-1, -1) when unknown.
inline QPoint PointerAt()
{
    const Tool t = RunTool(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation")});
    const auto m = QRegularExpression(QStringLiteral("x:(-?\\d+) y:(-?\\d+)")).match(t.out);
    return t.exitCode == 0 && m.hasMatch() ? QPoint(m.captured(1).toInt(), m.captured(2).toInt()) : QPoint(-1, -1);
}

// Screen coordinates. A move waits until the pointer is there (xdotool's
// own wait would wait for ever for a pointer that is there already).
inline bool MoveTo(QPoint at)
{
    if (PointerAt() == at) return true;
    return Xdotool(
        {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()), QString::number(at.y())});
}
inline bool Click(QPoint at) { return MoveTo(at) && Xdotool({QStringLiteral("click"), QStringLiteral("1")}); }
inline bool Press(QPoint at) { return MoveTo(at) && Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}); }
inline bool Release() { return Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}); }
// Two clicks of the left button, `delay` ms from the end of the first to
// the second (within the double-click time).
inline bool DoubleClick(QPoint at, int delay = 80)
{
    return MoveTo(at) && Xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                                  QStringLiteral("--delay"), QString::number(delay), QStringLiteral("1")});
}
// The xdotool steps of a drag from `from` to `to` with the button held: the
// moves, the rest and the release.
inline QStringList DragSteps(QPoint from, QPoint to, int steps)
{
    QStringList script;
    for (int i = 1; i <= steps; ++i) {
        const QPoint p = from + (to - from) * i / steps;
        script << QStringLiteral("sleep") << QStringLiteral("0.03") << QStringLiteral("mousemove")
               << QString::number(p.x()) << QString::number(p.y());
    }
    script << QStringLiteral("sleep") << QStringLiteral("0.2") << QStringLiteral("mouseup") << QStringLiteral("1");
    return script;
}
// A drag with the left button from `from` to `to`: the press, the pointer
// moved there in `steps` even steps 30 ms apart, a rest of 200 ms (a window
// manager that moves the window catches up) and the release. One xdotool
// run, so that a loaded machine keeps the steps' timing.
inline bool Drag(QPoint from, QPoint to, int steps = 10)
{
    return MoveTo(from) &&
           Xdotool(QStringList{QStringLiteral("mousedown"), QStringLiteral("1")} + DragSteps(from, to, steps));
}
// A right click: the program's menus open on the press, and a menu run
// modally keeps this call from returning until it closes.
inline bool RightClick(QPoint at) { return MoveTo(at) && Xdotool({QStringLiteral("click"), QStringLiteral("3")}); }
// A key name as xdotool knows it ("End", "Escape").
inline bool Key(const QString& name) { return Xdotool({QStringLiteral("key"), name}); }

// x, y, width and height of an X window as the server has it.
inline QRect XGeometry(unsigned long windowId)
{
    const Tool t = RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(windowId)});
    if (t.exitCode != 0) return {};
    auto field = [&](const char* name) {
        const QRegularExpression re(QString::fromLatin1(name) + QStringLiteral(":\\s*(-?\\d+)"));
        const auto m = re.match(t.out);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
}

// The frame a window manager put around a top-level X window, as it
// announces it (_NET_FRAME_EXTENTS: left, right, top, bottom); none on a
// bare display or before the window is framed.
inline QMargins XFrameExtents(unsigned long windowId)
{
    const Tool t = RunTool(QStringLiteral("xprop"),
                           {QStringLiteral("-id"), QString::number(windowId), QStringLiteral("_NET_FRAME_EXTENTS")});
    const auto m = QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(t.out);
    if (t.exitCode != 0 || !m.hasMatch()) return QMargins();
    return QMargins(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(2).toInt(), m.captured(4).toInt());
}

// A top-level X window with its window manager's frame, as the server has it.
inline QRect XFrameGeometry(unsigned long windowId)
{
    return XGeometry(windowId).marginsAdded(XFrameExtents(windowId));
}

// The X server shows the window (it and its ancestors are mapped).
inline bool IsViewable(unsigned long windowId)
{
    const Tool t = RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(windowId)});
    return t.exitCode == 0 && t.out.contains(QStringLiteral("Map State: IsViewable"));
}

// The X window of a top-level widget; 0 for none. Not QWidget::winId(),
// which would make a floating panel native for good, a native child once
// it docks.
inline unsigned long XId(const QWidget* widget)
{
    const QWindow* handle = widget->windowHandle();
    return handle != nullptr ? handle->winId() : 0;
}

// The window an X window says it belongs to (WM_TRANSIENT_FOR); 0 for none.
inline unsigned long TransientFor(unsigned long windowId)
{
    const Tool t = RunTool(QStringLiteral("xprop"),
                           {QStringLiteral("-id"), QString::number(windowId), QStringLiteral("WM_TRANSIENT_FOR")});
    const auto m = QRegularExpression(QStringLiteral("window id # (0x[0-9a-fA-F]+)")).match(t.out);
    return t.exitCode == 0 && m.hasMatch() ? m.captured(1).toULong(nullptr, 16) : 0;
}

// The client windows in the window manager's stacking order, bottom first
// (none on a bare display).
inline std::vector<unsigned long> ClientStacking()
{
    const Tool t =
        RunTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    std::vector<unsigned long> ids;
    if (t.exitCode != 0) return ids;
    auto it = QRegularExpression(QStringLiteral("0x[0-9a-fA-F]+")).globalMatch(t.out);
    while (it.hasNext()) ids.push_back(it.next().captured(0).toULong(nullptr, 16));
    return ids;
}

// The window manager stacks the first X window above the second.
inline bool StackedAbove(unsigned long upper, unsigned long lower)
{
    const std::vector<unsigned long> ids = ClientStacking();
    const auto up = std::find(ids.begin(), ids.end(), upper);
    const auto low = std::find(ids.begin(), ids.end(), lower);
    return up != ids.end() && low != ids.end() && up > low;
}

// The X server's times of the presses that reached the program's windows,
// while it lives. Qt takes two presses for a double click when the second
// came within the double-click time of the first, by these times.
class PressTimes : public QObject {
public:
    PressTimes() { QCoreApplication::instance()->installEventFilter(this); }
    ~PressTimes() override { QCoreApplication::instance()->removeEventFilter(this); }
    void Clear() { times_.clear(); }
    // Milliseconds between the last two presses; -1 before two.
    long LastGap() const
    {
        return times_.size() < 2 ? -1 : static_cast<long>(times_.back() - times_[times_.size() - 2]);
    }

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        // A press reaches the window, then the widgets under it, all with
        // the X server's time of the press; the target itself is not
        // looked at (events reach objects still being made or ended too).
        if (event->type() == QEvent::MouseButtonPress) {
            const unsigned long time = static_cast<QMouseEvent*>(event)->timestamp();
            if (times_.empty() || times_.back() != time) times_.push_back(time);
        }
        return QObject::eventFilter(target, event);
    }

private:
    std::vector<unsigned long> times_;
};

// A double click sent by `click`, taken when `taken` holds within
// `milliseconds`. xdotool's pauses stretch on a loaded machine: a try whose
// two presses reached the program further apart than the double-click time
// was no double click, and is made again (three tries in all); one whose
// presses came in time and was not taken fails.
inline testing::AssertionResult DoubleClickTaken(const std::function<bool()>& click, const std::function<bool()>& taken,
                                                 int milliseconds = 2000)
{
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    PressTimes presses;
    for (int attempt = 1;; ++attempt) {
        presses.Clear();
        if (!click()) return testing::AssertionFailure() << "xdotool failed";
        if (QTest::qWaitFor(taken, milliseconds)) return testing::AssertionSuccess();
        const long gap = presses.LastGap();
        if (gap < 0) return testing::AssertionFailure() << "not taken; fewer than two presses reached the program";
        if (gap < interval || attempt == 3)
            return testing::AssertionFailure()
                   << "not taken; the last two presses came " << gap << " ms apart (double-click time " << interval
                   << " ms, try " << attempt << ")";
        QTest::qWait(interval + 100);
    }
}
inline testing::AssertionResult DoubleClickTaken(QPoint at, int delay, const std::function<bool()>& taken,
                                                 int milliseconds = 2000)
{
    return DoubleClickTaken([&] { return DoubleClick(at, delay); }, taken, milliseconds);
}

}  // namespace xinput
