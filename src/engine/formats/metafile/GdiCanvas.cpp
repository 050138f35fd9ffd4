#include "engine/formats/metafile/GdiCanvas.h"

#include "engine/formats/metafile/Record.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace licytex {
namespace {

// Coordinates are clamped to this many pixels either side, well inside cairo's fixed-point range,
// so that no value from a file can overflow it.
constexpr double kCoordinateLimit = 1 << 22;

// The work budget of one pass: a point of a path costs kPointCost, kPixelsPerUnit pixels touched cost one.
// It allows some millions of points and some thousand full repaints of a large picture.
constexpr double kWorkBudget = double(1 << 26);
constexpr double kPointCost = 8;
constexpr double kPixelsPerUnit = 16;
// Scan conversion walks each edge across the rows it spans: a many-pointed figure as tall as the
// picture costs that much more.
constexpr double kEdgeRowsPerUnit = 64;

// Miter joins reach at most this many pen widths beyond the path (cairo's default miter limit / 2).
constexpr double kMiterReach = 5;

constexpr int kHatchSize = 8;
constexpr std::uint32_t kHatchHorizontal = 0, kHatchVertical = 1, kHatchForwardDiagonal = 2, kHatchBackwardDiagonal = 3,
                        kHatchCross = 4;

using TSurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using TContextPtr = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;
using TPatternPtr = std::unique_ptr<cairo_pattern_t, decltype(&cairo_pattern_destroy)>;

double Clamped(double value) { return std::isnan(value) ? 0 : std::clamp(value, -kCoordinateLimit, kCoordinateLimit); }

void SetColor(cairo_t* cr, TColor32 color)
{
    cairo_set_source_rgb(cr, RedOf(color) / 255.0, GreenOf(color) / 255.0, BlueOf(color) / 255.0);
}

// The path moved by offset pixels in x and y: strokes run through pixel centres.
void AddPath(cairo_t* cr, const TPath& path, double offset)
{
    cairo_new_path(cr);
    const auto x = [&](const TPointD& p) { return Clamped(p.X) + offset; };
    const auto y = [&](const TPointD& p) { return Clamped(p.Y) + offset; };
    for (const TPathElement& e : path.Elements()) {
        const TPointD* p = e.Points;
        switch (e.Kind) {
        case TPathElement::TKind::Move:
            cairo_move_to(cr, x(p[0]), y(p[0]));
            break;
        case TPathElement::TKind::Line:
            cairo_line_to(cr, x(p[0]), y(p[0]));
            break;
        case TPathElement::TKind::Curve:
            cairo_curve_to(cr, x(p[0]), y(p[0]), x(p[1]), y(p[1]), x(p[2]), y(p[2]));
            break;
        case TPathElement::TKind::Close:
            cairo_close_path(cr);
            break;
        }
    }
}

bool HatchCovers(std::uint32_t hatch, int x, int y)
{
    const bool horizontal = y == 0, vertical = x == 0;
    switch (hatch) {
    case kHatchHorizontal:
        return horizontal;
    case kHatchVertical:
        return vertical;
    case kHatchForwardDiagonal:
        return x == y;
    case kHatchBackwardDiagonal:
        return x + y == kHatchSize - 1;
    case kHatchCross:
        return horizontal || vertical;
    default:
        return x == y || x + y == kHatchSize - 1;
    }
}

// An 8 × 8 tile of the hatch lines in the colour, transparent between them, repeated from the origin.
TPatternPtr HatchPattern(std::uint32_t hatch, TColor32 color)
{
    TSurfacePtr tile(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kHatchSize, kHatchSize), &cairo_surface_destroy);
    cairo_surface_flush(tile.get());
    unsigned char* data = cairo_image_surface_get_data(tile.get());
    const int stride = cairo_image_surface_get_stride(tile.get());
    for (int y = 0; y < kHatchSize; ++y) {
        auto* row = reinterpret_cast<TColor32*>(data + y * stride);
        for (int x = 0; x < kHatchSize; ++x)
            row[x] = HatchCovers(hatch, x, y) ? color : 0;
    }
    cairo_surface_mark_dirty(tile.get());
    TPatternPtr pattern(cairo_pattern_create_for_surface(tile.get()), &cairo_pattern_destroy);
    cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_NEAREST);
    return pattern;
}

