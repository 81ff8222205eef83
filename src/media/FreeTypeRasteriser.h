// TextRasteriser over FreeType and fontconfig: "Arial" as fontconfig
// resolves it (Liberation Sans), else DejaVu Sans; monochrome rendering.
#pragma once

#include <map>
#include <mutex>
#include <string>

#include "media/TextRasteriser.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

class FreeTypeRasteriser : public TextRasteriser {
public:
    FreeTypeRasteriser() = default;
    ~FreeTypeRasteriser() override;
    FreeTypeRasteriser(const FreeTypeRasteriser&) = delete;
    FreeTypeRasteriser& operator=(const FreeTypeRasteriser&) = delete;

    // The process-wide instance (thread-safe).
    static FreeTypeRasteriser& Default();

    bool Render(const std::string& text, int cellHeight, int avgWidth, int weight, TextMask& out) override;

    // The font file and family used for a weight ("" when none was found).
    std::string FontFile(int weight);
    std::string FontFamily(int weight);

private:
    struct Font {
        std::string file;
        std::string family;
        int index = 0;
        FT_FaceRec_* face = nullptr;
    };
    // Resolves and opens the face of a weight class; null on failure.
    Font* FontFor(int weight);

    std::mutex m_mutex;
    FT_LibraryRec_* m_library = nullptr;
    std::map<bool, Font> m_fonts;  // by bold
};
