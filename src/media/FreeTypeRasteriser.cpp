/*
 * Turns UTF-8 text into a mask of ink pixels. Render splits the text into code points, gets a face
 * from FontFor, scales it to the requested cell, measures the width in one pass and sets the ink
 * in a second. FontFor asks fontconfig for a file once per weight class and keeps the face, or the
 * failure, in m_fonts. Render, FontFile and FontFamily hold m_mutex throughout, because the
 * library and the faces are shared and a face holds one size and one glyph at a time.
 */
#include "media/FreeTypeRasteriser.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// UTF-8 to code points; a malformed sequence gives U+FFFD.
std::vector<uint32_t> CodePoints(const std::string& s)
{
    std::vector<uint32_t> out;
    size_t i = 0;
    while (i < s.size()) {
        const uint8_t c = uint8_t(s[i]);
        // The top bits of the lead byte give the number of continuation bytes; -1 marks a byte
        // that cannot lead.
        const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three further
        // bytes. E2 82 AC starts as 2, becomes 0x82 and ends as 0x20AC.
        uint32_t cp = extra <= 0 ? c : (c & (0x3F >> extra));
        bool ok = extra >= 0 && i + size_t(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const uint8_t d = uint8_t(s[i + size_t(k)]);
            ok = (d & 0xC0) == 0x80;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Only one byte is passed over, so a good character behind a broken lead is still
            // read: E2 41 gives U+FFFD, then "A".
            ++i;
        } else {
            out.push_back(cp);
            i += size_t(extra) + 1;
        }
    }
    return out;
}

struct Match {
    std::string file;
    std::string family;
    int index = 0;
};

// Fontconfig answers with its nearest font even when the family is not installed, so true means
// only that some file was found. The caller has to compare out.family with what it asked for.
bool MatchFamily(const char* family, bool bold, Match& out)
{
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) {
        return false;
    }
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    // Both substitutions must precede FcFontMatch, which expects a pattern completed with the
    // configuration's rules and the defaults.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) {
        return false;
    }
    FcChar8* file = nullptr;
    FcChar8* fam = nullptr;
    int index = 0;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
    if (ok) {
        // The strings belong to match, so they are copied before it is destroyed.
        out.file = reinterpret_cast<const char*>(file);
        out.family =
            FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch ? reinterpret_cast<const char*>(fam) : "";
        out.index = FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch ? index : 0;
    }
    FcPatternDestroy(match);
    return ok;
}

}  // namespace

FreeTypeRasteriser::~FreeTypeRasteriser()
{
    // Faces go before the library, which would otherwise free them itself and leave these pointers
    // dangling.
    for (auto& [bold, font] : m_fonts) {
        if (font.face != nullptr) {
            FT_Done_Face(font.face);
        }
    }
    if (m_library != nullptr) {
        FT_Done_FreeType(m_library);
    }
}

FreeTypeRasteriser& FreeTypeRasteriser::Default()
{
    static FreeTypeRasteriser instance;
    return instance;
}

// The caller must hold m_mutex. The pointer stays valid for the life of the object, since map
// entries do not move and none is erased.
FreeTypeRasteriser::Font* FreeTypeRasteriser::FontFor(int weight)
{
    const bool bold = weight >= 600;
    auto it = m_fonts.find(bold);
    if (it != m_fonts.end()) {
        return it->second.face != nullptr ? &it->second : nullptr;
    }
    // The entry is made before anything can fail. If a step below does, its null face marks the
    // weight class as failed and later calls return null without another search.
    Font& font = m_fonts[bold];
    if (m_library == nullptr && FT_Init_FreeType(&m_library) != 0) {
        m_library = nullptr;
        return nullptr;
    }
    if (!FcInit()) {
        return nullptr;
    }
    // "Arial" as fontconfig maps it; a metric-compatible Liberation Sans is
    // the usual answer. Otherwise DejaVu Sans, else whatever "Arial" gave.
    Match arial, chosen;
    const bool haveArial = MatchFamily("Arial", bold, arial);
    if (haveArial && (arial.family == "Arial" || arial.family == "Liberation Sans")) {
        chosen = arial;
    } else if (Match dejavu; MatchFamily("DejaVu Sans", bold, dejavu) && dejavu.family == "DejaVu Sans") {
        chosen = dejavu;
    } else if (haveArial) {
        chosen = arial;
    } else {
        return nullptr;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(m_library, chosen.file.c_str(), chosen.index, &face) != 0) {
        return nullptr;
    }
    font.file = chosen.file;
    font.family = chosen.family;
    font.index = chosen.index;
    font.face = face;
    return &font;
}