void FillWith(cairo_t* cr, const TFill& fill, TBackground background)
{
    if (!fill.Hatch) {
        SetColor(cr, fill.Color);
        cairo_fill(cr);
        return;
    }
    if (background.Opaque) {
        SetColor(cr, background.Color);
        cairo_fill_preserve(cr);
    }
    const TPatternPtr pattern = HatchPattern(*fill.Hatch, fill.Color);
    cairo_set_source(cr, pattern.get());
    cairo_fill(cr);
}

TRectD Expanded(TRectD rect, double margin)
{
    return {rect.Left - margin, rect.Top - margin, rect.Right + margin, rect.Bottom + margin};
}

TRectD Normalized(const TRectD& rect)
{
    return {std::min(rect.Left, rect.Right), std::min(rect.Top, rect.Bottom), std::max(rect.Left, rect.Right),
            std::max(rect.Top, rect.Bottom)};
}

std::uint32_t ApplyRop3(std::uint8_t rop3, std::uint32_t p, std::uint32_t s, std::uint32_t d)
{
    std::uint32_t result = 0;
    for (int i = 0; i < 8; ++i)
        if ((rop3 >> i) & 1)
            result |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return (result & kColorMask) | kAlphaMask;
}

}  // namespace

std::uint8_t RopOfRop2(int rop2)
{
    const int table = std::clamp(rop2, 1, 16) - 1;  // bit (P·2 + D)
    std::uint8_t rop3 = 0;
    for (int i = 0; i < 8; ++i) {
        const int p = (i >> 2) & 1, d = i & 1;
        if ((table >> (p * 2 + d)) & 1)
            rop3 |= std::uint8_t(1 << i);
    }
    return rop3;
}

TGdiCanvas::TGdiCanvas(TBitmap32& target, TColor32 background)
    : target_(target),
      width_(target.Width()),
      height_(target.Height()),
      surface_(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(target.Bits()), CAIRO_FORMAT_ARGB32,
                                                   width_, height_, width_ * 4)),
      cr_(cairo_create(surface_))
{
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS || cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
        throw EImageError("Can't allocate the DIB handle");
    }
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    SetColor(cr_, background);
    cairo_paint(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
}

TGdiCanvas::~TGdiCanvas()
{
    cairo_destroy(cr_);
    cairo_surface_flush(surface_);
    cairo_surface_destroy(surface_);
}

void TGdiCanvas::Charge(double units)
{
    work_ += units;
    if (!(work_ <= kWorkBudget))
        ThrowInvalidMetafile();
}

void TGdiCanvas::ApplyClip(cairo_t* cr) const
{
    cairo_reset_clip(cr);
    if (!clip_)
        return;
    cairo_new_path(cr);
    for (int i = 0; i < clip_->RectangleCount(); ++i) {
        const cairo_rectangle_int_t r = clip_->Rectangle(i);
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    }
    cairo_clip(cr);
}

std::optional<cairo_rectangle_int_t> TGdiCanvas::VisibleArea(const TRectD& bounds) const
{
    int left = int(std::floor(std::max(Clamped(bounds.Left) - 1, 0.0)));
    int top = int(std::floor(std::max(Clamped(bounds.Top) - 1, 0.0)));
    int right = int(std::ceil(std::min(Clamped(bounds.Right) + 1, double(width_))));
    int bottom = int(std::ceil(std::min(Clamped(bounds.Bottom) + 1, double(height_))));
    if (clip_) {
        const cairo_rectangle_int_t e = clip_->Extents();
        left = std::max(left, e.x);
        top = std::max(top, e.y);
        right = std::min(right, e.x + e.width);
        bottom = std::min(bottom, e.y + e.height);
    }
    if (left >= right || top >= bottom)
        return std::nullopt;
    return cairo_rectangle_int_t{left, top, right - left, bottom - top};
}

