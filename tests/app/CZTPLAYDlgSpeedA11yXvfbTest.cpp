// Fast and Slow pressed with real clicks while the main window plays a card
// of short recordings, with Qt's accessibility bridge always on (as a screen
// reader keeps it): the list still takes its length at the speeds pressed
// to play, and no group ends before its frames are shown (SpeedRunXvfb.h).
#include <cstdlib>

#include "SpeedRunXvfb.h"

using namespace speed_run_xvfb;

namespace {

// Set before the program's QApplication is made.
const bool g_accessibilityOn = setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1) == 0;

class SpeedA11yXvfb : public SpeedXvfb {};

TEST_F(SpeedA11yXvfb, SpeedsTakeTheirTimeWithAccessibilityOn)
{
    ASSERT_TRUE(g_accessibilityOn);
    OpenOnCard();
    for (const SpeedRun& run : kRuns) {
        Run(run);
        if (HasFatalFailure()) return;
    }
    EXPECT_TRUE(GrabScreen().save(Artifact("SpeedA11y-ended.png")));
}

}  // namespace