std::string FreeTypeRasteriser::FontFile(int weight)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Font* font = FontFor(weight);
    return font ? font->file : std::string();
}

std::string FreeTypeRasteriser::FontFamily(int weight)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Font* font = FontFor(weight);
    return font ? font->family : std::string();
}

bool FreeTypeRasteriser::Render(const std::string& text, int cellHeight, int avgWidth, int weight, TextMask& out)
{
    // Cleared first, and the false returns below all come before the mask gets its real size.
    out.Reset(0, 0);
    if (cellHeight <= 0 || text.empty()) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    Font* font = FontFor(weight);
    if (font == nullptr) {
        return false;
    }
    FT_Face face = font->face;
    const double upem = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    double ascent = face->ascender;
    // FreeType gives the descender as negative below the baseline; here both are distances, so
    // their sum is the cell height in font units.
    double descent = -double(face->descender);
    double average = upem / 2;
    // The Windows metrics take precedence where present, because GDI measures its cell by them.
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            ascent = os2->usWinAscent;
            descent = os2->usWinDescent;
        }
        if (os2->xAvgCharWidth > 0) {
            average = os2->xAvgCharWidth;
        }
    }
    if (ascent + descent <= 0) {
        return false;
    }
    // A positive GDI height is the cell height; the width scales the average
    // character width.
    const double emY = cellHeight * upem / (ascent + descent);
    const double emX = avgWidth > 0 ? avgWidth * upem / average : emY;
    // At 72 dpi a point equals a pixel, so the 26.6 sizes are pixels times 64.
    if (FT_Set_Char_Size(face, FT_F26Dot6(std::lround(emX * 64)), FT_F26Dot6(std::lround(emY * 64)), 72, 72) != 0) {
        return false;
    }
    const int baseline = int(std::lround(ascent * emY / upem));
    const std::vector<uint32_t> cps = CodePoints(text);
    const FT_Int32 flags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO;

    int width = 0;
    for (uint32_t cp : cps) {
        if (FT_Load_Char(face, cp, flags) == 0) {
            // Advances are in 1/64 pixel and 32 rounds to the nearest: 620 gives 652 >> 6 = 10.
            width += int((face->glyph->advance.x + 32) >> 6);
        }
    }
    if (width <= 0) {
        return false;
    }
    out.Reset(width, cellHeight);
    int pen = 0;
    // The flags and rounding must match the measuring pass, or the pen would drift from the
    // measured width.
    for (uint32_t cp : cps) {
        if (FT_Load_Char(face, cp, flags) != 0) {
            continue;
        }
        FT_GlyphSlot slot = face->glyph;
        if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) {
            continue;
        }
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO && bm.buffer != nullptr) {
            const int pitch = std::abs(bm.pitch);
            for (unsigned r = 0; r < bm.rows; ++r) {
                // A negative pitch means rows stored bottom up, so the top row is the last in the
                // buffer.
                const unsigned char* row =
                    bm.pitch >= 0 ? bm.buffer + size_t(r) * pitch : bm.buffer + size_t(bm.rows - 1 - r) * pitch;
                for (unsigned c = 0; c < bm.width; ++c) {
                    // Eight pixels to a byte, leftmost in the top bit: column 10 tests 0x20 in
                    // byte 1.
                    if (row[c >> 3] & (0x80 >> (c & 7))) {
                        // bitmap_top counts upwards from the baseline while mask rows count
                        // downwards: baseline 16 and top 14 start at row 2.
                        out.SetInk(pen + slot->bitmap_left + int(c), baseline - slot->bitmap_top + int(r));
                    }
                }
            }
        }
        pen += int((slot->advance.x + 32) >> 6);
    }
    return true;
}

#if defined(__SANITIZE_ADDRESS__)
// fontconfig 2.14 loses a few bytes of its parsed configuration on the first
// match; keep the leak checker of sanitised builds quiet about it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
