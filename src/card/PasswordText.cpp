/*
 * Converts UTF-8 text to UTF-16LE or Windows-1252 bytes and counts its UTF-16 units. These
 * conversions share Decode, so they agree on malformed input, which becomes 0xFFFD instead of an
 * error. No state is kept between calls.
 */
#include "card/PasswordText.h"

namespace {

// Windows-1252 bytes 0x80..0x9F; 0 marks a byte without a character.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

std::vector<uint32_t> PasswordText::Decode(const std::string& utf8)
{
    std::vector<uint32_t> out;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        int extra = 0;
        uint32_t cp = 0;
        uint32_t minimum = 0;
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
            minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
            minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
            minimum = 0x10000;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool good = true;
        // Stops at the first byte that is missing or is no continuation byte.
        for (int k = 1; good && k <= extra; ++k) {
            if (i + k >= n || (s[i + k] & 0xC0) != 0x80)
                good = false;
            else
                cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // minimum rejects overlong forms, such as C0 80 for zero. Only one byte is skipped after
        // an error, so C3 41 gives 0xFFFD and then 'A'.
        if (!good || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

size_t PasswordText::CharCount(const std::string& utf8)
{
    size_t count = 0;
    for (uint32_t cp : Decode(utf8)) count += cp >= 0x10000 ? 2 : 1;
    return count;
}

std::string PasswordText::Utf16Le(const std::string& utf8)
{
    std::string out;
    auto put = [&out](uint32_t unit) {
        out.push_back(static_cast<char>(unit & 0xFF));
        out.push_back(static_cast<char>((unit >> 8) & 0xFF));
    };
    for (uint32_t cp : Decode(utf8)) {
        if (cp >= 0x10000) {
            // Splits the 20 bits left after the subtraction: 0x1F600 gives v = 0xF600, hence the
            // units 0xD83D and 0xDE00.
            const uint32_t v = cp - 0x10000;
            put(0xD800 | (v >> 10));
            put(0xDC00 | (v & 0x3FF));
        } else {
            put(cp);
        }
    }
    return out;
}

int PasswordText::Cp1252Byte(uint32_t codePoint)
{
    // Code points 0x80 to 0x9F are left out because the table gives those bytes to other
    // characters: 0x20AC maps to 0x80.
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<int>(codePoint);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] != 0 && kCp1252High[i] == codePoint) return 0x80 + i;
    return -1;
}

std::string PasswordText::SingleByteForm(const std::string& utf8)
{
    std::string out;
    for (uint32_t cp : Decode(utf8)) {
        const int b = Cp1252Byte(cp);
        // A single character without a byte makes the whole text fall back to its UTF-8 input, so
        // the result never mixes encodings. Malformed input ends here too, as 0xFFFD has no byte.
        if (b < 0) return utf8;
        out.push_back(static_cast<char>(b));
    }
    return out;
}
