// The G-sensor graph's sample window and curve mapping on their own: the
// announced and held counts, the spacing that picks the drawing mode, the
// current sample and the readout as the play position moves, the base line
// and cursor rules, and the curve segments of both modes.
#include <optional>

#include <gtest/gtest.h>

#include "ui/logic/GSensorCurveMap.h"

namespace {

using Segment = GSensorCurveMap::Segment;

GSensorSampleArray Samples(int n, int16_t x = 0, int16_t y = 0, int16_t z = 0, int step = 2)
{
    GSensorSampleArray a;
    for (int i = 0; i < n; ++i) a.push_back(GSensorSample{uint16_t(i * step), x, y, z});
    return a;
}

void Load(GSensorCurveMap& map, const GSensorSampleArray& s, int width = 1280, uint32_t announced = 0)
{
    GSensorHeader h;
    h.size = announced ? announced : uint32_t(s.size() * 8);
    map.SetHeader(h);
    map.SetSamples(s);
    map.CopySamplesToGraph(width);
}

std::vector<Segment> OfAxis(const std::vector<Segment>& all, int axis)
{
    std::vector<Segment> out;
    for (const Segment& s : all)
        if (s.axis == axis) out.push_back(s);
    return out;
}

}  // namespace

TEST(GSensorCurveMapTest, CountsAndSpacing)
{
    struct Case {
        int given;
        uint32_t announced;
        int width;
        int drawn;
        double pixelsPerSample;
    };
    const Case cases[] = {
        {100, 800, 1280, 100, 12.8},                  // spacious
        {1000, 8000, 1280, 1000, 1.28},               // dense
        {8600, 9000 * 8, 1280, 8500, 1280.0 / 8500},  // held at 8500
        {40, 800, 640, 40, 16.0},                     // never more than given
        {100, 80, 1280, 10, 128.0},                   // nor than announced
    };
    for (const Case& c : cases) {
        GSensorCurveMap map;
        EXPECT_DOUBLE_EQ(map.PixelsPerSample(), GSensorCurveMap::kNoSpacing);
        Load(map, Samples(c.given), c.width, c.announced);
        EXPECT_EQ(map.DrawnCount(), c.drawn) << c.given;
        EXPECT_DOUBLE_EQ(map.PixelsPerSample(), c.pixelsPerSample) << c.given;
    }
    // A header without samples empties the graph.
    GSensorCurveMap map;
    Load(map, Samples(10));
    EXPECT_TRUE(map.SetHeader(GSensorHeader{}));
    map.CopySamplesToGraph(1280);
    EXPECT_EQ(map.DrawnCount(), 0);
    EXPECT_TRUE(map.Curves(50, 1280).empty());
}

TEST(GSensorCurveMapTest, CurrentSampleAndReadoutFollowThePlayPosition)
{
    GSensorCurveMap map;
    GSensorSampleArray s = Samples(10);  // times 0, 2, .. 18
    s[4].x = -256;                       // -4 -> -0.5 g
    s[4].y = 512;                        // 8 -> 1.0 g
    Load(map, s);
    struct Step {
        int t;
        int index;
        bool readout;
    };
    const Step steps[] = {
        {9, 4, false},   // a search: the interval [8, 10]
        {10, 5, true},   // sample 5's time after 4: shows 4, makes 5 current
        {11, 5, false},  // inside [10, 12]
        {30, 5, false},  // past the last sample: unchanged
        {-1, 0, false},  // before the first
        {17, 8, false},  // the last interval
        {18, 8, true},   // the index stops at n - 2
    };
    for (const Step& st : steps) {
        std::optional<GSensorCurveMap::Readout> readout;
        EXPECT_TRUE(map.ShowCurrentSample(100.7, st.t, &readout)) << st.t;
        EXPECT_EQ(map.CurrentIndex(), st.index) << st.t;
        EXPECT_EQ(readout.has_value(), st.readout) << st.t;
        if (st.t == 10) {
            EXPECT_DOUBLE_EQ(readout->x, -0.5);
            EXPECT_DOUBLE_EQ(readout->y, 1.0);
            EXPECT_DOUBLE_EQ(readout->z, 0.0);
        }
    }
    EXPECT_EQ(map.CursorX(), 100);
    // Fewer than two samples: the cursor moves, nothing else.
    GSensorCurveMap one;
    Load(one, Samples(1));
    std::optional<GSensorCurveMap::Readout> readout;
    EXPECT_FALSE(one.ShowCurrentSample(50.9, 0, &readout));
    EXPECT_EQ(one.CursorX(), 50);
    EXPECT_FALSE(readout.has_value());
}

