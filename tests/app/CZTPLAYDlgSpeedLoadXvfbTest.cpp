// Fast and Slow pressed with real clicks while the main window plays a card
// of short recordings, beside a process that keeps a processor busy: the
// list still takes its length at the speeds pressed to play, and no group
// ends before its frames are shown (SpeedRunXvfb.h).
#include "SpeedRunXvfb.h"

using namespace speed_run_xvfb;

namespace {

class SpeedLoadXvfb : public SpeedXvfb {};

TEST_F(SpeedLoadXvfb, SpeedsTakeTheirTimeBesideABusyProcess)
{
    BusyLoop busy(240);
    ASSERT_TRUE(busy.Running());
    OpenOnCard();
    for (const SpeedRun& run : kRuns) {
        Run(run);
        if (HasFatalFailure()) return;
        EXPECT_TRUE(busy.Running());
    }
    EXPECT_TRUE(GrabScreen().save(Artifact("SpeedLoad-ended.png")));
}

}  // namespace
