// The content of the string tables: the English texts as the windows quote
// them, and the translations checked against them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "common/UiStringTable.h"

namespace {

// One expected pair: the table must hold exactly this text under this id, down to doubled spaces,
// stray quotes and odd spellings.
struct Quoted {
    uint16_t id;
    const char* text;
};

// The texts the windows and jobs load, exactly as they show them in English.
const Quoted kQuotedEnglish[] = {
    {102, "ID"},
    {103, "StartTime"},
    {104, "EndTime"},
    {106, "Open"},
    {107, "Pause"},
    {108, "Play"},
    {109, "Stop"},
    {110, "Snapshot"},
    {112, "Fast Forward"},
    {113, "Slow Motion"},
    {114, "Setting"},
    {115, "Timezone Setting"},
    {117, "Map options"},
    {118, "China Map"},
    {122, "SD card speed test"},
    {123, "Test"},
    {124, "Fram Rate :"},
    {125, "Video"},
    {126, "PATH"},
    {127, "Audio"},
    {128, "Ok"},
    {129, "Apply"},
    {131, "Axis"},
    {132, "Read speed :"},
    {133, "Write speed :"},
    {134, "The current time zone is"},
    {140, "All output"},
    {141, "Output KML"},
    {142, "Windows is not yet updating,We will redirect you to an updating web page"},
    {144, "Auto Play Setting"},
    {145, "Off"},
    {147, "Warning"},
    {150, "On repeat"},
    {151, "Off repeat"},
    {152, "Full Screen (to maintain aspect ratio)"},
    {153, "Full screen (stretch)"},
    {155, "Language"},
    {159, "Color Adjust"},
    {160, "Reset"},
    {169, "Estimate Size"},
    {170, "Length"},
    {171, "Resolution"},
    {172, "Repair"},
    {173, "Repair all"},
    {174, " -Locked"},
    {175, " -Damaged"},
    {180, "Brightness"},
    {181, "Contrast"},
    {182, "Saturation"},
    {301, "Disk not formatted !!"},
    {302, "Disk data error or no video data!!"},
    {303, "Please select the file!!"},
    {304, "Please select the disk."},
    {306, "Format finished and this program will close."},
    {308, "Do you want to format this card?"},
    {309, "Device setting finished !!"},
    {310, "Setting failed. Please make sure your SD Card is UNLocked !!"},
    {311, "Are you sure you want to upload the firmware to the SD card?"},
    {312, "Firmware upload finished !!"},
    {313, "This is not a valid file !!"},
    {314, "Please make sure your disk is %c:\\\\ ."},
    {315, "Memory alloc failed !!"},
    {316, "Password setting finished !!"},
    {317, "Please enter the new password and confirm it !!"},
    {318, "Please enter the old password!!"},
    {319, "The new password and the confirm password are different !!"},
    {320, "The old password is not correct !!"},
    {321, "Wrong password !!\""},
    {323, "Remove format finished and this program will close.\n\nPlease remove the SD card, and then re-plug in."},
    {324, "Remove format failed and this program will close."},
    {325, "Remove all the data and restore the PC card format?"},
    {326, "Please select the default directory for backing up photos or video clips !!"},
    {327, "You haven't selected the default directory.\nThe backup task cannot be performed."},
    {328, "Please make sure your SD Card is UNLocked !!"},
    {329, "GPS error: Network is not connected!!"},
    {332, "The card capacity can't be less than 2G !!"},
    {333, "Initialization failed.\n\nPossibly display resolution too low."},
    {334, "Please select the BIN (.bin) file."},
    {335, "Select the backup folder"},
    {336, "Repair complete!!"},
    {339, "Speed : "},
    {349, "Delete"},
    {350, "Delete all"},
    {351, "Are you sure you want to delete?"},
    {352, "Are you sure you want to unlock?"},
    {353, "Make sure the disk capacity is adequate !!"},
    {354, "The protection of this group want to delete it ?"},
    {355, "File not found"},
    {356, "Sure to overwrite?"},
    {357, "No Privilege, Request Administrator Privilege!!!"},
    {401, "Open"},
    {402, "DISK"},
    {403, "Password:"},
    {411, "&About VelkorPlayer"},
    {421, "BackUp"},
    {422, "SaveFile"},
    {423, "SaveAll"},
    {431, "ToolBox"},
    {432, "Format Card and Firmware Upload"},
    {433, "Format Card"},
    {434, "FW Upload"},
    {435, "Remove Card Format"},
    {436, "Select The Backup Folder"},
    {437, "Select"},
    {438, "Device Setting"},
    {439, "TV out :"},
    {440, "Date/Time"},
    {441, "Setting to card"},
    {442, "Password Setting"},
    {443, "Old Password:"},
    {444, "New Password:"},
    {445, "Confirm New Password:"},
    {446, "Google Map"},
    {447, "ShowWindow"},
    {448, "Default Visible"},
    {449, "Show GPS infomation"},
    {450, "Repair Video"},
    {451, "Repair"},
    {452, "About"},
    {453, "ID"},
    {32791, "UnLock"},
    {32792, "G-Sensor"},
    {32793, "Map"},
    {32797, "UnLock All"},
    {32798, "FILE"},
};

// Loaded by number without an English text of their own elsewhere: the Save
// tooltip, the rotate label (shown as "%s 180°"), the map service check, the
// backup dialog's channel choice and the three view-size tooltips.
const uint16_t kOwnEnglish[] = {111, 148, 157, 424, 425, 426, 427, 32794, 32795, 32796};

// Where a translation is rightly the English word itself.
const std::map<uint16_t, std::set<uint16_t>> kSameAsEnglish = {
    {1031, {125, 32792}},  // "Video", "G-Sensor"
    {1029, {125}},         // "Video"
    {1055, {125}},         // "Video"
};

// Dereferences the result unchecked, so the tests here rely on a table being stored under 1033.
const UiStringTable& English() { return *UiStringTable::Stored(1033); }

// Decodes UTF-8 into code points. Malformed input gives an empty list, the same answer as an empty
// string, so a caller that must tell them apart checks for empty text first.
std::vector<char32_t> CodePoints(const std::string& s)
{
    std::vector<char32_t> out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The top bits of the lead byte give the length: 0xC3 >> 5 is 6, so two bytes; 0xE4 >> 4
        // is 14, so three; 0xF0 >> 3 is 30, so four. A continuation byte such as 0x80 fits none of
        // these and gives 0.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // The length test has to come before the inner loop, which reads up to s[i + len - 1]; a
        // text cut off in the middle of a character is rejected here.
        if (len == 0 || i + len > s.size()) return {};  // not UTF-8
        // The mask strips the length bits from the lead byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. For "é", bytes C3 A9, this leaves 3, and the loop then makes (3 << 6) |
        // 0x29 = 0xE9.
        char32_t cp = len == 1 ? c : c & (0x7F >> len);
        for (int k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return {};
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

// The printf conversions of a text, in order ("%%" is no conversion).
std::vector<std::string> FormatMarkers(const std::string& s)
{
    // Static, so the pattern is compiled once. It takes flags, width, precision, size and
    // conversion letter in turn. The last class also accepts "%", so that "%%" is consumed as a
    // pair; otherwise the second sign of "%%d" would be taken for the start of "%d".
    static const std::regex marker(
        R"(%[-+ #0]*(\*|[0-9]+)?(\.(\*|[0-9]+))?(hh|h|ll|l|L|z|j|t|I64)?[diouxXeEfFgGaAcspnS%])");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(s.begin(), s.end(), marker); it != std::sregex_iterator(); ++it)
        if (it->str() != "%%") out.push_back(it->str());
    return out;
}

// Counts occurrences that do not overlap, since each search resumes behind the last match. The
// searched text must not be empty: an empty one matches without moving forward and the loop would
// not end.
size_t CountOf(const std::string& s, const std::string& what)
{
    size_t n = 0;
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + what.size())) ++n;
    return n;
}

