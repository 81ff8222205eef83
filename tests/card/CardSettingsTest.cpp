// The settings tools on a recorder card in the in-memory raw disk: password
// check and change, time zone, device settings, firmware upload and the
// speed test; refusals and failed transfers write nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "card/CDiskSystem.h"
#include "card/Md5.h"
#include "card/SettingsSector.h"
#include "common/LittleEndian.h"
#include "common/UiText.h"
#include "app/samplecard/CardImageBuilder.h"
#include "fixtures/NotifyQueue.h"
#include "platform/Clock.h"
#include "fixtures/FakeRawDiskBackend.h"
#include "fixtures/ScopedRawDiskBackend.h"

using velkor::FakeRawDiskBackend;

namespace {

// The root path of the volume that MakeCard puts on drive 0.
constexpr const char* kDrive = "D:\\";

// Puts a recorder card on drive 0 of the in-memory backend, mounted as D:, and lets the real tools
// work on it. Tests prepare and inspect sectors through GetData and PutData, which do not count as
// calls of the tools, so the read and write counts show what the tools alone did.
class CardSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed zone five hours behind UTC without summer time: the firmware upload stores the
        // local zone, and the tests expect -5.
        setenv("TZ", "EST5", 1);
        tzset();
        MakeCard(4ull << 30);
    }

    // May be called again within a test to start over with a fresh card on the same drive. The
    // call lists are cleared last, so counts start at zero after it.
    void MakeCard(uint64_t bytes, bool withLabel = true)
    {
        CardImageBuilder::Options options;
        options.cardBytes = bytes;
        CardImageBuilder builder(options);
        if (!withLabel) {
            BootSector first = builder.FirstBootSector();
            // 43 is where the label of a FAT16 first volume lies. Overwriting its beginning
            // removes the recorder's mark while the rest of the card stays usable.
            first.SetTextAt(43, "NOLABEL", 7);
            builder.SetFirstBootSector(first);
        }
        m_fake.AddCard(0, builder);
        m_fake.AddVolume('D', 0);
        // The settings sector is the 19th sector from the data start (9216 = 18 * 512), inside the
        // 10 KiB that DataStart demands.
        m_settingsAt = static_cast<uint64_t>(builder.DataStart()) + 9216;
        m_fake.ClearCalls();
    }

    // Reads the card anew at each call, so a copy taken before a tool ran does not follow the
    // change.
    SettingsSector Settings() const { return SettingsSector(m_fake.GetData(0, m_settingsAt, 512).data()); }
    void PutSettings(const SettingsSector& s) { m_fake.PutData(0, m_settingsAt, s.bytes, 512); }
    // Takes exactly 32 bytes and needs no terminator, which lets the UTF-16 form, with its zero
    // bytes, pass through as well.
    void StoreDigest(const char* text32)
    {
        SettingsSector s = Settings();
        s.SetDigest(reinterpret_cast<const uint8_t*>(text32));
        PutSettings(s);
    }

    FakeRawDiskBackend m_fake;
    // Declared after m_fake so that it is destroyed first: the scope refers to the fake and must
    // end while that still exists.
    velkor::ScopedRawDiskBackend m_scope{m_fake};
    uint64_t m_settingsAt = 0;
    CDiskSystem m_tools;
};

TEST_F(CardSettings, CheckPasswordForms)
{
    // No password: every text is accepted.
    EXPECT_EQ(m_tools.CheckPassword(kDrive, ""), 0);
    EXPECT_EQ(m_tools.CheckPassword(kDrive, "anything"), 0);

    StoreDigest("81dc9bdb52d04dc20036dbd8313ed055");  // "1234"
    EXPECT_EQ(m_tools.CheckPassword(kDrive, "1234"), 0);
    EXPECT_EQ(m_tools.CheckPassword(kDrive, "123"), -4);
    EXPECT_EQ(m_tools.CheckPassword(kDrive, ""), -4);

    // The UTF-16 form: the first 16 hex characters as UTF-16LE.
    uint8_t utf16[32];
    // 16 characters of two bytes fill the same 32 bytes as the plain hex digest, so the check has
    // to try both forms on one field.
    ASSERT_TRUE(CDiskSystem::Utf16StoredDigest("1234", utf16));
    StoreDigest(reinterpret_cast<const char*>(utf16));
    EXPECT_EQ(m_tools.CheckPassword(kDrive, "1234"), 0);
    EXPECT_EQ(m_tools.CheckPassword(kDrive, "4321"), -4);
    EXPECT_EQ(m_fake.WriteCount(), 0u);
    EXPECT_EQ(m_fake.OpenHandles(), 0u);
}

