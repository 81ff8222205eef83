// A window manager on the test's X display, as every desktop user has one:
// openbox started on $DISPLAY for the life of the object, with its own
// configuration folder in the test's tree. Construct it before the window
// it is to manage opens (a window manager started later reparents what is
// there, which is not how a user meets the program). The object ends its own
// openbox by its process id, never another test's. Test thread.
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

class WindowManager {
public:
    WindowManager()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const char* tmp = std::getenv("VELKOR_TEST_TMP");
        const QString config = QString::fromLocal8Bit(tmp ? tmp : "/tmp") + QStringLiteral("/openbox-config");
        WriteConfiguration(config + QStringLiteral("/openbox"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!m_process.waitForStarted(5000)) return;
        // Managing once the root window names its manager.
        for (int waited = 0; waited < 10000 && m_process.state() == QProcess::Running; waited += 50) {
            if (Managed()) {
                m_running = true;
                return;
            }
            QTest::qWait(50);
        }
    }
    ~WindowManager() { Stop(); }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // openbox runs and manages the display.
    bool Running() const { return m_running && m_process.state() == QProcess::Running; }
    qint64 ProcessId() const { return m_process.processId(); }

    // Ends this object's openbox (SIGTERM, then SIGKILL after 5 s); the
    // display is bare again afterwards.
    void Stop()
    {
        if (m_process.state() == QProcess::NotRunning) return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
        m_running = false;
        for (int waited = 0; waited < 5000 && Managed(); waited += 50) QTest::qWait(50);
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
    // The system's openbox configuration as a user has it, less the Debian
    // menu file, which only the desktop's menu package makes.
    static void WriteConfiguration(const QString& folder)
    {
        QFile system(QStringLiteral("/etc/xdg/openbox/rc.xml"));
        if (!system.open(QIODevice::ReadOnly)) return;
        QByteArray rc = system.readAll();
        rc.replace("<file>/var/lib/openbox/debian-menu.xml</file>", "");
        QDir().mkpath(folder);
        QFile own(folder + QStringLiteral("/rc.xml"));
        if (own.open(QIODevice::WriteOnly | QIODevice::Truncate)) own.write(rc);
    }

    QProcess m_process;
    bool m_running = false;
};

// The two desktops a window test runs on: a bare display, and one that
// openbox manages; named for a parametrised test's names.
enum class Desktop { Bare, Openbox };

inline std::string DesktopName(const testing::TestParamInfo<Desktop>& info)
{
    return info.param == Desktop::Bare ? "BareDisplay" : "Openbox";
}

// The window manager of a desktop, started before the test's windows open:
// none on the bare display; under openbox, one on a display that had none.
inline void StartDesktop(Desktop desktop, std::unique_ptr<WindowManager>& manager)
{
    if (desktop != Desktop::Openbox) return;
    ASSERT_FALSE(WindowManager::Managed()) << "the display has a manager already";
    manager = std::make_unique<WindowManager>();
    ASSERT_TRUE(manager->Running()) << "openbox did not start";
}

}  // namespace xinput
