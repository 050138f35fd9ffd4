#pragma once

// The state a metafile's records change: drawing objects, the object table, mapping from logical
// units to device pixels, attributes, the clipping region and the SaveDC stack.

#include "engine/core/Color32.h"
#include "engine/formats/metafile/Geometry.h"

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace licytex {

// Pen styles, brush styles and modes of GDI, as the records carry them.
namespace gdi {
constexpr std::uint32_t kPenStyleMask = 0x0F;
constexpr std::uint32_t kPenSolid = 0, kPenDash = 1, kPenDot = 2, kPenDashDot = 3, kPenDashDotDot = 4, kPenNull = 5,
                        kPenInsideFrame = 6, kPenUserStyle = 7;
constexpr std::uint32_t kPenEndCapMask = 0xF00, kPenEndCapSquare = 0x100, kPenEndCapFlat = 0x200;
constexpr std::uint32_t kPenJoinMask = 0xF000, kPenJoinBevel = 0x1000, kPenJoinMiter = 0x2000;
constexpr std::uint32_t kPenGeometric = 0x10000;

constexpr std::uint32_t kBrushSolid = 0, kBrushNull = 1, kBrushHatched = 2;

constexpr int kMapText = 1, kMapLoMetric = 2, kMapHiMetric = 3, kMapLoEnglish = 4, kMapHiEnglish = 5, kMapTwips = 6,
              kMapIsotropic = 7, kMapAnisotropic = 8;

constexpr int kRop2CopyPen = 13;
constexpr int kBkOpaque = 2;
constexpr int kFillAlternate = 1, kFillWinding = 2;
}  // namespace gdi

// A COLORREF (0x00BBGGRR) as an opaque colour; palette-index colours keep their low bytes.
constexpr TColor32 ColorFromColorRef(std::uint32_t colorRef)
{
    return Color32(std::uint8_t(colorRef), std::uint8_t(colorRef >> 8), std::uint8_t(colorRef >> 16));
}

struct TPen {
    std::uint32_t Style = gdi::kPenSolid;  // style, end cap, join and type bits together
    double Width = 0;                      // logical units; 0 means one pixel
    TColor32 Color = Color32(0, 0, 0);
    std::vector<double> Dashes;  // user styles, in logical units

    bool Null() const { return (Style & gdi::kPenStyleMask) == gdi::kPenNull; }
};

struct TBrush {
    std::uint32_t Style = gdi::kBrushSolid;  // pattern brushes are kept as solid brushes of their average colour
    TColor32 Color = Color32(255, 255, 255);
    std::uint32_t Hatch = 0;

    bool Null() const { return Style == gdi::kBrushNull; }
};

struct TFont {
    double Height = 0;      // logical units; negative: the em height, positive: the cell height, 0: default
    double Escapement = 0;  // tenths of a degree, counterclockwise
    int Weight = 400;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    std::uint8_t CharSet = 0;
    std::string FaceName;
};

// Objects the player does not draw with (palettes, regions) still take their slot.
struct TPlaceholder {};

using TGdiObject = std::variant<std::monostate, TPen, TBrush, TFont, TPlaceholder>;

// A set of device pixels, as rectangles.
class TRegion {
public:
    TRegion();  // empty
    explicit TRegion(const cairo_rectangle_int_t& rect);
    explicit TRegion(std::span<const cairo_rectangle_int_t> rects);
    TRegion(const TRegion& other);
    TRegion& operator=(const TRegion&) = delete;
    ~TRegion();

    enum class TCombine { And = 1, Or = 2, Xor = 3, Diff = 4, Copy = 5 };
    // This region combined with other; false for an unknown mode, which leaves it as it was.
    bool Combine(const TRegion& other, int mode);
    void Translate(int dx, int dy) { cairo_region_translate(region_, dx, dy); }

    int RectangleCount() const { return cairo_region_num_rectangles(region_); }
    cairo_rectangle_int_t Rectangle(int i) const;
    cairo_rectangle_int_t Extents() const;

private:
    cairo_region_t* region_;
};

// The objects a metafile creates, by index.
class TObjectTable {
public:
    explicit TObjectTable(std::size_t size) : slots_(size) {}

    // WMF: a new object takes the lowest free slot.
    void AddAtLowestFree(TGdiObject object);
    // EMF: the record names the slot.
    void Put(std::uint32_t index, TGdiObject object);
    const TGdiObject& At(std::uint32_t index) const;
    void Delete(std::uint32_t index);

private:
    std::vector<TGdiObject> slots_;
};

// Everything SaveDC keeps and RestoreDC brings back.
struct TDcState {
    int MapMode = gdi::kMapText;
    TPointD WindowOrg{0, 0}, WindowExt{1, 1}, ViewportOrg{0, 0}, ViewportExt{1, 1};
    TAffine World;
    TPen Pen;
    TBrush Brush;
    TFont Font;
    TColor32 TextColor = Color32(0, 0, 0);
    TColor32 BkColor = Color32(255, 255, 255);
    int BkMode = gdi::kBkOpaque;
    std::uint32_t TextAlign = 0;
    int Rop2 = gdi::kRop2CopyPen;
    int PolyFillMode = gdi::kFillAlternate;
    bool Clockwise = false;               // arc direction
    TPointD Position{0, 0};               // the current position, in device pixels
    std::shared_ptr<const TRegion> Clip;  // none: the whole picture
};

class TDeviceContext {
public:
    // base maps the metafile's device units to the picture's pixels; pixelsPerMm serves the metric modes.
    TDeviceContext(const TAffine& base, TPointD pixelsPerMm) : base_(base), pixelsPerMm_(pixelsPerMm) {}

    TDcState& State() { return state_; }
    const TDcState& State() const { return state_; }

    // Logical units to picture pixels: the world transform, then window to viewport, then the base.
    TAffine ToDevice() const;
    TPointD ToDevice(TPointD logical) const { return ToDevice().Apply(logical); }
    // Device units of the metafile (EMF regions) to picture pixels.
    const TAffine& Base() const { return base_; }

    void SetMapMode(int mode);
    void SetWindowExt(TPointD ext);
    void SetViewportExt(TPointD ext);

    void Save();
    // Negative: that many levels back; positive: the save of that number (counted from 1).
    void Restore(int which);

private:
    TPointD PageScale() const;

    TDcState state_;
    std::vector<TDcState> saved_;
    TAffine base_;
    TPointD pixelsPerMm_;
};

}  // namespace licytex
