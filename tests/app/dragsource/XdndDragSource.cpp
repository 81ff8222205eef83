// The window tests' drag source: a small window of another X client that
// starts a drag of the files named on its command line when it is pressed,
// as a file manager does, so that a drop reaches the player through the X
// server's drag and drop protocol (XDND) and not as a made-up Qt event.
//
//   XdndDragSource <x> <y> <path>...
//
// The window (160 x 120, no window manager's frame) lies at x, y of the
// screen; once it is shown it prints "ready" on its own line. A press starts
// the drag (copy) of the paths as file URLs and prints "pressed", so that
// the pointer moves only once the drag holds it; when the drag ends the program
// prints "dropped" (the target took it) or "refused", answers the target's
// request for the data, and ends 3 s later. One thread;
// the window owns its data.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class DragSource : public QWidget {
public:
    explicit DragSource(QList<QUrl> urls) : m_urls(std::move(urls))
    {
        setWindowFlags(Qt::Window | Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint);
        setFixedSize(160, 120);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(40, 120, 200));
        setPalette(p);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton || m_started) return;
        m_started = true;
        std::printf("pressed\n");
        std::fflush(stdout);
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setUrls(m_urls);
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        std::printf("%s\n", action == Qt::CopyAction ? "dropped" : "refused");
        std::fflush(stdout);
        // The drag ends at the drop; the target asks for the data after
        // that, so the program stays a while to answer.
        QTimer::singleShot(kAnswerMs, qApp, &QApplication::quit);
    }

private:
    static constexpr int kAnswerMs = 3000;
    QList<QUrl> m_urls;
    bool m_started = false;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: XdndDragSource x y path...\n");
        return 2;
    }
    QList<QUrl> urls;
    for (int i = 3; i < argc; ++i) urls << QUrl::fromLocalFile(QString::fromUtf8(argv[i]));
    DragSource source(urls);
    source.move(QString::fromUtf8(argv[1]).toInt(), QString::fromUtf8(argv[2]).toInt());
    source.show();
    QTimer::singleShot(300, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    return app.exec();
}
