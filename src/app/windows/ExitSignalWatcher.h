// The program's answer to SIGTERM (a kill, the desktop session ending) and
// SIGINT (Ctrl+C in its terminal): the program ends as its Exit command
// ends it. The signal handlers only write the signal's number into a pipe;
// a socket notifier on the UI thread reads it and does the rest there.
//
// A dialog or menu that runs its own loop over the window (a message box, a
// file dialog, the backup dialog, a context menu) is closed first, as Esc
// would close it, and the end is asked for once the window's own loop runs
// again, so that no command is left half-way on the stack. Boxes that come
// up while the program ends (the settings writes of the window's
// destructor) are closed as well; further signals change nothing.
//
// One watcher at a time (the handlers are the process's): made, used and
// destroyed on the UI thread, after the window and before it goes; the
// destructor puts the earlier handlers back. The window is not owned.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <csignal>
#include <functional>
#include <vector>

class QSocketNotifier;
class QWidget;

class ExitSignalWatcher : public QObject {
public:
    // exit: what the window's Exit command does; run at most once, on the
    // UI thread, while the window is shown and nothing runs over it.
    ExitSignalWatcher(QWidget* window, std::function<void()> exit);
    ~ExitSignalWatcher() override;

    ExitSignalWatcher(const ExitSignalWatcher&) = delete;
    ExitSignalWatcher& operator=(const ExitSignalWatcher&) = delete;

    // False when the pipe or the handlers could not be set up (the
    // signals then keep their earlier handling).
    bool IsWatching() const { return m_watching; }
    // A signal has been noted.
    bool Noted() const { return m_noted; }

private:
    static void OnSignal(int signal);
    void OnReadable();
    // Closes what runs over the window; asks for the end when nothing does.
    void Sweep();

    QPointer<QWidget> m_window;
    std::function<void()> m_exit;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_sweep;
    std::vector<QPointer<QWidget>> m_closed;  // closed once each
    struct sigaction m_oldTerm {};
    struct sigaction m_oldInt {};
    bool m_watching = false;
    bool m_noted = false;
    bool m_exitAsked = false;
};
