// main() of every window test program: one QApplication for the whole run
// (offscreen or on the xvfb display, as the test's environment says), the C
// numeric locale the player sets after start, and a message handler that
// turns every Qt warning into a failure of the test during which it came
// (or of the whole program when it came outside a test). Runs on the test's
// main thread, which is Qt's GUI thread; warnings from other threads are
// recorded against the running test as well.
#include <QApplication>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <clocale>
#include <cstdio>

#include <gtest/gtest.h>

namespace {

std::atomic<int> g_warningsOutsideTests{0};

// The offscreen platform says so about features it lacks; that is no fault
// of the program under test.
bool Harmless(const QString& text) { return text.contains(QLatin1String("This plugin does not support")); }

void OnQtMessage(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fprintf(stderr, "%s\n", bytes.constData());
    if (type == QtDebugMsg || type == QtInfoMsg || Harmless(text)) return;
    if (testing::UnitTest::GetInstance()->current_test_info() != nullptr) {
        ADD_FAILURE() << "Qt warning: " << bytes.constData();
    } else {
        ++g_warningsOutsideTests;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(OnQtMessage);
    testing::InitGoogleTest(&argc, argv);
    // Test discovery runs without the tests' environment: list, start no Qt.
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    int result = 0;
    {
        QApplication app(argc, argv);
        std::setlocale(LC_NUMERIC, "C");
        result = RUN_ALL_TESTS();
    }
    if (result == 0 && g_warningsOutsideTests.load() != 0) {
        std::fprintf(stderr, "Qt warnings outside any test: %d\n", g_warningsOutsideTests.load());
        result = 1;
    }
    return result;
}
