// Helpers shared by the skinned-widget tests: a working folder of their
// own (for "UI" skin files), a parent whose skin encodes its coordinates,
// mouse events with explicit buttons, and a counter of posted messages.
#pragma once

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

#include "ui/widgets/SkinBackgroundSource.h"
#include "ui/widgets/WindowMessageEvent.h"

namespace skintest {

// Moves the whole process into a temporary folder for the guard's lifetime, paints coordinates as
// colours, delivers mouse events and logs posted messages. A test creates the folder first, saves
// its skin images there and then builds widgets whose relative paths resolve inside it. Grab reads
// back what they painted, and At predicts it. The current folder is process-wide state, so nested
// guards must end in reverse order.
class WorkingFolder {
public:
    WorkingFolder() : m_old(QDir::currentPath())
    {
        EXPECT_TRUE(m_dir.isValid());
        QDir::setCurrent(m_dir.path());
    }
    // The destructor body runs before the members are destroyed, so the process has already left
    // the folder when m_dir deletes it.
    ~WorkingFolder() { QDir::setCurrent(m_old); }
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    void Save(const QString& name, const QImage& img) const
    {
        // Saving an image does not create folders, so a name such as "UI/a.bmp" needs "UI" made
        // first.
        QDir(m_dir.path()).mkpath(QFileInfo(Path(name)).path());
        // A failed assertion returns from Save alone; the calling test carries on.
        ASSERT_TRUE(img.save(Path(name), "BMP"));
    }

private:
    QString m_old;
    QTemporaryDir m_dir;
};

// A top-level widget whose skin at (x, y) is At(x, y).
class CoordinateSkin : public QWidget, public velkor::SkinBackgroundSource {
public:
    // The low eight bits are kept, so colours repeat every 256 pixels: x = 300 gives red 44.
    static QRgb At(int x, int y) { return qRgb(x & 0xFF, y & 0xFF, 0x40); }
    void PaintSkinBackground(QPainter& p, const QRect& area) const override
    {
        // The area is in this widget's coordinates but is drawn at the painter's origin: for an
        // area starting at (10, 20), painter pixel (0, 0) gets At(10, 20).
        QImage img(area.size(), QImage::Format_RGB32);
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x) img.setPixel(x, y, At(area.x() + x, area.y() + y));
        p.drawImage(0, 0, img);
    }
};

// The position is local to the widget. sendEvent handles the event before it returns, so an event
// on the stack is enough.
inline void Mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    const QPointF local(pos);
    const QPointF global(w->mapToGlobal(pos));
    QMouseEvent e(type, local, local, global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
inline void Press(QWidget* w, QPoint p) { Mouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
inline void Drag(QWidget* w, QPoint p) { Mouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
inline void Hover(QWidget* w, QPoint p) { Mouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
// The button set describes the state after the event, so the released button is no longer in it.
inline void Release(QWidget* w, QPoint p) { Mouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }

// Records the private messages posted to the widgets it watches.
class MessageLog : public QObject {
public:
    struct Entry {
        QObject* to;
        unsigned message;
        quintptr wParam;
        qintptr lParam;
    };
    // Watching an object twice does not log twice, because Qt keeps a single installation of a
    // filter per object.
    void Watch(QObject* o) { o->installEventFilter(this); }
    std::vector<Entry> entries;
    int Count(QObject* to, unsigned message) const
    {
        int n = 0;
        for (const Entry& e : entries) n += e.to == to && e.message == message;
        return n;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The range test spares ordinary events the cast.
        if (e->type() > QEvent::User && e->type() < QEvent::MaxUser) {
            if (auto* m = dynamic_cast<WindowMessageEvent*>(e))
                entries.push_back({o, m->Message(), m->WParam(), m->LParam()});
        }
        // Returning false lets the watched object still receive the event.
        return false;
    }
};

// RGB32 makes the pixels directly comparable with the opaque values of At.
inline QImage Grab(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

}  // namespace skintest
