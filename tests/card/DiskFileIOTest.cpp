// The file interface over files on disk.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "card/DiskFileIO.h"
#include "fixtures/ScratchPath.h"

namespace {

// Deletes a leftover of an earlier run before handing out the path, so each test starts without
// the file; the tests unlink it again at their end.
std::string TempFile(const char* name)
{
    std::string path = ScratchPath(name);
    ::unlink(path.c_str());
    return path;
}

}  // namespace

TEST(DiskFileIOTest, ReadWriteSeekTell)
{
    std::string path = TempFile("diskfileio.bin");
    DiskFileIO f;
    ASSERT_NE(f.Open(path.c_str(), "wb+"), nullptr);
    EXPECT_EQ(f.IsOpen(), 1);
    EXPECT_EQ(f.Write("0123456789", 10), 10);
    EXPECT_EQ(f.Write("x", 0), 0);

    EXPECT_EQ(f.Seek(2, SEEK_SET), 2);
    EXPECT_EQ(f.Tell(2), 10);  // the size, and the position is kept
    EXPECT_EQ(f.Tell(0), 2);
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, 3), 3u);
    EXPECT_EQ(std::string(buf, 3), "234");
    // The 3-byte read from 2 left the position at 5, so 2 more gives 7. The 4-byte read that
    // follows would need bytes 7 to 10 of a 10-byte file.
    EXPECT_EQ(f.Seek(2, SEEK_CUR), 7);
    EXPECT_EQ(f.Read(buf, 4), 0u);       // only 3 bytes left: all or nothing
    EXPECT_EQ(f.Seek(0, SEEK_END), 10);  // moves to the end
    EXPECT_EQ(f.Tell(0), 10);
    EXPECT_EQ(f.Seek(-20, SEEK_SET), -1);
    EXPECT_EQ(f.Close(), 0);

    // Closed: every operation refuses.
    EXPECT_EQ(f.IsOpen(), 0);
    EXPECT_EQ(f.Read(buf, 1), 0u);
    EXPECT_EQ(f.Write("a", 1), 0);
    EXPECT_EQ(f.Seek(0, SEEK_SET), -1);
    EXPECT_EQ(f.Tell(0), -1);
    EXPECT_EQ(f.Tell(2), -1);
    EXPECT_EQ(f.Close(), 0);

    // The parent directory does not exist, so the open fails and answers null.
    EXPECT_EQ(f.Open((path + ".missing/x").c_str(), "rb"), nullptr);
    ::unlink(path.c_str());
}

TEST(DiskFileIOTest, OpenClosesTheFileItHolds)
{
    std::string a = TempFile("diskfileio_a.bin");
    std::string b = TempFile("diskfileio_b.bin");
    DiskFileIO f;
    ASSERT_NE(f.Open(a.c_str(), "wb"), nullptr);
    EXPECT_EQ(f.Write("abc", 3), 3);  // flushed at once
    // The same object takes a second file with no Close in between. The size 0 shows that it now
    // answers for b, since a already holds 3 bytes.
    ASSERT_NE(f.Open(b.c_str(), "wb"), nullptr);
    EXPECT_EQ(f.Tell(2), 0);
    DiskFileIO r;
    ASSERT_NE(r.Open(a.c_str(), "rb"), nullptr);
    EXPECT_EQ(r.Tell(2), 3);
    ::unlink(a.c_str());
    ::unlink(b.c_str());
}

TEST(DiskFileIOTest, PositionsBeyond4GiB)
{
    std::string path = TempFile("diskfileio_big.bin");
    DiskFileIO f;
    ASSERT_NE(f.Open(path.c_str(), "wb+"), nullptr);
    // 5 GiB + 3 is 5368709123, more than 32 bits hold. An offset cut to 32 bits would come back as
    // 1073741827 and fail the comparisons.
    const int64_t far = (int64_t(5) << 30) + 3;
    ASSERT_EQ(f.Seek(far, SEEK_SET), far);
    ASSERT_EQ(f.Write("z", 1), 1);
    EXPECT_EQ(f.Tell(2), far + 1);
    EXPECT_EQ(f.Seek(far, SEEK_SET), far);
    char c = 0;
    EXPECT_EQ(f.Read(&c, 1), 1u);
    EXPECT_EQ(c, 'z');
    f.Close();
    ::unlink(path.c_str());
}
