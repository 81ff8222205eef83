// The window checks shared by the layout's window test programs, one per
// screen size: the offscreen platform gets its screen from a JSON file
// written before the application starts, and every control's geometry is
// compared with the rectangle the layout computed.
#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QWindow>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <unistd.h>

#include <gtest/gtest.h>

#include "LayoutTestWindow.h"

namespace layout_test {

// Points the offscreen platform at a screen of the given size; runs before
// main creates the application.
inline bool UseOffscreenScreen(int width, int height)
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || std::string(platform) != "offscreen") return false;
    const char* tmp = std::getenv("VELKOR_TEST_TMP");
    std::filesystem::path dir = tmp ? tmp : std::filesystem::temp_directory_path().string();
    std::filesystem::create_directories(dir);
    const std::filesystem::path file =
        dir / ("screen-" + std::to_string(width) + "x" + std::to_string(height) + ".json");
    // Test programs run side by side and share the file: each writes its own
    // copy and renames it into place, so none reads a half-written one.
    const std::filesystem::path part = file.string() + "." + std::to_string(getpid());
    {
        std::ofstream out(part);
        out << "{\"screens\":[{\"name\":\"screen\",\"x\":0,\"y\":0,\"width\":" << width << ",\"height\":" << height
            << ",\"logicalDpi\":96}]}\n";
        if (!out.flush()) return false;
    }
    std::error_code ec;
    std::filesystem::rename(part, file, ec);
    if (ec) return false;
    const std::string value = "offscreen:configfile=" + file.string();
    return setenv("QT_QPA_PLATFORM", value.c_str(), 1) == 0;
}

inline QRect ToQRect(const LayoutRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

}  // namespace layout_test

QT_BEGIN_NAMESPACE
inline void PrintTo(const QRect& r, std::ostream* os)
{
    *os << "(" << r.x() << "," << r.y() << ") " << r.width() << "x" << r.height();
}
inline void PrintTo(const QPoint& p, std::ostream* os) { *os << "(" << p.x() << "," << p.y() << ")"; }
QT_END_NAMESPACE

namespace layout_test {

inline void SaveShot(QWidget& w, const std::string& name)
{
    const char* dir = std::getenv("VELKOR_ARTIFACTS");
    if (!dir) return;
    const QString path = QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromStdString(name));
    EXPECT_TRUE(w.grab().save(path)) << path.toStdString();
}

// Every control where the layout put it.
inline void ExpectControlsAtLayout(LayoutTestWindow& w)
{
    CObjLayout& l = w.layout;
    const int mode = w.m_nLayoutMode;
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    EXPECT_EQ(w.frameGeometry(), ToQRect(l.Body().Rect()));
    EXPECT_EQ(w.display->geometry(), ToQRect(l.View().Rect()));
    EXPECT_EQ(w.progress->geometry(), ToQRect(l.Progress().Rect()));
    EXPECT_EQ(w.position->geometry(), ToQRect(l.Slider().Rect()));
    EXPECT_EQ(w.list->isVisibleTo(&w), mode != 0);
    EXPECT_EQ(w.grid->isVisibleTo(&w), mode != 0);
    if (mode != 0) {
        EXPECT_EQ(w.list->geometry(), ToQRect(l.List().Rect()));
        EXPECT_EQ(w.grid->geometry(), ToQRect(l.Grid().Rect()));
    }
    const int h = w.height();
    EXPECT_EQ(w.volumeIcon->geometry(), QRect(540, h - 26, 16, 16));
    EXPECT_EQ(w.volume->geometry(), QRect(560, h - 25, 100, 13));
    EXPECT_FALSE(w.link->isVisibleTo(&w));
    int placed = 0;
    for (int g = 0; g < CObjLayout::kGroupCount; ++g) {
        for (int k = 0; k < l.GroupCount(g); ++k) {
            CObjLayoutBase& e = l.GroupElement(g, k);
            QWidget* b = QtLayoutWidgetHandle::WidgetOf(e.Window());
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->geometry(), ToQRect(e.Rect())) << "group " << g << " button " << k;
            ++placed;
        }
    }
    EXPECT_EQ(placed, 22);
    // The buttons outside the groups: the speed units at their record point.
    EXPECT_EQ(w.buttons.at(LayoutId::kSpeedKmh)->pos(), QPoint(710, 19));
    if (w.panel && !w.panel->isWindow()) {
        EXPECT_EQ(w.panel->parentWidget(), &w);
        EXPECT_EQ(w.panel->geometry(), ToQRect(l.GSensor().Rect()));
    } else if (w.panel) {
        // Floated for the large view: a window of its own along the bottom,
        // as high as docked inside the platform's frame.
        EXPECT_EQ(w.panel->parentWidget(), nullptr);
        EXPECT_EQ(w.panel->frameGeometry(), ToQRect(l.GSensor().Rect()));
        EXPECT_EQ(w.panel->height(), 54);
    }
    // Floated while the layout held the window's updates, it must still paint.
    if (w.panel) {
        EXPECT_TRUE(w.panel->updatesEnabled());
    }
}

