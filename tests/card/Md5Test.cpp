// The password digest: RFC 1321 vectors, both stored forms, the error texts
// and the text forms of non-ASCII passwords.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "card/CDiskSystem.h"
#include "card/Md5.h"
#include "card/PasswordText.h"

namespace {

TEST(Md5, Rfc1321Vectors)
{
    Cmd5Capi md5;
    EXPECT_EQ(md5.HashString(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_TRUE(md5.Ok());
    EXPECT_EQ(md5.HashString("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(md5.HashString("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
    EXPECT_EQ(md5.Result(), "f96b697d7cb7938d525a2f31aaf161d0");
}

TEST(Md5, BothStoredFormsOf1234)
{
    Cmd5Capi md5;
    EXPECT_EQ(md5.HashString("1234"), "81dc9bdb52d04dc20036dbd8313ed055");
    // The UTF-16 form covers the first 4 bytes of "1\0" "2\0" ... only.
    EXPECT_EQ(md5.HashStringW("1234"), "08985faab9f27113eef8adfc2200ac27");

    uint8_t stored[32];
    ASSERT_TRUE(CDiskSystem::StoredDigest("1234", stored));
    EXPECT_EQ(0, std::memcmp(stored, "81dc9bdb52d04dc20036dbd8313ed055", 32));
    ASSERT_TRUE(CDiskSystem::Utf16StoredDigest("1234", stored));
    const char* half = "08985faab9f27113";
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(stored[2 * i], static_cast<uint8_t>(half[i]));
        EXPECT_EQ(stored[2 * i + 1], 0);
    }
    EXPECT_TRUE(CDiskSystem::DigestMatches(stored, "1234"));
    // The legacy form only sees half of the text.
    EXPECT_TRUE(CDiskSystem::DigestMatches(stored, "12XY"));
    EXPECT_FALSE(CDiskSystem::DigestMatches(stored, "1334"));
}

TEST(Md5, FailedStepsGiveTheirTexts)
{
    const struct {
        int step;
        const char* text;
    } cases[] = {
        {1, "Error acquiring context"},
        {2, "Error creating hash"},
        {3, "Error hashing data"},
        {4, "Error getting hash param"},
    };
    for (const auto& c : cases) {
        Cmd5Capi::FailStepForTest(c.step);
        Cmd5Capi md5;
        EXPECT_EQ(md5.HashString("abc"), c.text);
        EXPECT_FALSE(md5.Ok());
        uint8_t stored[32];
        EXPECT_FALSE(CDiskSystem::StoredDigest("abc", stored));
        // A failed digest never matches, not even a stored error text.
        uint8_t text[32] = {};
        std::memcpy(text, c.text, std::strlen(c.text) < 32 ? std::strlen(c.text) : 32);
        EXPECT_FALSE(CDiskSystem::DigestMatches(text, "abc"));
    }
    Cmd5Capi::FailStepForTest(0);
}

TEST(Md5, PasswordTextForms)
{
    // Windows-1252 where every character has a code.
    EXPECT_EQ(PasswordText::SingleByteForm("abc"), "abc");
    EXPECT_EQ(PasswordText::SingleByteForm("caf\xC3\xA9"), "caf\xE9");
    EXPECT_EQ(PasswordText::SingleByteForm("\xE2\x82\xAC"
                                           "5"),
              "\x80"
              "5");  // euro sign
    // Otherwise UTF-8 whole.
    EXPECT_EQ(PasswordText::SingleByteForm("\xD0\xBF\xD0\xB0"), "\xD0\xBF\xD0\xB0");
    // Characters counted in UTF-16 code units.
    EXPECT_EQ(PasswordText::CharCount("caf\xC3\xA9"), 4u);
    EXPECT_EQ(PasswordText::CharCount("\xF0\x9F\x98\x80"), 2u);
    EXPECT_EQ(PasswordText::Utf16Le("\xF0\x9F\x98\x80"), std::string("\x3D\xD8\x00\xDE", 4));
    EXPECT_EQ(PasswordText::Utf16Le("A\xC3\xA9"), std::string("A\0\xE9\0", 4));
    // A bad byte becomes U+FFFD (and then has no single-byte code).
    EXPECT_EQ(PasswordText::Decode("a\xFFz"), (std::vector<uint32_t>{'a', 0xFFFD, 'z'}));
    EXPECT_EQ(PasswordText::Decode("\xC3"), (std::vector<uint32_t>{0xFFFD}));
    EXPECT_EQ(PasswordText::Decode("\xC0\x80"), (std::vector<uint32_t>{0xFFFD, 0xFFFD}));

    Cmd5Capi md5, direct;
    // "café": MD5 of its four Windows-1252 bytes.
    EXPECT_EQ(md5.HashString("caf\xC3\xA9"), direct.HashBytes("caf\xE9", 4));
    // "па": two characters, so the first two of its four UTF-8 bytes.
    EXPECT_EQ(md5.HashString("\xD0\xBF\xD0\xB0"), direct.HashBytes("\xD0\xBF", 2));
}

}  // namespace
