// Format Card and Remove Card Format on sparse card image files through the
// Linux raw disk backend, read back through the card volume and checked with
// dosfstools and mtools (on copies, nothing is mounted).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "card/CDiskSystem.h"
#include "card/CardImage.h"
#include "card/TDiskSystem.h"
#include "common/LittleEndian.h"
#include "app/samplecard/CardImageBuilder.h"
#include "fixtures/ScratchPath.h"
#include "platform/VolumeControl.h"

namespace {

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool HaveTool(const char* name)
{
    const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Runs a shell command; its exit status, output in *output.
int RunCommand(const std::string& command, std::string* output)
{
    output->clear();
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output->append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Scratch names carry the process id: tests run side by side.
std::string Scratch(const std::string& name) { return ScratchPath(std::to_string(::getpid()) + "-" + name); }

std::string MakeSparseImage(const std::string& name, uint64_t bytes)
{
    const std::string path = Scratch(name);
    std::filesystem::remove(path);
    {
        std::ofstream create(path, std::ios::binary);
    }
    std::filesystem::resize_file(path, bytes);
    return path;
}

// Copies the first bytes of an image into a sparse file (all-zero blocks
// are skipped).
bool SparseCopy(const std::string& from, const std::string& to, uint64_t bytes)
{
    std::ifstream in(from, std::ios::binary);
    std::filesystem::remove(to);
    std::fstream out(to, std::ios::binary | std::ios::out | std::ios::trunc);
    if (!in || !out) return false;
    std::vector<char> block(1 << 20);
    for (uint64_t at = 0; at < bytes; at += block.size()) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        if (static_cast<size_t>(in.gcount()) != block.size()) return false;
        bool zero = true;
        for (char c : block) zero = zero && c == 0;
        if (zero) continue;
        out.seekp(static_cast<std::streamoff>(at));
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    out.close();
    std::filesystem::resize_file(to, bytes);
    return true;
}

class ImageScope {
public:
    explicit ImageScope(const std::string& path)
    {
        const char* old = std::getenv("VELKOR_CARD_IMAGES");
        m_had = old != nullptr;
        if (m_had) m_old = old;
        setenv("VELKOR_CARD_IMAGES", path.c_str(), 1);
    }
    ~ImageScope()
    {
        if (m_had)
            setenv("VELKOR_CARD_IMAGES", m_old.c_str(), 1);
        else
            unsetenv("VELKOR_CARD_IMAGES");
    }

private:
    bool m_had = false;
    std::string m_old;
};

// The lines of an fsck.fat -n report that are neither its frame nor one of
// the remarks these volumes are known to draw: the two labels of the first
// volume differ, "NO NAME" with zero bytes is no valid label, the free count
// is left unset, and a small plain card has fewer clusters than FAT32 wants.
std::vector<std::string> UnexpectedFsckLines(const std::string& report, const std::string& image)
{
    static const char* kKnown[] = {
        "fsck.fat ",
        "Leaving filesystem unchanged.",
        "Volume label 'ZA_DOVA' stored in root directory and label 'ZTFSFATDISK' stored in boot sector and different.",
        "  Auto-copying volume label from root directory to boot sector.",
        "Label 'NO NAME' stored in boot sector is not valid.",
        "  Auto-removing label from boot sector.",
        "Free cluster summary uninitialized",
        "Warning: Filesystem is FAT32 according to fat_length and fat32_length fields,",
        "  but has only ",
        "  This may lead to problems on some systems.",
    };
    std::vector<std::string> unexpected;
    size_t start = 0;
    while (start < report.size()) {
        size_t end = report.find('\n', start);
        if (end == std::string::npos) end = report.size();
        const std::string line = report.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line.rfind(image + ":", 0) == 0) continue;
        bool known = false;
        for (const char* k : kKnown) known = known || line.rfind(k, 0) == 0;
        if (!known) unexpected.push_back(line);
    }
    return unexpected;
}

struct Progress {
    std::vector<int> values;
    static void Callback(void* user, int percent) { static_cast<Progress*>(user)->values.push_back(percent); }
};

TEST(CardFormatImage, SmallestCardImageFormatsAndChecksOut)
{
    const uint64_t cardBytes = 0x400001ull * 512;
    const std::string path = MakeSparseImage("format-2g.img", cardBytes);
    ImageScope images(path);
    const char letter = CardImageBuilder::LetterOfImage(path);
    ASSERT_NE(letter, 0);
    const std::string drive = std::string(1, letter) + ":\\";

    const std::string exe = velkor::VolumeControl::ExecutablePath();
    const std::string exeName = exe.substr(exe.rfind('/') + 1);
    const std::vector<uint8_t> program = ReadFile(exe);
    ASSERT_FALSE(program.empty());

    CDiskSystem tools;  // copies the running program
    Progress progress;
    int error = 99;
    const std::vector<uint8_t> image = CardImage::Build();
    ASSERT_TRUE(tools.FormatCard(drive.c_str(), image.data(), static_cast<uint32_t>(image.size()), &Progress::Callback,
                                 &progress, &error));
    EXPECT_EQ(error, 0);
    ASSERT_FALSE(progress.values.empty());
    EXPECT_EQ(progress.values.front(), 5);
    EXPECT_EQ(progress.values.back(), 100);
    EXPECT_EQ(progress.values.size(), 16u);

    // The size of the file is the card's; it stays sparse.
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(static_cast<uint64_t>(st.st_size), cardBytes);
    EXPECT_LT(static_cast<uint64_t>(st.st_blocks) * 512, program.size() + (1u << 20));

    // Read back through the card volume.
    {
        TDiskSystem volume;
        ASSERT_EQ(volume.Init(letter), 0);
        EXPECT_EQ(volume.GetFirstVolumeType(), '1');
        EXPECT_EQ(volume.GetRecorderVolumeType(), '3');
        EXPECT_EQ(volume.GetDataStart(), 0x8040000);
        const auto& entries = volume.GetEntryList();
        ASSERT_EQ(entries.size(), 14u);
        for (size_t i = 0; i < entries.size(); ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "PICT%04u", static_cast<unsigned>(i + 1));
            EXPECT_EQ(0, std::memcmp(entries[i].bytes, name, 8));
        }
        TDiskFileIO window;
        EXPECT_EQ(volume.OpenFileEntry("PICT0014", &window, 'r'), 0);
        EXPECT_EQ(window.Tell(2), 0x8000000);
        volume.CloseFileEntry(&window);
        volume.CloseAll();
    }
    EXPECT_EQ(tools.CheckPassword(drive.c_str(), ""), 0);

    if (!HaveTool("fsck.fat") || !HaveTool("mdir") || !HaveTool("mtype"))
        GTEST_SKIP() << "dosfstools or mtools missing";
    // The first volume, cut to the size its FAT describes.
    const std::string copy = Scratch("format-2g-first.img");
    ASSERT_TRUE(SparseCopy(path, copy, 245760ull * 512));
    {
        std::fstream patch(copy, std::ios::binary | std::ios::in | std::ios::out);
        uint8_t tot[4];
        LittleEndian::PutU32(tot, 245760);
        patch.seekp(32);
        patch.write(reinterpret_cast<const char*>(tot), 4);
    }
    std::string out;
    EXPECT_LE(RunCommand("fsck.fat -n '" + copy + "'", &out), 1) << out;
    EXPECT_TRUE(UnexpectedFsckLines(out, copy).empty()) << out;
    const size_t clusters = (program.size() + 16383) / 16384;
    EXPECT_NE(out.find(std::to_string(clusters) + "/7677 clusters"), std::string::npos) << out;
    setenv("MTOOLS_SKIP_CHECK", "1", 1);
    EXPECT_EQ(RunCommand("mdir -i '" + copy + "' ::", &out), 0) << out;
    EXPECT_NE(out.find("ZA_DOVA"), std::string::npos) << out;
    EXPECT_NE(out.find(exeName), std::string::npos) << out;
    const std::string extracted = Scratch("format-2g-program.bin");
    EXPECT_EQ(RunCommand("mtype -i '" + copy + "' '::" + exeName + "' > '" + extracted + "'", &out), 0) << out;
    EXPECT_TRUE(ReadFile(extracted) == program);

    std::filesystem::remove(copy);
    std::filesystem::remove(extracted);
    std::filesystem::remove(path);
}

TEST(CardFormatImage, RemoveCardFormatPassesFsck)
{
    const std::string path = MakeSparseImage("remove-64m.img", 64ull << 20);
    ImageScope images(path);
    const char letter = CardImageBuilder::LetterOfImage(path);
    ASSERT_NE(letter, 0);
    const std::string drive = std::string(1, letter) + ":\\";
    CDiskSystem tools;
    Progress progress;
    ASSERT_TRUE(tools.RemoveCardFormat(drive.c_str(), &Progress::Callback, &progress));
    ASSERT_GE(progress.values.size(), 2u);
    EXPECT_EQ(progress.values[progress.values.size() - 1], 100);
    EXPECT_EQ(progress.values[progress.values.size() - 2], 100);

    if (!HaveTool("fsck.fat") || !HaveTool("mdir")) GTEST_SKIP() << "dosfstools or mtools missing";
    std::string out;
    EXPECT_LE(RunCommand("fsck.fat -n '" + path + "'", &out), 1) << out;
    EXPECT_TRUE(UnexpectedFsckLines(out, path).empty()) << out;
    EXPECT_NE(out.find("0 files, 1/16350 clusters"), std::string::npos) << out;
    setenv("MTOOLS_SKIP_CHECK", "1", 1);
    EXPECT_EQ(RunCommand("mdir -i '" + path + "' ::", &out), 0) << out;
    std::filesystem::remove(path);
}

// Refused cards: the image file is as it was (its bytes, blocks and time).
TEST(CardFormatImage, RefusalsLeaveTheImageAsItWas)
{
    const struct {
        uint64_t sectors;
        bool remove;
        int error;
    } cases[] = {
        {0x400000, false, -8},  // 2 GiB
        {0x8040001, false, 0},  // no geometry for the recorder's volume
        {0x8000001, true, 0},   // no geometry for a plain volume
    };
    const uint64_t marks[] = {0, 512, 0x7800000, 0x8000000, 0x8040000};
    for (const auto& c : cases) {
        const std::string path = MakeSparseImage("refused.img", c.sectors * 512);
        {
            std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
            const std::vector<char> pattern(512, 0x3C);
            for (uint64_t at : marks) {
                f.seekp(static_cast<std::streamoff>(at));
                f.write(pattern.data(), 512);
            }
            f.seekp(static_cast<std::streamoff>(c.sectors * 512 - 512));
            f.write(pattern.data(), 512);
        }
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        ImageScope images(path);
        const char letter = CardImageBuilder::LetterOfImage(path);
        ASSERT_NE(letter, 0);
        const std::string drive = std::string(1, letter) + ":\\";
        CDiskSystem tools;
        if (c.remove) {
            EXPECT_FALSE(tools.RemoveCardFormat(drive.c_str(), nullptr, nullptr));
        } else {
            int error = 99;
            const std::vector<uint8_t> image = CardImage::Build();
            EXPECT_FALSE(tools.FormatCard(drive.c_str(), image.data(), 49152, nullptr, nullptr, &error));
            EXPECT_EQ(error, c.error);
        }
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(after.st_blocks, before.st_blocks);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        std::ifstream in(path, std::ios::binary);
        std::vector<char> sector(512);
        for (uint64_t at : marks) {
            in.seekg(static_cast<std::streamoff>(at));
            in.read(sector.data(), 512);
            EXPECT_EQ(sector, std::vector<char>(512, 0x3C)) << at;
        }
        std::filesystem::remove(path);
    }
}

// One uncached-path run on a file: the rewritten data stays as it was.
TEST(CardFormatImage, SpeedTestOnAnImageFile)
{
    const uint64_t cardBytes = 0x400001ull * 512;
    const std::string path = MakeSparseImage("speed.img", cardBytes);
    const uint64_t p = cardBytes - 0x8000000 + 300 * 65536;
    {
        std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
        std::vector<char> pattern(65536);
        for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<char>(i * 3);
        f.seekp(static_cast<std::streamoff>(p));
        f.write(pattern.data(), static_cast<std::streamsize>(pattern.size()));
    }
    ImageScope images(path);
    const char letter = CardImageBuilder::LetterOfImage(path);
    ASSERT_NE(letter, 0);
    const std::string drive = std::string(1, letter) + ":\\";
    CDiskSystem tools;
    Progress progress;
    ASSERT_EQ(tools.TestSpeed(drive.c_str(), &Progress::Callback, &progress), 0);
    EXPECT_EQ(progress.values.size(), 2000u);
    EXPECT_NE(tools.SpeedText().find(" kB/sec  "), std::string::npos);
    std::ifstream in(path, std::ios::binary);
    std::vector<char> back(65536);
    in.seekg(static_cast<std::streamoff>(p));
    in.read(back.data(), static_cast<std::streamsize>(back.size()));
    for (size_t i = 0; i < back.size(); ++i) ASSERT_EQ(back[i], static_cast<char>(i * 3)) << i;
    std::filesystem::remove(path);
}

}  // namespace
