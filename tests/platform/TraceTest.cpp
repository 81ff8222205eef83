// The trace sink: source file and line with every text, stderr by default,
// the capture hook for tests, and nested captures.
#include <gtest/gtest.h>

#include <string>

#include "platform/Trace.h"

namespace {

TEST(TraceTest, CarriesSourceFileAndLineToTheHookOrToStderr)
{
    {
        velkor::TraceCapture traces;
        const int line = __LINE__ + 1;
        VTRACE("repair address = %x\n", 512u);
        auto lines = traces.Lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].file, "TraceTest.cpp");  // the base name, no folders
        EXPECT_EQ(lines[0].line, line);
        EXPECT_EQ(lines[0].text, "repair address = 200\n");
    }
    // No hook: "file(line): text" on stderr.
    testing::internal::CaptureStderr();
    const int line = __LINE__ + 1;
    VTRACE("address = %llx error=%x\n", 0x123456789ull, 5u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "TraceTest.cpp(" + std::to_string(line) + "): address = 123456789 error=5\n");
}

TEST(TraceTest, NestedCapturesRestoreTheOuterOneAndLongTextsStayWhole)
{
    velkor::TraceCapture outer;
    {
        velkor::TraceCapture inner;
        VTRACE("inner\n");
        EXPECT_EQ(inner.Count("inner\n"), 1u);
    }
    VTRACE("outer\n");
    EXPECT_EQ(outer.Texts(), std::vector<std::string>{"outer\n"});

    outer.Clear();
    // A path of 4000 bytes, a letter of two bytes across the old 511-byte end.
    const std::string path = std::string(510, 'x') + "Ж" + std::string(3488, 'y');
    VTRACE("DropFiles filepath = %s\n", path.c_str());
    ASSERT_EQ(outer.Texts().size(), 1u);
    EXPECT_EQ(outer.Texts()[0], "DropFiles filepath = " + path + "\n");
}

}  // namespace