TEST_F(CardSettings, CheckPasswordFailures)
{
    EXPECT_EQ(m_tools.CheckPassword("Q:\\", ""), -1);
    m_fake.SetOpenError(0, EACCES);
    // Denied access has its own answer here, while another open error such as EIO gives the
    // general -1.
    EXPECT_EQ(m_tools.CheckPassword(kDrive, ""), -13);
    m_fake.SetOpenError(0, EIO);
    EXPECT_EQ(m_tools.CheckPassword(kDrive, ""), -1);
    m_fake.SetOpenError(0, 0);

    // A failed read of the settings sector is not "no password".
    m_fake.FailReadAt(m_settingsAt);
    EXPECT_EQ(m_tools.CheckPassword(kDrive, ""), -1);
    m_fake.ClearFailures();

    // No data start: the recorder volume's boot sector is unusable.
    std::vector<uint8_t> vbr = m_fake.GetData(0, 0x8000000, 512);
    // Byte 510 is the first half of the boot sector's end mark; without it the sector does not
    // count as a boot sector.
    vbr[510] = 0;
    m_fake.PutData(0, 0x8000000, vbr.data(), 512);
    EXPECT_EQ(m_tools.CheckPassword(kDrive, ""), -1);

    MakeCard(2ull << 30);  // 2 GiB
    // A card of this size has its own code in the password check; the other tools answer -1 for
    // it.
    EXPECT_EQ(m_tools.CheckPassword(kDrive, ""), -8);
    EXPECT_EQ(m_fake.OpenHandles(), 0u);
}

TEST_F(CardSettings, SetCheckAndClearPassword)
{
    SettingsSector s = Settings();
    s.bytes[100] = 0xA5;  // bytes the tools do not use are kept
    PutSettings(s);

    // The old password comes first, then the new one. Empty is right for a card without a
    // password.
    EXPECT_EQ(m_tools.SetPassword(kDrive, "", "secret"), 0);
    // Password, zone and device settings share one sector, so the change is one write of the whole
    // sector, with the other bytes taken from what was read.
    EXPECT_EQ(m_fake.WriteCount(), 1u);
    Cmd5Capi md5;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Settings().Digest()), 32), md5.HashString("secret"));
    EXPECT_EQ(m_tools.CheckPassword(kDrive, "secret"), 0);
    EXPECT_EQ(m_tools.CheckPassword(kDrive, "Secret"), -4);

    // Refusals write nothing.
    m_fake.ClearCalls();
    // An empty old password on a protected card (-2) is told apart from a wrong one (-3).
    EXPECT_EQ(m_tools.SetPassword(kDrive, "", "other"), -2);
    EXPECT_EQ(m_tools.SetPassword(kDrive, "wrong", "other"), -3);
    EXPECT_EQ(m_fake.WriteCount(), 0u);

    // The text is the UTF-8 form of a word with an accent. Setting and checking must hash the same
    // bytes for it to match.
    EXPECT_EQ(m_tools.SetPassword(kDrive, "secret", "caf\xC3\xA9"), 0);
    EXPECT_EQ(m_tools.CheckPassword(kDrive, "caf\xC3\xA9"), 0);
    // An empty new password takes the digest away instead of storing a hash of the empty text, and
    // the zone mark and unused bytes stay.
    EXPECT_EQ(m_tools.SetPassword(kDrive, "caf\xC3\xA9", ""), 0);
    EXPECT_FALSE(Settings().HasPassword());
    EXPECT_EQ(Settings().bytes[100], 0xA5);
    EXPECT_EQ(Settings().bytes[40], 'U');

    // With no password stored an old password is wrong; the empty old
    // password goes on, also against the stored digest of the empty text.
    EXPECT_EQ(m_tools.SetPassword(kDrive, "secret", "x"), -3);
    StoreDigest("d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(m_tools.SetPassword(kDrive, "", "x"), 0);
    EXPECT_EQ(m_tools.CheckPassword(kDrive, "x"), 0);
}

