#include "engine/text/FontFace.h"

#include "engine/core/Bitmap32.h"
#include "engine/core/ImageError.h"
#include "engine/text/FontLookup.h"

#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <optional>

namespace licytex {
namespace {

constexpr int kPointsPerInch = 72;
// The largest pixel size FreeType scales a face to.
constexpr std::int64_t kMaxEmPixels = 0xFFFF;
// Hinted outlines for mono rendering, as a plain non-antialiased text-out draws them.
constexpr FT_Int32 kGlyphLoadFlags = FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO;

std::string CannotLoadMessage(const std::string& family) { return "Cannot load the font \"" + family + "\"."; }

// Pixels per em of scale × the font's point size at the resolution.
int EmPixels(const TFontSpec& font, int scale, int pixelsPerInch)
{
    const std::int64_t points = std::int64_t{font.SizePoints} * scale;
    const std::int64_t pixels = RoundedDivide(points * pixelsPerInch, kPointsPerInch);
    if (pixels > kMaxEmPixels)
        throw EImageError("The font size " + std::to_string(font.SizePoints) + " is too large.");
    return int(std::max<std::int64_t>(pixels, 1));
}

}  // namespace

std::int64_t RoundedDivide(std::int64_t numerator, std::int64_t denominator)
{
    const std::int64_t magnitude = (2 * std::abs(numerator) + denominator) / (2 * denominator);
    return numerator < 0 ? -magnitude : magnitude;
}

TFontFace::TFontFace(const TFontSpec& font, int scale, int pixelsPerInch) : family_(font.Family)
{
    const std::optional<TFontFile> file = FindFontFile({font.Family, font.Bold});
    if (!file)
        Fail();
    FT_Library library = nullptr;
    Check(FT_Init_FreeType(&library));
    library_.reset(library);
    FT_Face face = nullptr;
    Check(FT_New_Face(library, file->Path.c_str(), file->Index, &face));
    face_.reset(face);
    if (!FT_IS_SCALABLE(face))
        Fail();
    const int emPixels = EmPixels(font, scale, pixelsPerInch);
    Check(FT_Set_Pixel_Sizes(face, 0, FT_UInt(emPixels)));
    SetCellMetrics(emPixels);
}

TGlyphImage TFontFace::Render(FT_UInt glyph)
{
    const FT_GlyphSlot slot = LoadGlyph(glyph);
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    TBitmap32::CheckSize((box.xMax - box.xMin) / 64 + 2, (box.yMax - box.yMin) / 64 + 2);
    Check(FT_Render_Glyph(slot, FT_RENDER_MODE_MONO));
    const FT_Bitmap& bitmap = slot->bitmap;
    // Outline glyphs render top down, so the pitch is positive.
    const std::uint8_t* bits = bitmap.buffer;
    const std::size_t size = std::size_t(bitmap.rows) * std::size_t(bitmap.pitch);
    return {slot->bitmap_left, slot->bitmap_top, int(bitmap.rows), bitmap.pitch,
            std::vector<std::uint8_t>(bits, bits + size)};
}

void TFontFace::Fail() const { throw EImageError(CannotLoadMessage(family_)); }

void TFontFace::Check(FT_Error error) const
{
    if (error != 0)
        Fail();
}

FT_GlyphSlot TFontFace::LoadGlyph(FT_UInt glyph)
{
    Check(FT_Load_Glyph(face_.get(), glyph, kGlyphLoadFlags));
    return face_->glyph;
}

// The OS/2 Windows ascent and descent, which desktop text metrics report, else the face's
// ascender and descender; both scaled to the em and rounded to whole pixels.
void TFontFace::SetCellMetrics(int emPixels)
{
    const FT_Face face = face_.get();
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const bool hasWindowsMetrics = os2 != nullptr && os2->usWinAscent + os2->usWinDescent > 0;
    const std::int64_t ascent = hasWindowsMetrics ? os2->usWinAscent : face->ascender;
    const std::int64_t descent = hasWindowsMetrics ? os2->usWinDescent : -face->descender;
    ascent_ = int(RoundedDivide(ascent * emPixels, face->units_per_EM));
    descent_ = int(RoundedDivide(descent * emPixels, face->units_per_EM));
}

}  // namespace licytex
