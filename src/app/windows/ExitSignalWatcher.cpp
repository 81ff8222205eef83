/*
 * Turns a signal into work on the event loop. OnSignal puts a byte in the pipe, which wakes
 * OnReadable through the notifier, and the first wake starts a repeating timer. Each tick runs
 * Sweep, which closes what lies over the window or, once nothing does, calls the exit callback.
 * The timer keeps running after that call.
 */
#include "app/windows/ExitSignalWatcher.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The pipe's ends; the write end is all the handler touches.
int g_pipe[2] = {-1, -1};

constexpr int kSweepMs = 20;

}  // namespace

void ExitSignalWatcher::OnSignal(int signal)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds a note; nothing more is needed.
    [[maybe_unused]] const ssize_t written = write(g_pipe[1], &number, 1);
    errno = saved;
}

ExitSignalWatcher::ExitSignalWatcher(QWidget* window, std::function<void()> exit)
    : m_window(window), m_exit(std::move(exit))
{
    m_sweep.setInterval(kSweepMs);
    QObject::connect(&m_sweep, &QTimer::timeout, this, [this] { Sweep(); });
    if (g_pipe[0] >= 0 || pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    QObject::connect(m_notifier, &QSocketNotifier::activated, this, [this] { OnReadable(); });
    struct sigaction action {};
    action.sa_handler = &ExitSignalWatcher::OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    m_watching = sigaction(SIGTERM, &action, &m_oldTerm) == 0;
    // sigaction stands before the && so that SIGINT gets its handler even when SIGTERM's failed.
    m_watching = sigaction(SIGINT, &action, &m_oldInt) == 0 && m_watching;
}

ExitSignalWatcher::~ExitSignalWatcher()
{
    if (!m_notifier) return;
    // The handlers go back before the pipe closes, or a late signal would write to a closed
    // descriptor.
    sigaction(SIGTERM, &m_oldTerm, nullptr);
    sigaction(SIGINT, &m_oldInt, nullptr);
    delete m_notifier;
    close(g_pipe[0]);
    close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void ExitSignalWatcher::OnReadable()
{
    unsigned char numbers[16];
    while (read(g_pipe[0], numbers, sizeof numbers) > 0) {}
    if (m_noted) return;
    m_noted = true;
    m_sweep.start();
}

void ExitSignalWatcher::Sweep()
{
    bool over = false;
    auto closeOnce = [this, &over](QWidget* w) {
        over = true;
        // A widget already told to close still counts as over the window. Entries of deleted
        // widgets turn null, so a new widget at a reused address is not mistaken for an old one.
        if (std::find(m_closed.begin(), m_closed.end(), w) != m_closed.end()) return;
        m_closed.emplace_back(w);
        if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
        else
            w->close();
    };
    if (QWidget* popup = QApplication::activePopupWidget()) closeOnce(popup);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != m_window && w->isVisible() && w->isModal()) closeOnce(w);
    }
    // What was closed leaves its loop once this tick has returned to it.
    if (over || m_exitAsked || !m_window || !m_window->isVisible()) return;
    // Set before the call: if the exit runs an event loop of its own, ticks in it must not ask
    // again.
    m_exitAsked = true;
    m_exit();
}