TEST_F(CardSettings, SetPasswordFailuresWriteNothing)
{
    m_fake.FailReadAt(m_settingsAt);
    EXPECT_EQ(m_tools.SetPassword(kDrive, "", "secret"), -1);
    m_fake.ClearFailures();
    // Without the old contents the rest of the sector could not be kept, so a failed read has to
    // end the change before any write.
    EXPECT_EQ(m_fake.WriteCount(), 0u);

    m_fake.FailWriteCall(1);
    EXPECT_EQ(m_tools.SetPassword(kDrive, "", "secret"), -1);
    m_fake.ClearFailures();
    // A failed write leaves the card's sector as it was, here still without a password.
    EXPECT_FALSE(Settings().HasPassword());

    m_fake.SetOpenError(0, EACCES);
    // Denied access is a plain -1 here, unlike the -13 of the password check.
    EXPECT_EQ(m_tools.SetPassword(kDrive, "", "secret"), -1);
    m_fake.SetOpenError(0, 0);

    // No data start: nothing is read or written at a guessed place.
    std::vector<uint8_t> vbr = m_fake.GetData(0, 0x8000000, 512);
    // Any sector size other than 512 makes DataStart answer 0, although the boot sector itself
    // still has its type and end mark.
    LittleEndian::PutU16(vbr.data() + 11, 4096);  // BytsPerSec
    m_fake.PutData(0, 0x8000000, vbr.data(), 512);
    m_fake.ClearCalls();
    EXPECT_EQ(m_tools.SetPassword(kDrive, "", "secret"), -1);
    EXPECT_EQ(m_tools.WriteTimeZone(kDrive, 3), -1);
    EXPECT_EQ(m_tools.WriteDeviceSettings(kDrive, 0, 0, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(m_tools.CheckPassword(kDrive, ""), -1);
    EXPECT_EQ(m_fake.WriteCount(), 0u);
    // One read per tool also shows the order: the data start is settled first, and without one the
    // first volume is not looked at.
    EXPECT_EQ(m_fake.ReadCount(), 4u);  // the boot sector at 128 MiB, once per tool

    MakeCard(2ull << 30);
    EXPECT_EQ(m_tools.SetPassword(kDrive, "", "secret"), -1);
    EXPECT_EQ(m_tools.WriteTimeZone(kDrive, 3), -1);
    EXPECT_EQ(m_tools.WriteDeviceSettings(kDrive, 0, 0, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(m_fake.WriteCount(), 0u);
}

// A card whose first volume lacks the recorder's mark has no settings
// sector, even when a usable volume lies at 128 MiB: the writers refuse it
// and write nothing (the check reads only).
TEST_F(CardSettings, SettingsWritesNeedTheRecorderMark)
{
    // The first round has no mark at all; the second has one at the place that belongs to the
    // other FAT type. Both must be refused in the same way.
    for (bool markAt71 : {false, true}) {
        SCOPED_TRACE(markAt71 ? "mark at 71 of a FAT16 first volume" : "no mark");
        MakeCard(4ull << 30, false);
        if (markAt71) {
            // "ZTFS" at 71 counts only for a FAT32 first volume.
            std::vector<uint8_t> first = m_fake.GetData(0, 0, 512);
            std::memcpy(first.data() + 71, "ZTFS", 4);
            m_fake.PutData(0, 0, first.data(), 512);
            m_fake.ClearCalls();
        }
        EXPECT_EQ(m_tools.SetPassword(kDrive, "", "secret"), -1);
        EXPECT_EQ(m_tools.WriteTimeZone(kDrive, 3), -1);
        EXPECT_EQ(m_tools.WriteDeviceSettings(kDrive, 1, 1, 1, 1, 1, 1, 1), -1);
        EXPECT_EQ(m_fake.WriteCount(), 0u);
        EXPECT_EQ(m_fake.OpenHandles(), 0u);
    }
    // The mark of a FAT32 first volume at 71, and the first boot sector in
    // sector 1 when sector 0 gives no TotSec32.
    MakeCard(4ull << 30);
    std::vector<uint8_t> first = m_fake.GetData(0, 0, 512);
    std::memcpy(first.data() + 0x36, "        ", 8);
    std::memcpy(first.data() + 0x52, "FAT32   ", 8);
    std::memcpy(first.data() + 71, "ZTFS", 4);
    // Sector 1 gets its copy while TotSec32 is still set. The same buffer is then changed for
    // sector 0, so the two writes cannot change places.
    m_fake.PutData(0, 512, first.data(), 512);
    LittleEndian::PutU32(first.data() + 32, 0);
    std::memcpy(first.data() + 43, "NOLA", 4);
    m_fake.PutData(0, 0, first.data(), 512);
    // On success the tool answers with the zone now on the card, not with 0.
    EXPECT_EQ(m_tools.WriteTimeZone(kDrive, 3), 3);
    EXPECT_EQ(Settings().bytes[41], 3);
}

TEST_F(CardSettings, TimeZoneWrittenOnlyOnAChange)
{
    EXPECT_EQ(m_tools.WriteTimeZone(kDrive, -5), -5);
    // The second call finds mark and zone already right and saves the write, hence one write for
    // two calls.
    EXPECT_EQ(m_tools.WriteTimeZone(kDrive, -5), -5);
    EXPECT_EQ(m_fake.WriteCount(), 1u);
    EXPECT_EQ(Settings().bytes[40], 'U');
    EXPECT_EQ(Settings().bytes[41], 0xFB);
    // The same low byte is the same zone.
    EXPECT_EQ(m_tools.WriteTimeZone(kDrive, 0x1FB), -5);
    EXPECT_EQ(m_fake.WriteCount(), 1u);
    EXPECT_EQ(m_tools.WriteTimeZone(kDrive, 12), 12);
    EXPECT_EQ(m_fake.WriteCount(), 2u);

    // The mark missing: written even when byte 41 agrees.
    SettingsSector s = Settings();
    // Without the 'U' the zone byte counts as not set, so an equal value is no reason to skip the
    // write.
    s.bytes[40] = 0;
    PutSettings(s);
    m_fake.ClearCalls();
    EXPECT_EQ(m_tools.WriteTimeZone(kDrive, 12), 12);
    EXPECT_EQ(m_fake.WriteCount(), 1u);

    m_fake.ClearCalls();
    m_fake.FailReadAt(m_settingsAt);
    EXPECT_EQ(m_tools.WriteTimeZone(kDrive, 1), -1);
    m_fake.ClearFailures();
    EXPECT_EQ(m_fake.WriteCount(), 0u);
    m_fake.FailWriteCall(1);
    EXPECT_EQ(m_tools.WriteTimeZone(kDrive, 1), -1);
    m_fake.ClearFailures();
}

TEST_F(CardSettings, DeviceSettingsBytes)
{
    // Settings 1 to 4 are stored as 0 or 1 even from 2, 3 or 4, with 1 and 2 inverted. Settings 5
    // to 7 keep their low byte: 255 stays, 256 becomes 0 and -1 becomes 255. The zone bytes in the
    // middle come from the WriteTimeZone call below.
    const struct {
        int s[7];
        uint8_t bytes39to48[10];
    } cases[] = {
        {{0, 0, 0, 0, 0, 0, 0}, {0, 'U', 0xFB, 1, 1, 0, 0, 0, 0, 'U'}},
        {{1, 2, 3, 4, 5, 6, 7}, {1, 'U', 0xFB, 0, 0, 1, 5, 6, 7, 'U'}},
        {{0, 1, 0, 1, 255, 256, -1}, {0, 'U', 0xFB, 1, 0, 1, 255, 0, 255, 'U'}},
    };
    EXPECT_EQ(m_tools.WriteTimeZone(kDrive, -5), -5);
    SettingsSector s = Settings();
    // Old contents in bytes 32 to 38 must be gone after the write, while byte 200 must survive it.
    std::memset(s.bytes + 32, 0x99, 7);
    s.bytes[200] = 0x42;
    PutSettings(s);
    for (const auto& c : cases) {
        ASSERT_EQ(m_tools.WriteDeviceSettings(kDrive, c.s[0], c.s[1], c.s[2], c.s[3], c.s[4], c.s[5], c.s[6]), 0);
        const SettingsSector got = Settings();
        for (int i = 32; i < 39; ++i) EXPECT_EQ(got.bytes[i], 0) << i;
        // Addition binds tighter than the stream operator, so the message shows the byte's offset
        // in the sector.
        for (int i = 0; i < 10; ++i) EXPECT_EQ(got.bytes[39 + i], c.bytes39to48[i]) << 39 + i;
        EXPECT_EQ(got.bytes[200], 0x42);
    }
    m_fake.FailReadAt(m_settingsAt);
    m_fake.ClearCalls();
    EXPECT_EQ(m_tools.WriteDeviceSettings(kDrive, 1, 1, 1, 1, 1, 1, 1), -1);
    EXPECT_EQ(m_fake.WriteCount(), 0u);
    m_fake.ClearFailures();
}

// Fills an image with a pattern that shows shifted or missing bytes. The check word is in the last
// four bytes of the first 4 KiB, so an image shorter than 0x1000 has none. The optional mark at
// the start lets an upload pass although the check word differs.
std::vector<uint8_t> Firmware(size_t size, uint32_t checkValue, bool bootMark = false)
{
    std::vector<uint8_t> image(size);
    for (size_t i = 0; i < size; ++i) image[i] = static_cast<uint8_t>(i * 13 + 1);
    if (size >= 0x1000) LittleEndian::PutU32(image.data() + 0xFFC, checkValue);
    if (bootMark) std::memcpy(image.data(), "ZTBOOT", 6);
    return image;
}

TEST_F(CardSettings, FirmwareHeaderAndBlocks)
{
    std::vector<uint8_t> image = Firmware(204800, 0xC0FFEE);
    // The last arguments are header value, check word and slot. The slot is a position in MiB: 120
    // puts the header at 120 << 20.
    ASSERT_EQ(m_tools.UploadFirmware(kDrive, image.data(), 204800, 0x1234ABCD, 0xC0FFEE, 120), 0);
    const auto writes = m_fake.Writes();
    ASSERT_EQ(writes.size(), 5u);  // header, three blocks, the time zone
    const uint64_t slot = 120ull << 20;
    EXPECT_EQ(writes[0].position, slot);
    EXPECT_EQ(writes[0].size, 512u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(writes[1 + i].position, slot + 512 + i * 102400ull);
        EXPECT_EQ(writes[1 + i].size, 102400u);
    }
    // The zone comes last, after the header and all blocks, and is taken from the system's zone,
    // which SetUp fixed at UTC-5.
    EXPECT_EQ(writes[4].position, m_settingsAt);
    const std::vector<uint8_t> header = m_fake.GetData(0, slot, 512);
    EXPECT_EQ(LittleEndian::U32(header.data()), 0x1234ABCDu);
    EXPECT_EQ(LittleEndian::U32(header.data() + 4), 204800u);
    for (int i = 8; i < 512; ++i) ASSERT_EQ(header[i], 0);
    EXPECT_EQ(m_fake.GetData(0, slot + 512, 204800), image);
    // 204800 bytes fill exactly two blocks, and still a third one of zeros follows.
    EXPECT_EQ(m_fake.GetData(0, slot + 512 + 204800, 102400), std::vector<uint8_t>(102400, 0));
    EXPECT_EQ(Settings().TimeZone(), -5);

    // A length that is no multiple of 102400: the last block is padded.
    MakeCard(4ull << 30);
    image = Firmware(150000, 7, true);
    // The image holds 7 and the call passes 0; "ZTBOOT" at its start makes the upload go ahead all
    // the same. The second block then has 47600 bytes of image and 54800 of zeros.
    ASSERT_EQ(m_tools.UploadFirmware(kDrive, image.data(), 150000, 1, 0, 125), 0);
    EXPECT_EQ(m_fake.GetData(0, (125ull << 20) + 512, 150000), image);
    EXPECT_EQ(m_fake.GetData(0, (125ull << 20) + 512 + 150000, 204800 - 150000),
              std::vector<uint8_t>(204800 - 150000, 0));
}

TEST_F(CardSettings, FirmwareSlotChoice)
{
    // Slot 0 leaves the choice to the tool, which looks at the 32-bit word at 688632: 1 selects
    // 120 MiB, while 0 or an image without the word selects 125 MiB. The word needs 688632 + 4 =
    // 688636 bytes, so 688634 is two short.
    const struct {
        size_t size;
        uint32_t word;
        uint64_t slot;
    } cases[] = {
        {0xB0000, 1, 0x7800000}, {0xB0000, 0, 0x7D00000}, {0xA0000, 1, 0x7D00000},  // 655360 bytes: no word at 688632
        {688634, 1, 0x7D00000},                                                     // too short for the word
        {688636, 1, 0x7800000},
    };
    for (const auto& c : cases) {
        MakeCard(4ull << 30);
        std::vector<uint8_t> image = Firmware(c.size, 5);
        if (c.size >= 688636) LittleEndian::PutU32(image.data() + 688632, c.word);
        ASSERT_EQ(m_tools.UploadFirmware(kDrive, image.data(), static_cast<uint32_t>(c.size), 9, 5, 0), 0) << c.size;
        // The header is written first, so the first write shows the slot.
        EXPECT_EQ(m_fake.Writes().front().position, c.slot) << c.size;
    }
}

TEST_F(CardSettings, FirmwareRefusalsWriteNothing)
{
    std::vector<uint8_t> ok = Firmware(204800, 5);
    std::vector<uint8_t> tiny = Firmware(4000, 5);  // too short for the check word
    // 30 whole blocks. From 125 MiB they would end 73216 bytes before 128 MiB, so it is the
    // additional block of 102400 that goes too far.
    std::vector<uint8_t> big3 = Firmware(3072000, 5);
    // 81 whole blocks, ending 93696 bytes before 128 MiB from slot 1, again less than one more
    // block. The word set below makes the tool choose slot 1.
    std::vector<uint8_t> big8 = Firmware(8294400, 5);
    LittleEndian::PutU32(big8.data() + 688632, 1);
    const struct {
        const uint8_t* image;
        uint32_t size;
        uint32_t check;
        int slot;
        int result;
    } cases[] = {
        {ok.data(), 204800, 6, 120, -5},  // check word differs, no "ZTBOOT"
        {tiny.data(), 4000, 0, 120, -5},    {nullptr, 0, 0, 120, -5},
        {big3.data(), 3072000, 5, 125, -5},  // slot 2 would reach the recorder's volume
        {big8.data(), 8294400, 5, 0, -5},    // slot 1 would reach 128 MiB
        {ok.data(), 204800, 5, 128, -5},    {ok.data(), 204800, 5, -1, -5},
    };
    for (const auto& c : cases) {
        m_fake.ClearCalls();
        EXPECT_EQ(m_tools.UploadFirmware(kDrive, c.image, c.size, 1, c.check, c.slot), c.result) << c.size;
        EXPECT_EQ(m_fake.WriteCount(), 0u) << c.size;
    }
    // Slot 1 may spill into slot 2.
    std::vector<uint8_t> spill = Firmware(6000000, 5);
    // From 120 MiB this image ends at byte 131829632, past the start of slot 2 at 131072000 but
    // well before the recorder volume.
    EXPECT_EQ(m_tools.UploadFirmware(kDrive, spill.data(), 6000000, 1, 5, 120), 0);

    // Not a recorder card: -7.
    MakeCard(4ull << 30, false);
    EXPECT_EQ(m_tools.UploadFirmware(kDrive, ok.data(), 204800, 1, 5, 120), -7);
    std::vector<uint8_t> sector0 = m_fake.GetData(0, 0, 512);
    // Breaks the end mark of sector 0 as well; the answer stays the one for a card that is no
    // recorder card.
    sector0[511] = 0;
    m_fake.PutData(0, 0, sector0.data(), 512);
    EXPECT_EQ(m_tools.UploadFirmware(kDrive, ok.data(), 204800, 1, 5, 120), -7);
    EXPECT_EQ(m_fake.WriteCount(), 0u);

    MakeCard(2ull << 30);
    EXPECT_EQ(m_tools.UploadFirmware(kDrive, ok.data(), 204800, 1, 5, 120), -1);
    EXPECT_EQ(m_fake.WriteCount(), 0u);
}

TEST_F(CardSettings, FirmwareFailedWriteStops)
{
    std::vector<uint8_t> image = Firmware(204800, 5);
    // Writes 1 to 4 are the header and the three blocks. A failed call is counted too, so a count
    // of n means that nothing was tried after the failure.
    for (int n = 1; n <= 4; ++n) {
        MakeCard(4ull << 30);
        m_fake.FailWriteCall(n);
        EXPECT_EQ(m_tools.UploadFirmware(kDrive, image.data(), 204800, 1, 5, 120), -1) << n;
        EXPECT_EQ(m_fake.WriteCount(), static_cast<size_t>(n)) << n;
        m_fake.ClearFailures();
    }
    MakeCard(4ull << 30);
    // The card is examined before it is written, so a failing first read leaves it untouched.
    m_fake.FailReadCall(1);
    EXPECT_EQ(m_tools.UploadFirmware(kDrive, image.data(), 204800, 1, 5, 120), -1);
    EXPECT_EQ(m_fake.WriteCount(), 0u);
    m_fake.ClearFailures();
}

uint64_t g_fakeTicks = 0;
uint64_t g_tickStep = 0;
// The step is added before the value is returned. Each call moves the clock by g_tickStep, and a
// step of 0 makes it stand still.
uint64_t FakeTicks() { return g_fakeTicks += g_tickStep; }

// Collects the percentages of a run. The callback is static because the tools take a plain
// function pointer; the object comes back through the user argument.
struct Progress {
    std::vector<int> values;
    static void Callback(void* user, int percent) { static_cast<Progress*>(user)->values.push_back(percent); }
};

TEST_F(CardSettings, SpeedRatesAndText)
{
    EXPECT_EQ(CDiskSystem::ReadRate(0), 640000);  // 0 ms counts as 1 ms
    EXPECT_EQ(CDiskSystem::ReadRate(1), 640000);
    // The read rate is 640 kB (10 blocks of 64 KiB) * 1000 divided by the milliseconds, cut to a
    // whole number: 640000 / 3 = 213333.
    EXPECT_EQ(CDiskSystem::ReadRate(3), 213333);
    EXPECT_EQ(CDiskSystem::WriteRate(0), 131072000);
    // The write rate is calculated from 131072 kB: over 1000 ms that is 131072 kB/sec.
    EXPECT_EQ(CDiskSystem::WriteRate(1000), 131072);
    // The text depends on the interface language, so it is fixed before the comparison.
    SetUiLangId(1033);
    EXPECT_EQ(CDiskSystem::FormatSpeedText(12345, 678), "Read speed :12345 kB/sec  Write speed :678 kB/sec");
}

TEST_F(CardSettings, SpeedTestReadsAndRewritesTheCardEnd)
{
    SetUiLangId(1033);
    const uint64_t cardBytes = 4ull << 30;
    // The test area is the last 128 MiB of the card, 2048 blocks of 64 KiB, of which 10 + 2000 are
    // used.
    const uint64_t p = cardBytes - 0x8000000;
    std::vector<uint8_t> pattern(65536);
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<uint8_t>(i * 31);
    // Block 10 is the first one to be rewritten; the ten before it are just read.
    m_fake.PutData(0, p + 10 * 65536, pattern.data(), pattern.size());
    const std::vector<uint8_t> sector0 = m_fake.GetData(0, 0, 512);

    NotifyQueue queue;
    m_tools.SetNotifyTarget(&queue);
    Progress progress;
    g_tickStep = 0;  // every interval 0 ms
    velkor::TickSource previous = velkor::SetTickSource(&FakeTicks);
    // The replaced tick source is put back right after the run, before the assertions that could
    // end the test.
    ASSERT_EQ(m_tools.TestSpeed(kDrive, &Progress::Callback, &progress), 0);
    velkor::SetTickSource(previous);

    EXPECT_EQ(m_tools.SpeedText(), "Read speed :640000 kB/sec  Write speed :131072000 kB/sec");
    auto message = queue.Take();
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->message, WM_SPEEDTEST_RESULT);
    EXPECT_EQ(message->wParam, 640000u);
    EXPECT_EQ(message->lParam, 131072000);
    // One call for each rewritten block. The percentage is j / 20 + 1: blocks 0 to 19 give 1,
    // block 20 gives 2 and block 1999 gives 100.
    ASSERT_EQ(progress.values.size(), 2000u);
    EXPECT_EQ(progress.values.front(), 1);
    EXPECT_EQ(progress.values[19], 1);
    EXPECT_EQ(progress.values[20], 2);
    EXPECT_EQ(progress.values.back(), 100);

    // 10 reads, 2000 read-rewrite pairs, then sector 0 read and rewritten.
    const auto reads = m_fake.Reads();
    const auto writes = m_fake.Writes();
    ASSERT_EQ(reads.size(), 10u + 2000 + 1);
    ASSERT_EQ(writes.size(), 2000u + 1);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(reads[i].position, p + i * 65536ull);
    for (int j = 0; j < 2000; ++j) {
        // Each block is read and written back at the same position, which is how the card's data
        // survives the write test.
        ASSERT_EQ(reads[10 + j].position, p + (10 + j) * 65536ull);
        ASSERT_EQ(writes[j].position, p + (10 + j) * 65536ull);
        ASSERT_EQ(writes[j].size, 65536u);
    }
    EXPECT_EQ(writes.back().position, 0u);
    EXPECT_EQ(writes.back().size, 512u);
    // The data is unchanged.
    EXPECT_EQ(m_fake.GetData(0, p + 10 * 65536, 65536), pattern);
    EXPECT_EQ(m_fake.GetData(0, 0, 512), sector0);
    // The queue is a local and goes away before the fixture's m_tools, so the pointer to it is
    // taken back first.
    m_tools.SetNotifyTarget(nullptr);
}

TEST_F(CardSettings, SpeedTestFailureAnswersMinusOneWithoutMessage)
{
    NotifyQueue queue;
    m_tools.SetNotifyTarget(&queue);
    g_tickStep = 5;
    velkor::TickSource previous = velkor::SetTickSource(&FakeTicks);
    m_fake.FailWriteCall(3);
    EXPECT_EQ(m_tools.TestSpeed(kDrive, nullptr, nullptr), -1);
    // Two blocks go through and the third write fails. The count stays at 3, so neither further
    // blocks nor sector 0 are written after it.
    EXPECT_EQ(m_fake.WriteCount(), 3u);
    m_fake.ClearFailures();
    m_fake.FailReadCall(5);
    EXPECT_EQ(m_tools.TestSpeed(kDrive, nullptr, nullptr), -1);
    m_fake.ClearFailures();
    velkor::SetTickSource(previous);
    // A message carries rates, and a failed run has none to report, so the return value is the one
    // sign of failure.
    EXPECT_EQ(queue.Size(), 0u);
    EXPECT_EQ(m_fake.OpenHandles(), 0u);

    MakeCard(2ull << 30);
    // A 2 GiB card is turned away before the first write, as in the other tools.
    EXPECT_EQ(m_tools.TestSpeed(kDrive, nullptr, nullptr), -1);
    EXPECT_EQ(m_fake.WriteCount(), 0u);
    m_tools.SetNotifyTarget(nullptr);
}

}  // namespace
