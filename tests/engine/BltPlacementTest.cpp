/*
 * Checks how a picture is placed in a window, first as plain arithmetic and then as pixels. The
 * table tests give PlanBlt a BltInput and compare the source and destination rectangles it
 * returns; the BltRemembered passed with it carries state from one plan to the next and decides
 * when the window is cleared. The fixture then sends a painted surface through CDDraw7Ctx::Blt
 * into a MemoryPresenter, whose pixels show which half was taken and which way up. Surfaces need a
 * created device, which needs its window, so the setup follows that order.
 */
#include "engine/BltPlacement.h"

#include <gtest/gtest.h>

#include "engine/CDDS7Ctx.h"
#include "engine/CDDraw7Ctx.h"
#include "platform/MemoryPresenter.h"

using velkor::VRect;

namespace {

// Both dimensions decide the class: 1280 wide is 2 with 720 rows but 3 with 480, and 1440x240 is 8
// while 1440x288 falls to 0. Class 0 is the answer for sizes without a class of their own, such as
// 1920x1080.
TEST(ResolutionClass, Table)
{
    struct Case {
        int w, h;
        uint8_t cls;
    } cases[] = {{640, 480, 1}, {1280, 720, 2}, {1280, 480, 3}, {720, 480, 4},  {720, 576, 5},
                 {640, 390, 6}, {640, 360, 7},  {1440, 240, 8}, {1440, 288, 0}, {1920, 1080, 0}};
    for (const Case& c : cases) EXPECT_EQ(ResolutionClassOf(c.w, c.h), c.cls) << c.w << "x" << c.h;
}

// One row of the placement table: the inputs of PlanBlt followed by the two rectangles expected
// from it. The rows are filled by position, so a field moved here shifts the values of every row.
struct PlanCase {
    const char* name;
    VRect client;
    int sw, sh;
    // Set in one row only. The other full screen rows leave it false and rely on the client size:
    // 1020x764 on a 1024x768 screen, 4 px short each way, is expected to count as full screen.
    bool fullFlag;
    bool display;
    VRect picture;
    uint8_t cls;
    // 0 takes the whole picture, 1 its left half and 2 its right half. For a 1280 px wide picture,
    // mode 2 starts the source at 640.
    uint32_t mode;
    // The right edge of a half depends on the window: channel 1 of class 3 ends at 639 in the
    // 800x600 row but at 640 in the 1600x900 row, so the rows can't share one value.
    VRect src;
    // Uses the coordinates of the client rectangle, including its offset, and may reach past it. A
    // single channel in 800x600 is 806 px wide, which puts 3 px outside on each side: -3 to 803.
    VRect dst;
};

TEST(BltPlacement, FittingTable)
{
    // Two channels side by side, 640 px each, shared by the class 3 rows.
    const VRect p1280x480{0, 0, 1280, 480};
    // Free space is split evenly around the fitted picture. In the letterboxed class 2 row the
    // client is 1000x720 and the picture 558 high, so 162 rows remain, 81 above and below; with
    // the client's top at 20 the destination runs from 101 to 659. In the class 5 row for 800x500
    // the width 626 leaves 174, hence 87 to 713.
    const PlanCase cases[] = {
        {"class 4 in 720x480 sits 5 px right",
         {0, 0, 720, 480},
         1920,
         1080,
         false,
         false,
         {0, 0, 720, 480},
         4,
         0,
         {0, 0, 720, 480},
         {5, 0, 725, 480}},
        {"channel 1 band of class 3 in 800x600",
         {0, 0, 800, 600},
         1920,
         1080,
         false,
         false,
         p1280x480,
         3,
         1,
         {0, 0, 639, 480},
         {-3, 0, 803, 600}},
        {"channel 2 of class 3 in 800x600",
         {0, 0, 800, 600},
         1920,
         1080,
         false,
         false,
         p1280x480,
         3,
         2,
         {640, 0, 1280, 480},
         {-3, 0, 803, 600}},
        {"class 8 takes 240 source rows",
         {0, 0, 800, 600},
         1920,
         1080,
         false,
         false,
         {0, 0, 800, 600},
         8,
         0,
         {0, 0, 800, 240},
         {0, 0, 800, 600}},
        {"class 2 letterboxed",
         {10, 20, 1010, 740},
         1920,
         1080,
         false,
         false,
         {0, 0, 1280, 720},
         2,
         0,
         {0, 0, 1000, 558},
         {10, 101, 1010, 659}},
        {"class 2 pillarboxed",
         {0, 0, 1400, 720},
         1920,
         1080,
         false,
         false,
         {0, 0, 1280, 720},
         2,
         0,
         {0, 0, 1280, 720},
         {60, 0, 1340, 720}},
        {"class 1 centred band in a larger window",
         {0, 0, 800, 600},
         1920,
         1080,
         false,
         false,
         {0, 0, 640, 480},
         1,
         0,
         {0, 0, 630, 480},
         {85, 60, 715, 540}},
        {"class 1 trimmed in a small window",
         {0, 0, 640, 360},
         1920,
         1080,
         false,
         false,
         {0, 0, 640, 480},
         1,
         0,
         {0, 0, 480, 360},
         {80, 0, 560, 360}},
        {"class 5 in a wide low window",
         {0, 0, 800, 500},
         1920,
         1080,
         false,
         false,
         {0, 0, 720, 576},
         5,
         0,
         {0, 0, 626, 500},
         {87, 0, 713, 500}},
        {"class 7 taller than nominal",
         {0, 0, 640, 480},
         1920,
         1080,
         false,
         false,
         {0, 0, 640, 360},
         7,
         0,
         {0, 0, 640, 360},
         {0, 60, 640, 420}},
        {"class 2 channel 2 big window keeps halves",
         {0, 0, 1600, 900},
         1920,
         1080,
         false,
         false,
         {0, 0, 1280, 720},
         2,
         2,
         {640, 0, 1280, 720},
         {197, 0, 1403, 900}},
        {"full screen 1024x768, class 3, both halves",
         {0, 0, 1020, 764},
         1024,
         768,
         false,
         false,
         p1280x480,
         3,
         0,
         {0, 0, 1024, 768},
         {0, 192, 1024, 576}},
        {"full screen by the window's word, class 2",
         {0, 0, 1920, 1080},
         1920,
         1080,
         true,
         false,
         {0, 0, 1280, 720},
         2,
         0,
         {0, 0, 1280, 720},
         {0, 0, 1920, 1080}},
        {"full screen 1024x768 channel 1 with display flag",
         {0, 0, 1020, 764},
         1024,
         768,
         false,
         true,
         p1280x480,
         3,
         1,
         {0, 0, 512, 768},
         {-1, 0, 1021, 764}},
        {"full screen 1024x768 channel 2 without display flag",
         {0, 0, 1020, 764},
         1024,
         768,
         false,
         false,
         p1280x480,
         3,
         2,
         {510, 0, 1020, 384},
         {0, 0, 1024, 768}},
        {"full screen class 1 pillarbox",
         {0, 0, 1916, 1076},
         1920,
         1080,
         false,
         false,
         {0, 0, 640, 480},
         1,
         0,
         {0, 0, 640, 480},
         {240, 0, 1676, 1076}},
        {"class 6 inside its nominal size",
         {0, 0, 600, 300},
         1920,
         1080,
         false,
         false,
         {0, 0, 640, 390},
         6,
         0,
         {0, 0, 528, 300},
         {36, 0, 564, 300}},
        {"class 6 wide and low window",
         {0, 0, 800, 300},
         1920,
         1080,
         false,
         false,
         {0, 0, 640, 390},
         6,
         0,
         {0, 0, 528, 300},
         {136, 0, 664, 300}},
        {"class 6 centred band in a larger window",
         {0, 0, 800, 600},
         1920,
         1080,
         false,
         false,
         {0, 0, 640, 390},
         6,
         0,
         {0, 0, 640, 390},
         {80, 105, 720, 495}},
        {"class 0 is not fitted",
         {0, 0, 800, 600},
         1920,
         1080,
         false,
         false,
         {0, 0, 1920, 1080},
         0,
         0,
         {0, 0, 800, 600},
         {0, 0, 800, 600}},
        {"class 0 in a big window keeps the picture",
         {0, 0, 1600, 900},
         1920,
         1080,
         false,
         false,
         {0, 0, 1920, 1080},
         0,
         0,
         {0, 0, 1920, 1080},
         {0, 0, 1600, 900}},
        {"class 4 centred band in a larger window",
         {0, 0, 1000, 600},
         1920,
         1080,
         false,
         false,
         {0, 0, 720, 480},
         4,
         0,
         {0, 0, 720, 480},
         {140, 60, 860, 540}},
        {"class 5 letterboxed inside its nominal size",
         {0, 0, 600, 576},
         1920,
         1080,
         false,
         false,
         {0, 0, 720, 576},
         5,
         0,
         {0, 0, 600, 480},
         {0, 48, 600, 528}},
        {"class 8 channel 2 takes the right half of 240 rows",
         {0, 0, 800, 600},
         1920,
         1080,
         false,
         false,
         {0, 0, 1440, 240},
         8,
         2,
         {720, 0, 1440, 240},
         {-3, 0, 803, 600}},
        {"class 3 channel 1 big window keeps halves",
         {0, 0, 1600, 900},
         1920,
         1080,
         false,
         false,
         p1280x480,
         3,
         1,
         {0, 0, 640, 480},
         {197, 0, 1403, 900}},
        {"full screen class 3 channel 1 without display flag",
         {0, 0, 1916, 1076},
         1920,
         1080,
         false,
         false,
         p1280x480,
         3,
         1,
         {0, 0, 640, 480},
         {240, 0, 1680, 1080}},
        {"full screen class 8 both halves without display flag",
         {0, 0, 1916, 1076},
         1920,
         1080,
         false,
         false,
         {0, 0, 1440, 240},
         8,
         0,
         {0, 0, 1440, 240},
         {0, 180, 1916, 896}},
        {"full screen 1024x768 channel 2 with display flag",
         {0, 0, 1020, 764},
         1024,
         768,
         false,
         true,
         p1280x480,
         3,
         2,
         {512, 0, 1024, 768},
         {-1, 0, 1021, 764}},
    };
    for (const PlanCase& c : cases) {
        // A new state for each row, so that no row depends on the class, mode or flag of the row
        // before it.
        BltRemembered remembered;
        BltInput in{c.client, c.sw, c.sh, c.fullFlag, c.display, c.picture, c.cls, c.mode};
        BltPlan plan = PlanBlt(in, remembered);
        // A mismatch doesn't end the loop; the row's name and the rectangle actually planned are
        // printed, and the remaining rows still run.
        EXPECT_EQ(plan.source, c.src) << c.name << ": src " << plan.source.left << "," << plan.source.top << ","
                                      << plan.source.right << "," << plan.source.bottom;
        EXPECT_EQ(plan.destination, c.dst) << c.name << ": dst " << plan.destination.left << "," << plan.destination.top
                                           << "," << plan.destination.right << "," << plan.destination.bottom;
    }
}

TEST(BltPlacement, WindowIsClearedOnceWhenClassModeOrDisplayFlagChange)
{
    // Kept across all the calls below: each plan is compared with what the previous ones left
    // here, so the order of the calls matters.
    BltRemembered remembered;
    BltInput in{{0, 0, 1280, 720}, 1920, 1080, false, false, {0, 0, 1280, 720}, 2, 0};
    EXPECT_EQ(PlanBlt(in, remembered).clears, 1);  // class 0 -> 2
    // The same input again finds nothing changed and asks for no clear.
    EXPECT_EQ(PlanBlt(in, remembered).clears, 0);
    in.channelMode = 1;
    EXPECT_EQ(PlanBlt(in, remembered).clears, 1);
    // The three plans so far ran in a window with the flag already false and left the remembered 1
    // as it was. The flag is therefore compared only once the plan is for full screen, which is
    // why this step clears and its repeat doesn't.
    in.client = {0, 0, 1916, 1076};  // full screen, display flag 0 differs from the initial 1
    EXPECT_EQ(PlanBlt(in, remembered).clears, 1);
    EXPECT_EQ(PlanBlt(in, remembered).clears, 0);
}

// A 1280x480 surface: channel 1 red, channel 2 blue, a green top row band.
class PresentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_device.Create(&m_window));
        ASSERT_TRUE(m_surface.CreateSurface(&m_device, 1280, 480, 32));
        uint8_t* bits = nullptr;
        int pitch = 0;
        // Lock returns the bits per pixel and hands out the address and pitch; the pointer is used
        // only until Unlock.
        ASSERT_EQ(m_surface.Lock(&bits, &pitch), 32);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 1280; ++x) {
                // The band crosses both channels, so it shows orientation, while the colour below
                // it shows which channel was taken.
                uint32_t c = y < 100 ? 0x00FF00 : (x < 640 ? 0xFF0000 : 0x0000FF);
                // Rows are stepped by the pitch, which is in bytes and need not equal 1280 * 4.
                uint8_t* p = bits + y * pitch + x * 4;
                // Blue goes first, then green, red and an unused byte: red 0xFF0000 ends up as 00
                // 00 FF 00.
                p[0] = c & 0xFF;
                p[1] = (c >> 8) & 0xFF;
                p[2] = (c >> 16) & 0xFF;
                p[3] = 0;
            }
        m_surface.Unlock();
    }
    // Members are destroyed in reverse order, so the surface goes before the device it was created
    // on, and the device before the window it points to.
    velkor::MemoryPresenter m_window{640, 480};
    CDDraw7Ctx m_device;
    CDDS7Ctx m_surface;
};