// Both ends belong to the range.
bool In(char32_t c, char32_t lo, char32_t hi) { return c >= lo && c <= hi; }
bool IsArabic(char32_t c) { return In(c, 0x0600, 0x06FF); }
bool IsCyrillic(char32_t c) { return In(c, 0x0400, 0x04FF); }
bool IsHan(char32_t c) { return In(c, 0x4E00, 0x9FFF); }
// Hiragana and katakana are neighbouring blocks, so one range covers both.
bool IsKana(char32_t c) { return In(c, 0x3040, 0x30FF); }
// Covers whole syllables, not the separate letters they are composed of.
bool IsHangul(char32_t c) { return In(c, 0xAC00, 0xD7AF); }
// Latin letters and their accented forms, with the usual punctuation.
bool IsLatinText(char32_t c) { return c < 0x0250 || In(c, 0x2000, 0x206F) || c == 0x00B0; }

// True if at least one code point satisfies the predicate. Malformed UTF-8 decodes to nothing and
// gives false, so a check that expects false says nothing about the encoding; the test of all
// tables against the English ids covers that.
bool Any(const std::string& s, bool (*pred)(char32_t))
{
    const auto cps = CodePoints(s);
    return std::any_of(cps.begin(), cps.end(), pred);
}

// Works in both directions: each listed text must be in the table, and the table may hold no id
// beyond the two lists. A new English text therefore needs an entry in one of them.
TEST(UiStringContentTest, EnglishHoldsTheQuotedTextsVerbatim)
{
    for (const Quoted& q : kQuotedEnglish) {
        const char* text = English().Find(q.id);
        ASSERT_NE(text, nullptr) << q.id;
        EXPECT_STREQ(text, q.text) << q.id;
    }
    // Sets drop duplicates, so this comparison finds missing and surplus ids but not an id stored
    // twice.
    std::set<uint16_t> expected;
    for (const Quoted& q : kQuotedEnglish) expected.insert(q.id);
    for (uint16_t id : kOwnEnglish) {
        expected.insert(id);
        ASSERT_NE(English().Find(id), nullptr) << id;
        EXPECT_STRNE(English().Find(id), "") << id;
    }
    std::set<uint16_t> held;
    for (const UiStringEntry& e : English().entries) held.insert(e.id);
    EXPECT_EQ(held, expected);
}