// Set-up, then the modes in turn: the controls follow, a screenshot each.
inline void RunModes(LayoutTestWindow& w, bool withPanel, const std::string& shotPrefix)
{
    w.show();
    if (withPanel) {
        w.layout.Build(&w);
        w.layout.Relayout(true);
        w.CreatePanel();
        w.layout.Relayout(true);
    } else {
        w.SetUp();
    }
    QApplication::processEvents();
    ExpectControlsAtLayout(w);
    for (int mode : {1, 0, 2}) {
        w.m_nLayoutMode = mode;
        w.layout.Relayout(true);
        QApplication::processEvents();
        ExpectControlsAtLayout(w);
        SaveShot(w, shotPrefix + "-mode" + std::to_string(mode) + (withPanel ? "-panel" : "") + ".png");
    }
}

// The panel docks, floats and docks again as one widget.
inline void DockFloatDock(LayoutTestWindow& w, const QRect& docked)
{
    w.show();
    w.layout.Build(&w);
    w.layout.Relayout(true);
    w.CreatePanel();
    w.layout.Relayout(true);
    QApplication::processEvents();
    QWidget* const panel = w.panel.data();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isWindow());
    EXPECT_EQ(panel->parentWidget(), &w);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->geometry(), docked);

    CiGSensor& e = w.layout.GSensor();
    ASSERT_EQ(e.SetDocking(w.LayoutGSensorWindow(), true), 1);
    w.layout.Relayout(false);
    QApplication::processEvents();
    EXPECT_EQ(w.panel.data(), panel);
    EXPECT_TRUE(panel->isWindow());
    EXPECT_EQ(panel->parentWidget(), nullptr);
    EXPECT_TRUE(panel->isVisible());
    // The window system knows whose window it is, and keeps it above it.
    ASSERT_NE(panel->windowHandle(), nullptr);
    EXPECT_EQ(panel->windowHandle()->transientParent(), w.windowHandle());
    bool floating = false;
    EXPECT_EQ(e.QueryFloating(w.LayoutGSensorWindow(), floating), 1);
    EXPECT_TRUE(floating);
    EXPECT_EQ(panel->frameGeometry(), ToQRect(e.Rect()));
    EXPECT_EQ(panel->height(), 54);

    ASSERT_EQ(e.SetDocking(w.LayoutGSensorWindow(), false), 1);
    w.layout.Relayout(false);
    QApplication::processEvents();
    EXPECT_EQ(w.panel.data(), panel);
    EXPECT_FALSE(panel->isWindow());
    EXPECT_EQ(panel->parentWidget(), &w);
    EXPECT_TRUE(panel->isVisible());
    // A plain child again, without a platform window of its own.
    EXPECT_EQ(panel->windowHandle(), nullptr);
    EXPECT_EQ(panel->geometry(), docked);
    EXPECT_EQ(e.QueryFloating(w.LayoutGSensorWindow(), floating), 1);
    EXPECT_FALSE(floating);
}

}  // namespace layout_test
