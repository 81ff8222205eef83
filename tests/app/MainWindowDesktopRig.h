// The fixture of the main window's tests on a desktop of the rig: the
// test's parameter names the desktop (a bare display or a window manager),
// whose manager starts before the test's window opens and ends after the
// window has gone; the window's place as the X server has it, and the rest
// between two gestures. Test thread.
#pragma once

#include <QGuiApplication>
#include <QRect>
#include <QStyleHints>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

#include "MainWindowXvfbRig.h"
#include "WindowManagerRig.h"
#include "XInput.h"

namespace main_window_xvfb {

class MainWindowOnDesktop : public MainWindowXvfb, public testing::WithParamInterface<xinput::Desktop> {
protected:
    void SetUp() override
    {
        MainWindowXvfb::SetUp();
        ASSERT_NO_FATAL_FAILURE(xinput::StartDesktop(GetParam(), manager));
    }
    void TearDown() override
    {
        if (window) window->reject();
        MainWindowXvfb::TearDown();
        manager.reset();
    }

    QRect WindowOnX() const { return xinput::XGeometry(window->winId()); }

    // Long enough after a gesture that the next press starts a new one.
    static void Rest() { QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100); }

    std::unique_ptr<xinput::WindowManager> manager;
};

}  // namespace main_window_xvfb