// Draws directly for a plain copy; otherwise draws into a scratch surface the size of the visible
// bounds and combines each drawn pixel with the picture by the raster operation.
template <typename TDraw>
void TGdiCanvas::Paint(const TRectD& bounds, std::size_t points, std::uint8_t rop3, bool drawsSource, TColor32 pattern,
                       TDraw draw)
{
    Charge(double(points) * kPointCost);
    const auto area = VisibleArea(bounds);
    if (!area || rop3 == rop::kDestination)
        return;
    Charge(double(area->width) * double(area->height) / kPixelsPerUnit +
           double(points) * double(area->height) / kEdgeRowsPerUnit + (clip_ ? clip_->RectangleCount() : 0));
    if (rop3 == (drawsSource ? rop::kSourceCopy : rop::kPatternCopy)) {
        cairo_save(cr_);
        ApplyClip(cr_);
        draw(cr_);
        cairo_restore(cr_);
        return;
    }
    TSurfacePtr drawn(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, area->width, area->height),
                      &cairo_surface_destroy);
    {
        TContextPtr cr(cairo_create(drawn.get()), &cairo_destroy);
        cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);
        cairo_translate(cr.get(), -area->x, -area->y);
        ApplyClip(cr.get());
        draw(cr.get());
    }
    ApplyRop(drawn.get(), *area, rop3, drawsSource, pattern);
}

void TGdiCanvas::ApplyRop(cairo_surface_t* drawn, const cairo_rectangle_int_t& area, std::uint8_t rop3,
                          bool drawsSource, TColor32 pattern)
{
    cairo_surface_flush(drawn);
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(drawn);
    const int stride = cairo_image_surface_get_stride(drawn);
    for (int y = 0; y < area.height; ++y) {
        const auto* row = reinterpret_cast<const TColor32*>(data + y * stride);
        TColor32* target = target_.ScanLine(area.y + y) + area.x;
        for (int x = 0; x < area.width; ++x) {
            if (AlphaOf(row[x]) == 0)
                continue;
            const TColor32 p = drawsSource ? pattern : row[x];
            target[x] = ApplyRop3(rop3, p, row[x], target[x]);
        }
    }
    cairo_surface_mark_dirty(surface_);
}

void TGdiCanvas::Fill(const TPath& path, bool winding, const TFill& fill, TBackground background, std::uint8_t rop3)
{
    Paint(path.Bounds(), path.PointCount(), rop3, false, 0, [&](cairo_t* cr) {
        AddPath(cr, path, 0);
        cairo_set_fill_rule(cr, winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        FillWith(cr, fill, background);
    });
}

void TGdiCanvas::Stroke(const TPath& path, const TStroke& stroke, TBackground background, std::uint8_t rop3)
{
    double period = 0;
    for (const double dash : stroke.Dashes)
        period += dash;
    if (!stroke.Dashes.empty())
        Charge(path.Length() / std::max(period, 1.0));
    Paint(Expanded(path.Bounds(), kMiterReach * stroke.Width + 1), path.PointCount(), rop3, false, 0, [&](cairo_t* cr) {
        AddPath(cr, path, 0.5);
        cairo_set_line_width(cr, stroke.Width);
        cairo_set_line_cap(cr, stroke.Cap);
        cairo_set_line_join(cr, stroke.Join);
        if (!stroke.Dashes.empty() && period > 0) {
            if (background.Opaque) {
                SetColor(cr, background.Color);
                cairo_stroke_preserve(cr);
            }
            cairo_set_dash(cr, stroke.Dashes.data(), int(stroke.Dashes.size()), 0);
        }
        SetColor(cr, stroke.Color);
        cairo_stroke(cr);
    });
}

void TGdiCanvas::DrawImage(TBitmap32& image, const TRectD& source, const TRectD& dest, std::uint8_t rop3,
                           TColor32 pattern)
{
    if (dest.Width() == 0 || dest.Height() == 0 || source.Width() == 0 || source.Height() == 0 || image.Empty())
        return;
    TSurfacePtr surface(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image.Bits()),
                                                            CAIRO_FORMAT_ARGB32, image.Width(), image.Height(),
                                                            image.Width() * 4),
                        &cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return;
    const TRectD bounds = Normalized(dest);
    const double sx = source.Width() / dest.Width(), sy = source.Height() / dest.Height();
    Paint(bounds, 4, rop3, true, pattern, [&](cairo_t* cr) {
        const TPatternPtr pixels(cairo_pattern_create_for_surface(surface.get()), &cairo_pattern_destroy);
        cairo_matrix_t matrix;
        cairo_matrix_init(&matrix, sx, 0, 0, sy, source.Left - dest.Left * sx, source.Top - dest.Top * sy);
        cairo_pattern_set_matrix(pixels.get(), &matrix);
        cairo_pattern_set_filter(pixels.get(), CAIRO_FILTER_NEAREST);
        cairo_set_source(cr, pixels.get());
        cairo_rectangle(cr, Clamped(bounds.Left), Clamped(bounds.Top), Clamped(bounds.Right) - Clamped(bounds.Left),
                        Clamped(bounds.Bottom) - Clamped(bounds.Top));
        cairo_fill(cr);
    });
}

