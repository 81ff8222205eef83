// The settings file: reads with defaults and any-case names, writes that keep
// every other line, and failed writes that leave the old file byte for byte.
#include "ui/logic/ProfileFile.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteAll(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A settings file whose rename step fails as a full or read-only disk would.
class RenameFailingProfile : public ProfileFile {
public:
    using ProfileFile::ProfileFile;

protected:
    bool RenameFile(const std::string&, const std::string&) override { return false; }
};

class ProfileFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("VELKOR_TEST_TMP");
        m_dir = fs::path(tmp ? tmp : "/tmp") /
                ("profile-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_path = m_dir / "Default_Folder.ini";
    }

    fs::path m_dir;
    fs::path m_path;
};

const char kSample[] = "; written by hand\n"
                       "[System]\n"
                       "LanguageID=1041\n"
                       "\n"
                       "[FolderPath]\n"
                       "  Path = /media/backup/  \n"
                       "Other=\"quoted value\"\n"
                       "[GoogleMap]\n"
                       "Enable=1\n"
                       "ShowInfo=12abc\n"
                       "Select=\n";

}  // namespace

TEST_F(ProfileFileTest, ReadsValuesByAnyCaseWithDefaults)
{
    WriteAll(m_path, kSample);
    const ProfileFile file(m_path.string());
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"folderpath", "PATH", "/media/backup/"},  // names in any case, blanks dropped
        {"FolderPath", "Other", "quoted value"},   // one pair of quotes dropped
        {"System", "LanguageID", "1041"},
        {"GoogleMap", "Select", ""},         // present but empty: no default
        {"GoogleMap", "Missing", "dflt"},    // missing key
        {"NoSection", "Path", "dflt"},       // missing section
        {"System", "Path", "dflt"},          // key of another section
        {"; written by hand", "x", "dflt"},  // comments are not sections
    };
    for (const Case& c : cases)
        EXPECT_EQ(file.GetString(c.section, c.key, "dflt"), c.expected) << c.section << "/" << c.key;

    EXPECT_EQ(ProfileFile((m_dir / "none.ini").string()).GetString("System", "LanguageID", "NULL"), "NULL");
    // A read into a buffer of n characters gives at most n - 1, whole UTF-8
    // characters only.
    WriteAll(m_path, "[FolderPath]\nPath=/d\xC3\xA9j\xC3\xA0/\n");
    EXPECT_EQ(file.GetString("FolderPath", "Path", "", 4), "/d\xC3\xA9");
    EXPECT_EQ(file.GetString("FolderPath", "Path", ""), "/d\xC3\xA9j\xC3\xA0/");
}

// A folder path is stored and read whole, whatever its length and its
// characters, as the line "Path=<folder>"; the other keys' reads keep their
// buffers.
TEST_F(ProfileFileTest, FolderPathsAreReadWhole)
{
    std::string deep = "/";
    while (deep.size() < 4000) deep += std::string(200, 'd') + "/";
    const std::string cases[] = {
        // 300 bytes, 261 characters: past the 260 a buffer of the windows held.
        "/home/u/Записи с камеры/行车记录 视频/" + std::string(213, 'p') + "/Архив 档案 копия/",
        // 262 characters: its cut by the buffer names another folder.
        "/" + std::string(260, 'a') + "/",
        deep + "档案/",
    };
    ProfileFile file(m_path.string());
    for (const std::string& folder : cases) {
        SCOPED_TRACE(folder.size());
        ASSERT_TRUE(file.WriteString(SettingsSchema::kBackupFolder, folder));
        EXPECT_EQ(ReadAll(m_path), "[FolderPath]\nPath=" + folder + "\n");
        EXPECT_EQ(ProfileFile(m_path.string()).GetString(SettingsSchema::kBackupFolder), folder);
    }
    const std::string language(300, '7');
    ASSERT_TRUE(file.WriteString(SettingsSchema::kLanguageId, language));
    EXPECT_EQ(file.GetString(SettingsSchema::kLanguageId), language.substr(0, SettingsSchema::kTextBuffer - 1));
}

TEST_F(ProfileFileTest, IntegerReadsTakeTheLeadingDigits)
{
    const ProfileFile file(m_path.string());
    struct Case {
        const char* value;  // nullptr: key missing
        int expected;
    };
    const Case cases[] = {
        {nullptr, 7}, {"", 7}, {"1", 1}, {"12abc", 12}, {"abc", 0}, {"-3", -3}, {" +42", 42}, {"0x10", 0},
    };
    for (const Case& c : cases) {
        WriteAll(m_path, c.value ? std::string("[GoogleMap]\nShowInfo=") + c.value + "\n" : "[GoogleMap]\n");
        EXPECT_EQ(file.GetInt("GoogleMap", "ShowInfo", 7), c.expected) << (c.value ? c.value : "(missing)");
    }
}