TEST(UiStringContentTest, EveryTableHoldsTheEnglishIdsWithNonEmptyTexts)
{
    for (const UiStringTable& table : UiStringTable::All()) {
        // Equal sizes together with the lookups below mean that a table has no extra ids either,
        // provided the ids within it are unique.
        EXPECT_EQ(table.entries.size(), English().entries.size()) << table.langId;
        for (const UiStringEntry& e : English().entries) {
            const char* text = table.Find(e.id);
            ASSERT_NE(text, nullptr) << "table " << table.langId << " lacks " << e.id;
            EXPECT_STRNE(text, "") << "table " << table.langId << " id " << e.id;
            // An empty result means bad UTF-8 only because the text itself was just checked for
            // being empty; an empty text fails both checks.
            EXPECT_FALSE(CodePoints(text).empty()) << "not UTF-8: " << table.langId << " " << e.id;
        }
    }
}

// Compares the parts of a text that code or controls interpret. A translation may reword
// everything else, but a lost or added conversion would no longer match the arguments passed when
// the text is formatted.
TEST(UiStringContentTest, TranslationsKeepMarkersLineBreaksAndAccelerators)
{
    for (const UiStringTable& table : UiStringTable::All()) {
        for (const UiStringEntry& e : English().entries) {
            const std::string en = e.text;
            const char* found = table.Find(e.id);
            // Must stop the test on null, because the next line builds a std::string from the
            // pointer.
            ASSERT_NE(found, nullptr);
            const std::string tr = found;
            // The lists are compared in order, since printf arguments are matched by position: "%s
            // %d" turned into "%d %s" fails even though the set of markers is the same.
            EXPECT_EQ(FormatMarkers(tr), FormatMarkers(en)) << table.langId << " " << e.id << ": " << tr;
            // Also covers the signs that the marker list leaves out, namely "%%" and a percent
            // sign that starts no conversion.
            EXPECT_EQ(CountOf(tr, "%"), CountOf(en, "%")) << table.langId << " " << e.id;
            EXPECT_EQ(CountOf(tr, "\n"), CountOf(en, "\n")) << table.langId << " " << e.id;
            EXPECT_EQ(CountOf(tr, "&"), CountOf(en, "&")) << table.langId << " " << e.id;
            // The literal is a colon and one backslash. Text 314 has a colon followed by two
            // backslashes, which counts once, because the second backslash has no colon before it.
            EXPECT_EQ(CountOf(tr, ":\\"), CountOf(en, ":\\")) << table.langId << " " << e.id;
        }
    }
    // The one text with a drive letter.
    EXPECT_EQ(FormatMarkers(English().Find(314)), std::vector<std::string>{"%c"});
}

