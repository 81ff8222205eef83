// The temporary name of a file written under another name and renamed into
// place: beside the file, within the folder's limit for a name and the
// system's for a path however long the file's own name is, never cut inside
// a character; and a write through it of a name of the longest length.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

#include "fixtures/TestFolder.h"
#include "platform/ReplacingFile.h"

namespace fs = std::filesystem;

namespace {

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Whole UTF-8 characters only.
bool WholeCharacters(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > text.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

std::string Repeat(const std::string& s, size_t n)
{
    std::string out;
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

}  // namespace

TEST(ReplacingFileTest, TemporaryNameStaysWithinTheLimits)
{
    const std::string a246 = std::string(246, 'a');
    // "a" and 127 two-byte letters: 255 bytes; the cut at 246 falls inside a letter.
    const std::string cyrillic = "a" + Repeat("я", 127);
    const std::string folder4080 = "/" + std::string(4079, 'd');
    const struct {
        std::string path;
        std::string temp;
    } cases[] = {
        {"/d/shot.jpg", "/d/shot.jpg.part12-3"},  // short names are kept whole
        {"shot", "shot.part12-3"},
        {"/d/" + a246 + ".jpg", "/d/" + a246 + ".part12-3"},          // 250 bytes
        {"/d/" + cyrillic, "/d/a" + Repeat("я", 122) + ".part12-3"},  // 255 bytes, cut at a letter's start
        {folder4080 + "/shot.jpg", folder4080 + "/shot..part12-3"},   // the path's limit
        {"/d/" + std::string(300, 'b'), "/d/" + std::string(246, 'b') + ".part12-3"},  // past the limit
    };
    for (const auto& c : cases) {
        const std::string temp = ReplacingFile::TempName(c.path, 12, 3, 255, 4096);
        EXPECT_EQ(temp, c.temp) << c.path.size();
    }
    // Every length of a name the system takes, in one-, two- and
    // three-byte letters: the temporary name is beside it, within 255
    // bytes, of whole letters.
    for (const std::string letter : {"x", "я", "录"}) {
        for (size_t n = 1; n * letter.size() <= 255; ++n) {
            const std::string name = Repeat(letter, n);
            const std::string temp = ReplacingFile::TempName("/d/" + name, 4194304, 4294967295u, 255, 4096);
            ASSERT_EQ(temp.rfind("/d/", 0), 0u);
            EXPECT_LE(NameOf(temp).size(), 255u) << name;
            EXPECT_TRUE(WholeCharacters(NameOf(temp))) << name;
            EXPECT_NE(temp, "/d/" + name);
        }
    }
}

// A name of 255 bytes is written under that name with nothing left beside
// it; one past the limit writes nothing, names the system's error and
// leaves no temporary file.
TEST(ReplacingFileTest, LongestNameIsWrittenAndLongerOneRefused)
{
    TestFolder dir("replacing");
    const std::string longest = dir.Path().string() + "/" + std::string(251, 'n') + ".jpg";
    int error = -1;
    ASSERT_TRUE(ReplacingFile::WriteBytes(longest, "abc", 3, &error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(fs::file_size(longest), 3u);
    const std::string tooLong = dir.Path().string() + "/" + std::string(252, 'n') + ".jpg";
    EXPECT_FALSE(ReplacingFile::WriteBytes(tooLong, "abc", 3, &error));
    EXPECT_EQ(error, ENAMETOOLONG);
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir.Path())) {
        EXPECT_EQ(e.path().string(), longest);
        ++files;
    }
    EXPECT_EQ(files, 1u);
}
