// The centred message box on a real X display (bare): it opens over the
// window it speaks for where the X server has that window, also while Qt's
// copy of the window's place is behind the server (the server's news of a
// move still waits, as it can while a window manager frames a window). The
// move is made by xdotool on the server, and the box opens before the test
// handles a single event. Screenshot kept.
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "app/XInput.h"
#include "ui/widgets/CentredMessageBox.h"

namespace {

TEST(CentredMessageBoxXvfb, OpensOverItsWindowWhereTheServerHasIt)
{
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Source"));
    dialog.resize(400, 200);
    dialog.move(100, 100);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(QTest::qWaitFor([&] { return xinput::IsViewable(dialog.winId()); }, 5000));

    // Run to its end without the test's event loop: Qt has not heard of
    // the move when the box opens.
    const QPoint moved(600, 500);
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), QStringLiteral("--sync"),
                                                            QString::number(dialog.winId()), QString::number(moved.x()),
                                                            QString::number(moved.y())}),
              0);
    ASSERT_EQ(dialog.geometry().topLeft(), QPoint(100, 100)) << "Qt had heard of the move: the test shows nothing";

    CentredMessageBox box(QMessageBox::Information, QStringLiteral("Source"), QStringLiteral("Please select the disk."),
                          QMessageBox::Ok, &dialog);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    ASSERT_TRUE(QTest::qWaitFor([&] { return xinput::IsViewable(box.winId()); }, 5000));
    const QRect dialogOnX = xinput::XGeometry(dialog.winId()), boxOnX = xinput::XGeometry(box.winId());
    EXPECT_EQ(dialogOnX.topLeft(), moved);
    EXPECT_LE((boxOnX.center() - dialogOnX.center()).manhattanLength(), 1)
        << "the box at " << boxOnX.x() << "," << boxOnX.y() << ", its window at " << dialogOnX.x() << ","
        << dialogOnX.y();
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(qEnvironmentVariable("VELKOR_ARTIFACTS") +
                                                                     QStringLiteral("/CentredMessageBox_moved.png")));
}

}  // namespace
