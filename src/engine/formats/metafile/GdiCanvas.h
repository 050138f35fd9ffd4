#pragma once

// Drawing in device pixels onto a picture through cairo, without antialiasing, with GDI's raster
// operations, the clipping region, and a budget that caps how much work one file may ask for.

#include "engine/core/Bitmap32.h"
#include "engine/formats/metafile/DeviceContext.h"
#include "engine/formats/metafile/Geometry.h"

#include <cairo.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace licytex {

// Ternary raster operations: bit (P·4 + S·2 + D) of the code is the result for pattern, source and
// destination bits P, S and D.
namespace rop {
constexpr std::uint8_t kPatternCopy = 0xF0;
constexpr std::uint8_t kSourceCopy = 0xCC;
constexpr std::uint8_t kDestination = 0xAA;
}  // namespace rop

// A binary raster operation of a pen or brush (R2_BLACK = 1 … R2_WHITE = 16) as a ternary one.
std::uint8_t RopOfRop2(int rop2);

struct TStroke {
    TColor32 Color = 0;
    double Width = 1;            // device pixels
    std::vector<double> Dashes;  // device pixels, on and off in turn; empty: solid
    cairo_line_cap_t Cap = CAIRO_LINE_CAP_BUTT;
    cairo_line_join_t Join = CAIRO_LINE_JOIN_MITER;
};

struct TFill {
    TColor32 Color = 0;
    std::optional<std::uint32_t> Hatch;  // a hatch style draws lines of the colour, else a solid fill
};

// Gaps of dashed pens and hatched brushes take this colour when Opaque.
struct TBackground {
    bool Opaque = false;
    TColor32 Color = 0;
};

class TGdiCanvas {
public:
    // The target is filled with the background, then drawn on in place; its size stays.
    TGdiCanvas(TBitmap32& target, TColor32 background);
    ~TGdiCanvas();
    TGdiCanvas(const TGdiCanvas&) = delete;
    TGdiCanvas& operator=(const TGdiCanvas&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }

    // No region: the whole picture.
    void SetClip(const TRegion* clip) { clip_ = clip; }
    // Counts work against the budget; a file that exceeds it is refused.
    void Charge(double units);

    void Fill(const TPath& path, bool winding, const TFill& fill, TBackground background, std::uint8_t rop3);
    void Stroke(const TPath& path, const TStroke& stroke, TBackground background, std::uint8_t rop3);
    // The source rectangle of the image stretched onto dest (negative extents mirror), the pattern being
    // a solid colour for the operations that use one. The image must be opaque.
    void DrawImage(TBitmap32& image, const TRectD& source, const TRectD& dest, std::uint8_t rop3, TColor32 pattern);
    void DrawGlyphs(cairo_scaled_font_t* font, std::span<const cairo_glyph_t> glyphs, TColor32 color,
                    const std::optional<TRectD>& clipRect);

    // The pixels inside the path, as a region (for clipping to a path).
    TRegion RegionOfPath(const TPath& path, bool winding);

private:
    template <typename TDraw>
    void Paint(const TRectD& bounds, std::size_t points, std::uint8_t rop3, bool drawsSource, TColor32 pattern,
               TDraw draw);
    void ApplyRop(cairo_surface_t* drawn, const cairo_rectangle_int_t& area, std::uint8_t rop3, bool drawsSource,
                  TColor32 pattern);
    void ApplyClip(cairo_t* cr) const;
    std::optional<cairo_rectangle_int_t> VisibleArea(const TRectD& bounds) const;

    TBitmap32& target_;
    int width_;
    int height_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
    const TRegion* clip_ = nullptr;
    double work_ = 0;
};

}  // namespace licytex
