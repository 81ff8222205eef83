// The main window on a 1024 x 768 X display (this program's display is that
// small), with real mouse events: the colour window, which would open past
// the screen's right edge at the window's corner, opens inside the screen
// above the window's bottom row of buttons, on a bare display and under
// openbox, and its button closes it. The screenshots are kept.
#include "MainWindowXvfbRig.h"
#include "WindowManagerRig.h"

using namespace main_window_xvfb;

namespace {
class SmallScreenXvfb : public MainWindowXvfb {};
}  // namespace

TEST_F(SmallScreenXvfb, ColourWindowOpensClearOfTheButtons)
{
    Open();
    ExpectColourWindowClearOfTheButtons(*window, QRect(0, 0, 1024, 768), false,
                                        "ColourWindowClearOfTheButtonsSmallScreen.png");
}

TEST_F(SmallScreenXvfb, ColourWindowOpensClearOfTheButtonsUnderOpenbox)
{
    xinput::WindowManager openbox;
    ASSERT_TRUE(openbox.Running());
    Open();
    ExpectColourWindowClearOfTheButtons(*window, QRect(0, 0, 1024, 768), false,
                                        "ColourWindowClearOfTheButtonsSmallScreenOpenbox.png");
    window.reset();
}
