// A window manager on the test's X display, as every desktop user has one:
// openbox, xfwm4 (its compositor off) or metacity, started on $DISPLAY for
// the life of the object, with its own configuration folder in the test's
// tree and, for the two that keep their settings behind a session bus, a
// private bus of its own. Construct it before the window it is to manage
// opens (a window manager started later reparents what is there, which is
// not how a user meets the program). The object ends its own manager and
// bus by their process ids, never another test's. Test thread.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "XInput.h"

namespace xinput {

// The desktops a window test runs on: a bare display, and one managed by
// each window manager of the rig; named for a parametrised test's names.
enum class Desktop { Bare, Openbox, Xfwm4, Metacity };

inline const char* DesktopLabel(Desktop desktop)
{
    switch (desktop) {
    case Desktop::Openbox:
        return "Openbox";
    case Desktop::Xfwm4:
        return "Xfwm4";
    case Desktop::Metacity:
        return "Metacity";
    case Desktop::Bare:
        break;
    }
    return "BareDisplay";
}

inline std::string DesktopName(const testing::TestParamInfo<Desktop>& info) { return DesktopLabel(info.param); }

// Every desktop of the rig, for INSTANTIATE_TEST_SUITE_P.
inline auto AllDesktops()
{
    return testing::Values(Desktop::Bare, Desktop::Openbox, Desktop::Xfwm4, Desktop::Metacity);
}

class WindowManager {
public:
    explicit WindowManager(Desktop kind = Desktop::Openbox) : m_kind(kind)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const char* tmp = std::getenv("VELKOR_TEST_TMP");
        const QString config = QString::fromLocal8Bit(tmp ? tmp : "/tmp") + QStringLiteral("/wm-config-") +
                               QLatin1String(DesktopLabel(kind));
        QDir().mkpath(config);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("XDG_CACHE_HOME"), config + QStringLiteral("/cache"));
        env.remove(QStringLiteral("SESSION_MANAGER"));
        QString program;
        QStringList arguments;
        switch (kind) {
        case Desktop::Xfwm4:
            program = QStringLiteral("xfwm4");
            arguments = {QStringLiteral("--compositor=off")};
            break;
        case Desktop::Metacity:
            program = QStringLiteral("metacity");
            arguments = {QStringLiteral("--sm-disable")};
            break;
        default:
            WriteOpenboxConfiguration(config + QStringLiteral("/openbox"));
            program = QStringLiteral("openbox");
            arguments = {QStringLiteral("--sm-disable")};
            break;
        }
        if (kind == Desktop::Xfwm4 || kind == Desktop::Metacity) {
            const QString bus = StartBus();
            if (bus.isEmpty()) return;
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
        }
        m_process.setProcessEnvironment(env);
        // What a manager says goes to the log, not to the test's output,
        // where a GLib warning of its own would read as the program's.
        m_process.setStandardOutputFile(config + QStringLiteral("/wm.log"));
        m_process.setStandardErrorFile(config + QStringLiteral("/wm.log"), QIODevice::Append);
        m_process.start(program, arguments);
        if (!m_process.waitForStarted(5000)) return;
        // Managing once the root window names its manager.
        for (int waited = 0; waited < 10000 && m_process.state() == QProcess::Running; waited += 50) {
            if (Managed()) {
                m_running = true;
                // A manager places and decorates what maps from now on; its
                // first round of set-up is over once it answers at all.
                QTest::qWait(200);
                return;
            }
            QTest::qWait(50);
        }
    }
    ~WindowManager() { Stop(); }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // The manager runs and manages the display.
    bool Running() const { return m_running && m_process.state() == QProcess::Running; }
    qint64 ProcessId() const { return m_process.processId(); }
    Desktop Kind() const { return m_kind; }

    // Ends this object's manager (SIGTERM, then SIGKILL after 5 s) and its
    // bus; the display is bare again afterwards, without the root's
    // properties an ended manager leaves behind: a program that still read
    // what the manager supports would hand a window's move to no one.
    void Stop()
    {
        const bool ran = m_process.state() != QProcess::NotRunning;
        EndProcess(m_process);
        m_running = false;
        for (int waited = 0; waited < 5000 && Managed(); waited += 50) QTest::qWait(50);
        EndProcess(m_bus);
        if (ran)
            for (const char* property : {"_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK"})
                RunTool(QStringLiteral("xprop"),
                        {QStringLiteral("-root"), QStringLiteral("-remove"), QString::fromLatin1(property)});
    }

    // A window manager names its check window on the root window, and that
    // window exists (an ended manager may leave the root's property behind).
    static bool Managed()
    {
        const Tool t =
            RunTool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        const auto m = QRegularExpression(QStringLiteral("window id # (0x[0-9a-fA-F]+)")).match(t.out);
        if (t.exitCode != 0 || !m.hasMatch()) return false;
        return RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), m.captured(1)}).exitCode == 0;
    }

private:
    static void EndProcess(QProcess& process)
    {
        if (process.state() == QProcess::NotRunning) return;
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(2000);
        }
    }

    // A session bus of this object's own; its address, empty when it did
    // not start.
    QString StartBus()
    {
        m_bus.setProcessChannelMode(QProcess::SeparateChannels);
        m_bus.setStandardErrorFile(QProcess::nullDevice());
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_bus.waitForStarted(5000)) return QString();
        QByteArray line;
        for (int waited = 0; waited < 5000 && !line.contains('\n') && m_bus.state() == QProcess::Running;
             waited += 20) {
            m_bus.waitForReadyRead(20);
            line += m_bus.readAllStandardOutput();
        }
        return QString::fromLocal8Bit(line).trimmed();
    }

    // The system's openbox configuration as a user has it, less the Debian
    // menu file, which only the desktop's menu package makes.
    static void WriteOpenboxConfiguration(const QString& folder)
    {
        QFile system(QStringLiteral("/etc/xdg/openbox/rc.xml"));
        if (!system.open(QIODevice::ReadOnly)) return;
        QByteArray rc = system.readAll();
        rc.replace("<file>/var/lib/openbox/debian-menu.xml</file>", "");
        QDir().mkpath(folder);
        QFile own(folder + QStringLiteral("/rc.xml"));
        if (own.open(QIODevice::WriteOnly | QIODevice::Truncate)) own.write(rc);
    }

    Desktop m_kind;
    QProcess m_bus;
    QProcess m_process;
    bool m_running = false;
};

// The window manager of a desktop, started before the test's windows open:
// none on the bare display; else one on a display that had none.
inline void StartDesktop(Desktop desktop, std::unique_ptr<WindowManager>& manager)
{
    if (desktop == Desktop::Bare) return;
    ASSERT_FALSE(WindowManager::Managed()) << "the display has a manager already";
    manager = std::make_unique<WindowManager>(desktop);
    ASSERT_TRUE(manager->Running()) << DesktopLabel(desktop) << " did not start";
}

}  // namespace xinput
