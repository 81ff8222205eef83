// The main window on a 1024 x 768 X display (this program's display is that
// small), with real mouse events: the colour window, which would open past
// the screen's right edge at the window's corner, stays on the screen. The
// screenshot is kept.
#include "MainWindowXvfbRig.h"

using namespace main_window_xvfb;

namespace {
class SmallScreenXvfb : public MainWindowXvfb {};
}  // namespace

TEST_F(SmallScreenXvfb, ColourWindowOpensInsideTheSmallScreen)
{
    Open();
    ExpectColourWindowInsideTheScreen(*window, QRect(0, 0, 1024, 768));
    EXPECT_TRUE(GrabScreen().save(Artifact("ColourWindowInsideTheSmallScreen.png")));
}