// Catches entries left in English. The exceptions are permitted, not required: a listed id may
// still differ from the English text.
TEST(UiStringContentTest, TranslationsDifferFromEnglish)
{
    for (const UiStringTable& table : UiStringTable::All()) {
        if (table.langId == 1033) continue;
        const auto same = kSameAsEnglish.find(table.langId);
        for (const UiStringEntry& e : English().entries) {
            const bool allowed = same != kSameAsEnglish.end() && same->second.count(e.id);
            if (!allowed) {
                EXPECT_STRNE(table.Find(e.id), e.text) << table.langId << " " << e.id;
            }
        }
    }
}

TEST(UiStringContentTest, NonLatinTablesAreWrittenInTheirScript)
{
    struct Script {
        uint16_t langId;
        bool (*letter)(char32_t);
    };
    // The function pointers allow the Japanese row to use a lambda, which converts because it
    // captures nothing. That row accepts Han as well as kana, since a short Japanese label may be
    // written in kanji alone.
    const Script scripts[] = {
        {1, IsArabic}, {1049, IsCyrillic}, {1042, IsHangul},
        {2052, IsHan}, {1028, IsHan},      {1041, [](char32_t c) { return IsKana(c) || IsHan(c); }},
    };
    // One letter of the script is enough for each text, so Latin parts such as "SD" or "GPS" may
    // stay within it.
    for (const Script& s : scripts)
        for (const UiStringEntry& e : UiStringTable::Stored(s.langId)->entries)
            EXPECT_TRUE(Any(e.text, s.letter)) << s.langId << " " << e.id << ": " << e.text;

    // Japanese is told from Chinese by its kana, Chinese has none, and the
    // two Chinese tables use their own script forms.
    size_t withKana = 0, differ = 0;
    for (const UiStringEntry& e : UiStringTable::Stored(1041)->entries) withKana += Any(e.text, IsKana);
    // Doubling the count asks for more than half without integer division: of 101 texts, 51 pass
    // (102 > 101) and 50 do not (100).
    EXPECT_GT(withKana * 2, English().entries.size());
    for (uint16_t zh : {1028, 2052})
        for (const UiStringEntry& e : UiStringTable::Stored(zh)->entries)
            EXPECT_FALSE(Any(e.text, IsKana) || Any(e.text, IsHangul)) << zh << " " << e.id;
    // Texts are paired by id, not by position. The std::string on the left makes this a comparison
    // of contents; two plain pointers would differ even for equal texts.
    for (const UiStringEntry& e : UiStringTable::Stored(2052)->entries)
        differ += std::string(e.text) != UiStringTable::Stored(1028)->Find(e.id);
    EXPECT_GT(differ * 2, English().entries.size());
}

TEST(UiStringContentTest, LatinTablesUseTheirOwnLetters)
{
    struct Letters {
        uint16_t langId;
        const char* letters;  // letters of the language that English lacks
    };
    const Letters languages[] = {
        {1029, "áčďéěíňóřšťúůýž"}, {1031, "äöüßÄÖÜ"}, {1036, "àâçéèêëîïôùûœÉÀ"}, {1045, "ąćęłńóśźżŁŚŻ"},
        {1046, "ãáâàçéêíóôõú"},    {10, "áéíñóúü¿¡"}, {1055, "çğıöşüİÇŞÖÜ"},
    };
    for (const Letters& l : languages) {
        // Decoded to code points because each accented letter takes several bytes, and a byte
        // search could match half of one letter and half of another.
        const auto own = CodePoints(l.letters);
        size_t withOwn = 0;
        for (const UiStringEntry& e : UiStringTable::Stored(l.langId)->entries) {
            const auto cps = CodePoints(e.text);
            EXPECT_TRUE(std::all_of(cps.begin(), cps.end(), IsLatinText)) << l.langId << " " << e.id;
            // Counts texts with at least one letter of the language, not the letters themselves.
            withOwn += std::any_of(cps.begin(), cps.end(),
                                   [&](char32_t c) { return std::find(own.begin(), own.end(), c) != own.end(); });
        }
        // Short labels may need no accent; the table as a whole does.
        EXPECT_GT(withOwn * 4, English().entries.size()) << l.langId;
    }
}

}  // namespace