TEST_F(PresentTest, ChannelChoiceRotationAndFill)
{
    // Passed by address and set afresh before each later Blt, so no step relies on what the call
    // before left in it.
    VRect picture{0, 0, 1280, 480};
    m_device.Blt(&m_surface, false, &picture, 3, 1);
    // Row 300 is well below the green band and row 20 inside it, so small differences in scaling
    // don't matter.
    EXPECT_EQ(m_window.Pixel(320, 300), 0xFF0000u);
    EXPECT_EQ(m_window.Pixel(320, 20), 0x00FF00u);

    picture = {0, 0, 1280, 480};
    m_device.Blt(&m_surface, false, &picture, 3, 2);
    EXPECT_EQ(m_window.Pixel(320, 300), 0x0000FFu);

    picture = {0, 0, 1280, 480};
    // The setting stays on the device and applies to the next Blt. Turned around, window row 470
    // shows about source row 9, which is green, and row 20 about row 459, the blue of channel 2.
    m_device.SetRotate180(true);
    m_device.Blt(&m_surface, false, &picture, 3, 2);
    EXPECT_EQ(m_window.Pixel(320, 470), 0x00FF00u);  // the top band is now at the bottom
    EXPECT_EQ(m_window.Pixel(320, 20), 0x0000FFu);
    EXPECT_TRUE(m_window.LastRotated());

    m_surface.Fill(0x123456);
    // This pixel was green before, so the fill has replaced the painted picture.
    EXPECT_EQ(m_surface.Get()->PixelRgb(5, 5), 0x123456u);
}