void TGdiCanvas::DrawGlyphs(cairo_scaled_font_t* font, std::span<const cairo_glyph_t> glyphs, TColor32 color,
                            const std::optional<TRectD>& clipRect)
{
    cairo_font_extents_t extents;
    cairo_scaled_font_extents(font, &extents);
    const double glyphArea = extents.height * extents.max_x_advance;
    Charge(double(glyphs.size()) * (kPointCost + glyphArea / kPixelsPerUnit));
    cairo_save(cr_);
    ApplyClip(cr_);
    if (clipRect) {
        const TRectD r = Normalized(*clipRect);
        cairo_rectangle(cr_, Clamped(r.Left), Clamped(r.Top), Clamped(r.Right) - Clamped(r.Left),
                        Clamped(r.Bottom) - Clamped(r.Top));
        cairo_clip(cr_);
    }
    cairo_set_scaled_font(cr_, font);
    SetColor(cr_, color);
    cairo_show_glyphs(cr_, glyphs.data(), int(glyphs.size()));
    cairo_restore(cr_);
}

TRegion TGdiCanvas::RegionOfPath(const TPath& path, bool winding)
{
    const TRegion* clip = std::exchange(clip_, nullptr);
    const auto area = VisibleArea(path.Bounds());
    clip_ = clip;
    if (!area)
        return TRegion();
    Charge(double(path.PointCount()) * (kPointCost + double(area->height) / kEdgeRowsPerUnit) +
           double(area->width) * double(area->height) / kPixelsPerUnit);
    TSurfacePtr mask(cairo_image_surface_create(CAIRO_FORMAT_A8, area->width, area->height), &cairo_surface_destroy);
    {
        TContextPtr cr(cairo_create(mask.get()), &cairo_destroy);
        cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);
        cairo_translate(cr.get(), -area->x, -area->y);
        AddPath(cr.get(), path, 0);
        cairo_set_fill_rule(cr.get(), winding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
        cairo_fill(cr.get());
    }
    cairo_surface_flush(mask.get());
    const unsigned char* data = cairo_image_surface_get_data(mask.get());
    const int stride = cairo_image_surface_get_stride(mask.get());
    std::vector<cairo_rectangle_int_t> runs;
    for (int y = 0; y < area->height; ++y) {
        const unsigned char* row = data + y * stride;
        for (int x = 0; x < area->width;) {
            if (row[x] == 0) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < area->width && row[x] != 0)
                ++x;
            runs.push_back({area->x + start, area->y + y, x - start, 1});
        }
    }
    return TRegion(runs);
}

}  // namespace licytex