TEST(GSensorCurveMapTest, BaseLineAndCursor)
{
    struct Base {
        int height, mode, y0;
    };
    for (const Base b : {Base{100, 2, 57}, Base{100, 1, 57}, Base{100, 0, 45}, Base{101, 2, 57}, Base{54, 0, 22}})
        EXPECT_EQ(GSensorCurveMap::BaseLine(b.height, b.mode), b.y0) << b.height << " " << b.mode;

    GSensorCurveMap map;
    map.ShowCurrentSample(30, 0, nullptr);
    EXPECT_FALSE(map.CursorShown()) << "no samples";
    Load(map, Samples(3));
    for (const auto& [x, shown] : {std::pair{15.0, false}, {20.9, false}, {21.0, true}, {300.2, true}}) {
        map.ShowCurrentSample(x, 0, nullptr);
        EXPECT_EQ(map.CursorShown(), shown) << x;
    }
}

TEST(GSensorCurveMapTest, SpaciousCurvesSpanTheWindowRightOfTheLeftEdge)
{
    // Three samples 20 px apart; y0 50: a value v lies at trunc(50 - v).
    GSensorCurveMap map;
    GSensorSampleArray s = Samples(3);
    s[0].x = 64;    // 1.0
    s[1].x = 32;    // 0.5 -> trunc(49.5) = 49
    s[2].x = -32;   // -0.5 -> trunc(50.5) = 50
    s[2].y = 2000;  // limited to 16 -> 34
    Load(map, s, 60);
    const std::vector<Segment> curves = map.Curves(50, 60);
    // The first line ends at x 20 and is not drawn; the last sample gets a
    // level line one spacing long.
    EXPECT_EQ(OfAxis(curves, 0), (std::vector<Segment>{{0, 20, 49, 40, 50}, {0, 40, 50, 60, 50}}));
    EXPECT_EQ(OfAxis(curves, 1), (std::vector<Segment>{{1, 20, 50, 40, 34}, {1, 40, 34, 60, 34}}));
    EXPECT_EQ(OfAxis(curves, 2), (std::vector<Segment>{{2, 20, 50, 40, 50}, {2, 40, 50, 60, 50}}));
    // A start left of x 20 is raised to it.
    GSensorCurveMap wide;
    Load(wide, Samples(4), 60);  // 15 px apart
    EXPECT_EQ(OfAxis(wide.Curves(50, 60), 0),
              (std::vector<Segment>{{0, 20, 50, 30, 50}, {0, 30, 50, 45, 50}, {0, 45, 50, 60, 50}}));
}

TEST(GSensorCurveMapTest, DenseCurvesRunThreePixelsASampleAroundTheCurrentOne)
{
    GSensorCurveMap map;
    GSensorSampleArray s = Samples(1000);                               // 1.28 px a sample
    for (size_t i = 0; i < s.size(); ++i) s[i].x = i % 2 ? -256 : 256;  // +4 at even samples, -4 at odd
    Load(map, s);
    map.ShowCurrentSample(300, 21, nullptr);  // search: sample 10 current
    ASSERT_EQ(map.CurrentIndex(), 10);
    const std::vector<Segment> x = OfAxis(map.Curves(57, 1280), 0);
    // Forward while x + 6 < 1280 (325 lines), back to sample 0 (10 lines).
    ASSERT_EQ(x.size(), 325u + 10u);
    EXPECT_EQ(x.front(), (Segment{0, 300, 53, 303, 61}));
    EXPECT_EQ(x[324], (Segment{0, 1272, 53, 1275, 61}));
    EXPECT_EQ(x[325], (Segment{0, 297, 61, 300, 53}));
    EXPECT_EQ(x.back(), (Segment{0, 270, 53, 273, 61}));

    // While sample 10 stays current the curves keep their place; the next
    // sample starts from the cursor.
    map.ShowCurrentSample(305, 21, nullptr);
    EXPECT_EQ(OfAxis(map.Curves(57, 1280), 0).front(), (Segment{0, 300, 53, 303, 61}));
    map.ShowCurrentSample(310, 22, nullptr);  // meets sample 11's time: 11 current
    ASSERT_EQ(map.CurrentIndex(), 11);
    EXPECT_EQ(OfAxis(map.Curves(57, 1280), 0).front(), (Segment{0, 310, 61, 313, 53}));
}