TEST(Surfaces, SixteenBitFillPacksRgb565AndLostSurfacesRestore)
{
    velkor::MemoryPresenter window(320, 240);
    CDDraw7Ctx device;
    ASSERT_TRUE(device.Create(&window));
    CDDS7Ctx surface;
    ASSERT_TRUE(surface.CreateSurface(&device, 64, 32, 16));
    surface.Fill(0xFF8040);
    uint8_t* bits = nullptr;
    int pitch = 0;
    ASSERT_EQ(surface.Lock(&bits, &pitch), 16);
    // The low byte comes first in memory. 0xFF8040 keeps 5, 6 and 5 bits: 0xFF >> 3 = 0x1F, 0x80
    // >> 2 = 0x20, 0x40 >> 3 = 0x08, together 0xFC08.
    const uint16_t v = static_cast<uint16_t>(bits[0] | bits[1] << 8);
    EXPECT_EQ(v, (0x1F << 11) | (0x20 << 5) | 0x08);

    // While the surface is lost, Lock gives -1 and also nulls the pointer, so the old address
    // can't be used by mistake. RestoreAll is called on the device and still reaches the surface
    // created on it.
    surface.Get()->SetLost(true);
    EXPECT_FALSE(surface.IsNotLost());
    EXPECT_EQ(surface.Lock(&bits, &pitch), -1);
    EXPECT_EQ(bits, nullptr);
    EXPECT_TRUE(device.RestoreAll());
    EXPECT_TRUE(surface.IsNotLost());

    // A surface that was never created answers Lock like a lost one, and a width of 0 is refused
    // at creation.
    CDDS7Ctx none;
    EXPECT_EQ(none.Lock(&bits, &pitch), -1);
    EXPECT_FALSE(none.CreateSurface(&device, 0, 10, 32));
}

}  // namespace
