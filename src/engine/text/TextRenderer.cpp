#include "engine/text/TextRenderer.h"

#include "engine/core/Blend.h"
#include "engine/core/ImageError.h"
#include "engine/text/FontFace.h"
#include "engine/text/Utf8.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace licytex {
namespace {

// Keeps points × pixels per inch far inside 64 bits.
constexpr int kMaxPixelsPerInch = 0xFFFF;
// Antialiasing level 4: 2^4-fold supersampling in each axis.
constexpr int kSupersampling = 16;
// One output pixel's block is this many bytes wide in a one-bit-per-pixel canvas row.
constexpr int kBlockBytes = kSupersampling / 8;

std::atomic<int> logicalPixelsPerInch{96};

struct TPlacedGlyph {
    FT_UInt Glyph;
    std::int64_t PenX;
};

struct TTextLine {
    std::vector<TPlacedGlyph> Glyphs;
    std::int64_t Width = 0;  // sum of the advances; a plain text-out does not kern
};

TTextLine LayOut(TFontFace& face, std::u32string_view codePoints)
{
    TTextLine line;
    for (const char32_t codePoint : codePoints) {
        const FT_UInt glyph = face.GlyphIndex(codePoint);
        line.Glyphs.push_back({glyph, line.Width});
        line.Width += face.Advance(glyph);
    }
    return line;
}

// A glyph's image at its place on the canvas, whose origin is the top-left of the text's cell.
struct TCanvasGlyph {
    const TGlyphImage* Image;
    std::int64_t Left;
    std::int64_t Top;
};

// Renders each distinct glyph once into images and places every occurrence on the canvas.
std::vector<TCanvasGlyph> PlaceOnCanvas(TFontFace& face, const TTextLine& line,
                                        std::unordered_map<FT_UInt, TGlyphImage>& images)
{
    std::vector<TCanvasGlyph> placed;
    for (const TPlacedGlyph& glyph : line.Glyphs) {
        auto found = images.find(glyph.Glyph);
        if (found == images.end())
            found = images.emplace(glyph.Glyph, face.Render(glyph.Glyph)).first;
        const TGlyphImage& image = found->second;
        placed.push_back({&image, glyph.PenX + image.Left, std::int64_t{face.Ascent()} - image.Top});
    }
    return placed;
}

// ORs bits placed at canvas column left into a canvas row, dropping what falls outside it.
void OrBits(const std::uint8_t* bits, int byteCount, std::int64_t left, std::uint8_t* row, std::int64_t rowBytes)
{
    const int shift = int(left & 7);
    std::int64_t target = left >> 3;
    for (int i = 0; i < byteCount; ++i, ++target) {
        const unsigned byte = bits[i];
        if (target >= 0 && target < rowBytes)
            row[target] |= std::uint8_t(byte >> shift);
        if (target + 1 >= 0 && target + 1 < rowBytes)
            row[target + 1] |= std::uint8_t(byte << (8 - shift));
    }
}

void OrGlyphIntoBand(const TCanvasGlyph& glyph, std::int64_t bandTop, std::vector<std::uint8_t>& band,
                     std::int64_t rowBytes)
{
    const std::int64_t first = std::max(bandTop, glyph.Top);
    const std::int64_t last = std::min(bandTop + kSupersampling, glyph.Top + glyph.Image->Rows);
    for (std::int64_t y = first; y < last; ++y)
        OrBits(glyph.Image->Row(y - glyph.Top), glyph.Image->Pitch, glyph.Left, band.data() + (y - bandTop) * rowBytes,
               rowBytes);
}

// Each 16 × 16 block of the band becomes one pixel: its white canvas pixels (255 each) summed and
// divided by 256.
void ReduceBand(const std::vector<std::uint8_t>& band, std::int64_t rowBytes, TColor32 rgb, TColor32* pixels, int width)
{
    for (int x = 0; x < width; ++x) {
        int covered = 0;
        for (int y = 0; y < kSupersampling; ++y) {
            const std::uint8_t* block = band.data() + y * rowBytes + x * kBlockBytes;
            for (int i = 0; i < kBlockBytes; ++i)
                covered += std::popcount(block[i]);
        }
        pixels[x] = (TColor32(covered * 255 / 256) << 24) | rgb;
    }
}

// The supersampled canvas never exists whole: one band of 16 canvas rows, one bit per canvas pixel,
// is built at a time and reduced to one coverage row. OR-ing keeps overlapping glyphs exact.
void FillCoverage(const std::vector<TCanvasGlyph>& glyphs, TColor32 color, TBitmap32& coverage)
{
    const std::int64_t rowBytes = std::int64_t{coverage.Width()} * kBlockBytes;
    std::vector<std::uint8_t> band(std::size_t(kSupersampling * rowBytes));
    for (int y = 0; y < coverage.Height(); ++y) {
        std::fill(band.begin(), band.end(), 0);
        for (const TCanvasGlyph& glyph : glyphs)
            OrGlyphIntoBand(glyph, std::int64_t{y} * kSupersampling, band, rowBytes);
        ReduceBand(band, rowBytes, color & kColorMask, coverage.ScanLine(y), coverage.Width());
    }
}

}  // namespace

void SetLogicalPixelsPerInch(int pixelsPerInch)
{
    logicalPixelsPerInch = std::clamp(pixelsPerInch, 1, kMaxPixelsPerInch);
}

int LogicalPixelsPerInch() { return logicalPixelsPerInch; }

TSize TextExtent(const TFontSpec& font, std::string_view text)
{
    TFontFace face(font, 1, LogicalPixelsPerInch());
    const TTextLine line = LayOut(face, DecodeUtf8(text));
    if (line.Width > INT_MAX)
        throw EImageError("The text is too long to measure.");
    return {int(line.Width), face.CellHeight()};
}

TBitmap32 TextCoverage(const TFontSpec& font, std::string_view text, TColor32 color)
{
    TFontFace face(font, kSupersampling, LogicalPixelsPerInch());
    const TTextLine line = LayOut(face, DecodeUtf8(text));
    // The canvas is measured with one space appended, so it is a little larger than the text.
    const std::int64_t measuredWidth = line.Width + face.Advance(face.GlyphIndex(U' '));
    const std::int64_t width = measuredWidth / kSupersampling + 1;
    const std::int64_t height = face.CellHeight() / kSupersampling + 1;
    TBitmap32::CheckSize(width, height);
    std::unordered_map<FT_UInt, TGlyphImage> images;
    const std::vector<TCanvasGlyph> glyphs = PlaceOnCanvas(face, line, images);
    TBitmap32 coverage(static_cast<int>(width), static_cast<int>(height));
    FillCoverage(glyphs, color, coverage);
    return coverage;
}

void DrawAntialiasedText(TBitmap32& target, int x, int y, std::string_view text, const TFontSpec& font, TColor32 color)
{
    if (target.Empty())
        return;
    BlendDraw(TextCoverage(font, text, color), AlphaOf(color), target, x, y);
}

}  // namespace licytex