TEST_F(ProfileFileTest, WritesKeepEveryOtherLine)
{
    WriteAll(m_path, kSample);
    ProfileFile file(m_path.string());

    // Replace a value: only that line changes; the file's key spelling stays.
    ASSERT_TRUE(file.WriteString("folderpath", "path", "/home/u/saved/"));
    std::string expected = kSample;
    expected.replace(expected.find("  Path = /media/backup/  "), 25, "  Path=/home/u/saved/");
    EXPECT_EQ(ReadAll(m_path), expected);

    // A new key goes at the end of its section, before the blank line.
    ASSERT_TRUE(file.WriteString("System", "Extra", "5"));
    expected.insert(expected.find("LanguageID=1041\n") + 16, "Extra=5\n");
    EXPECT_EQ(ReadAll(m_path), expected);

    // A new section goes at the end of the file.
    ASSERT_TRUE(file.WriteString("GSensor", "Enable", "0"));
    expected += "\n[GSensor]\nEnable=0\n";
    EXPECT_EQ(ReadAll(m_path), expected);
    EXPECT_EQ(file.GetString("GSENSOR", "enable", "x"), "0");
    EXPECT_EQ(file.GetString("GoogleMap", "ShowInfo", "x"), "12abc");
    EXPECT_FALSE(fs::exists(file.TempPath()));
}

TEST_F(ProfileFileTest, WritesCreateTheFileAndFollowItsLineBreaks)
{
    ProfileFile file(m_path.string());
    ASSERT_TRUE(file.WriteString("FolderPath", "Path", "/a/"));
    ASSERT_TRUE(file.WriteString("FolderPath", "Path", "/b/"));
    EXPECT_EQ(ReadAll(m_path), "[FolderPath]\nPath=/b/\n");

    // A file with CR LF lines and no break after its last line.
    WriteAll(m_path, "[System]\r\nLanguageID=1033");
    ASSERT_TRUE(file.WriteString("System", "Other", "1"));
    ASSERT_TRUE(file.WriteString("New", "Key", "v"));
    EXPECT_EQ(ReadAll(m_path), "[System]\r\nLanguageID=1033\r\nOther=1\r\n\r\n[New]\r\nKey=v\r\n");
    EXPECT_EQ(file.GetString("System", "LanguageID", ""), "1033");
}

TEST_F(ProfileFileTest, FailedWritesLeaveTheOldFile)
{
    WriteAll(m_path, kSample);
    ProfileFile file(m_path.string());

    // The temporary file cannot be created: a folder stands in its place.
    fs::create_directory(file.TempPath());
    EXPECT_FALSE(file.WriteString("FolderPath", "Path", "/x/"));
    EXPECT_EQ(ReadAll(m_path), kSample);
    fs::remove(file.TempPath());

    // The rename fails: the temporary file goes away, the old file stays.
    RenameFailingProfile failing(m_path.string());
    EXPECT_FALSE(failing.WriteString("FolderPath", "Path", "/x/"));
    EXPECT_EQ(ReadAll(m_path), kSample);
    EXPECT_FALSE(fs::exists(failing.TempPath()));

    // Texts that would break the file's lines are refused.
    EXPECT_FALSE(file.WriteString("FolderPath", "Path", "/a\n[GoogleMap]\nEnable=1"));
    EXPECT_FALSE(file.WriteString("Folder]Path", "Path", "/x/"));
    EXPECT_FALSE(file.WriteString("FolderPath", "Pa=th", "/x/"));
    EXPECT_EQ(ReadAll(m_path), kSample);

    // A settings path that is a folder is neither read nor replaced.
    const ProfileFile folder(m_dir.string());
    EXPECT_EQ(folder.GetString("FolderPath", "Path", "d"), "d");
    EXPECT_FALSE(ProfileFile(m_dir.string()).WriteString("FolderPath", "Path", "/x/"));
    EXPECT_TRUE(fs::is_directory(m_dir));
}

TEST_F(ProfileFileTest, LivesBesideTheExecutableWhenThatFolderIsWritable)
{
    EXPECT_EQ(ProfileFile::LocatePath(m_dir.string(), "/cfg"), m_dir.string() + "/Default_Folder.ini");
    EXPECT_EQ(ProfileFile::LocatePath((m_dir / "gone").string(), "/cfg"), "/cfg/VelkorPlayer/Default_Folder.ini");
    EXPECT_EQ(ProfileFile::LocatePath("", "/cfg"), "/cfg/VelkorPlayer/Default_Folder.ini");
    const std::string path = ProfileFile::DefaultPath();
    EXPECT_TRUE(fs::is_directory(fs::path(path).parent_path())) << path;
    EXPECT_EQ(fs::path(path).filename(), "Default_Folder.ini");
}
