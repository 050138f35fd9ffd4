#pragma once

#include "engine/text/FontSpec.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace licytex {

// numerator / denominator rounded half away from zero, as Windows MulDiv rounds; denominator > 0.
std::int64_t RoundedDivide(std::int64_t numerator, std::int64_t denominator);

// One glyph in one bit per pixel, most significant bit first, rows top down.
struct TGlyphImage {
    int Left = 0;  // from the pen position right to the first column
    int Top = 0;   // from the baseline up to the first row
    int Rows = 0;
    int Pitch = 0;  // bytes per row
    std::vector<std::uint8_t> Bits;

    const std::uint8_t* Row(std::int64_t y) const { return Bits.data() + y * Pitch; }
};

struct TLibraryDeleter {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct TFaceDeleter {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};

// The face fontconfig matches for a font (a family that is not installed falls back to the best
// match) at scale × its point size, points becoming pixels at pixelsPerInch, with its own FreeType
// library so that threads share nothing.
class TFontFace {
public:
    TFontFace(const TFontSpec& font, int scale, int pixelsPerInch);

    int Ascent() const { return ascent_; }
    int CellHeight() const { return ascent_ + descent_; }

    FT_UInt GlyphIndex(char32_t codePoint) const { return FT_Get_Char_Index(face_.get(), codePoint); }

    // The hinted advance in whole pixels.
    std::int64_t Advance(FT_UInt glyph) { return RoundedDivide(LoadGlyph(glyph)->advance.x, 64); }

    // The glyph rendered as binary coverage, as a plain non-antialiased text-out draws it.
    TGlyphImage Render(FT_UInt glyph);

private:
    [[noreturn]] void Fail() const;
    void Check(FT_Error error) const;
    FT_GlyphSlot LoadGlyph(FT_UInt glyph);
    void SetCellMetrics(int emPixels);

    std::string family_;
    std::unique_ptr<FT_LibraryRec_, TLibraryDeleter> library_;
    std::unique_ptr<FT_FaceRec_, TFaceDeleter> face_;  // declared after the library: released before it
    int ascent_ = 0;
    int descent_ = 0;
};

}  // namespace licytex
