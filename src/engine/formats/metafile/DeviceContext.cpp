#include "engine/formats/metafile/DeviceContext.h"

#include "engine/formats/metafile/Record.h"

#include <algorithm>
#include <cmath>

namespace licytex {
namespace {

// Deeper nesting than this only comes from a hostile file; each level keeps a copy of the state.
constexpr std::size_t kMaxSaveDepth = 4096;

constexpr double kMmPerInch = 25.4;

// Millimetres per logical unit of the metric modes; their y axis points up.
double MmPerUnit(int mapMode)
{
    switch (mapMode) {
    case gdi::kMapLoMetric:
        return 0.1;
    case gdi::kMapHiMetric:
        return 0.01;
    case gdi::kMapLoEnglish:
        return kMmPerInch / 100;
    case gdi::kMapHiEnglish:
        return kMmPerInch / 1000;
    case gdi::kMapTwips:
        return kMmPerInch / 1440;
    default:
        return 0;
    }
}

double SignOf(double value) { return value < 0 ? -1 : 1; }

}  // namespace

TRegion::TRegion() : region_(cairo_region_create()) {}

TRegion::TRegion(const cairo_rectangle_int_t& rect) : region_(cairo_region_create_rectangle(&rect)) {}

TRegion::TRegion(std::span<const cairo_rectangle_int_t> rects)
    : region_(cairo_region_create_rectangles(rects.data(), int(rects.size())))
{
}

TRegion::TRegion(const TRegion& other) : region_(cairo_region_copy(other.region_)) {}

TRegion::~TRegion() { cairo_region_destroy(region_); }

bool TRegion::Combine(const TRegion& other, int mode)
{
    switch (TCombine(mode)) {
    case TCombine::And:
        cairo_region_intersect(region_, other.region_);
        return true;
    case TCombine::Or:
        cairo_region_union(region_, other.region_);
        return true;
    case TCombine::Xor:
        cairo_region_xor(region_, other.region_);
        return true;
    case TCombine::Diff:
        cairo_region_subtract(region_, other.region_);
        return true;
    case TCombine::Copy:
        cairo_region_destroy(region_);
        region_ = cairo_region_copy(other.region_);
        return true;
    }
    return false;
}

cairo_rectangle_int_t TRegion::Rectangle(int i) const
{
    cairo_rectangle_int_t rect;
    cairo_region_get_rectangle(region_, i, &rect);
    return rect;
}

cairo_rectangle_int_t TRegion::Extents() const
{
    cairo_rectangle_int_t rect;
    cairo_region_get_extents(region_, &rect);
    return rect;
}

void TObjectTable::AddAtLowestFree(TGdiObject object)
{
    const auto free = std::find_if(slots_.begin(), slots_.end(),
                                   [](const TGdiObject& slot) { return std::holds_alternative<std::monostate>(slot); });
    if (free == slots_.end())
        ThrowInvalidMetafile();
    *free = std::move(object);
}

void TObjectTable::Put(std::uint32_t index, TGdiObject object)
{
    if (index >= slots_.size())
        ThrowInvalidMetafile();
    slots_[index] = std::move(object);
}

const TGdiObject& TObjectTable::At(std::uint32_t index) const
{
    if (index >= slots_.size())
        ThrowInvalidMetafile();
    return slots_[index];
}

void TObjectTable::Delete(std::uint32_t index) { Put(index, std::monostate{}); }

TPointD TDeviceContext::PageScale() const
{
    const int mode = state_.MapMode;
    if (const double mm = MmPerUnit(mode); mm > 0)
        return {mm * pixelsPerMm_.X, -mm * pixelsPerMm_.Y};
    if (mode != gdi::kMapIsotropic && mode != gdi::kMapAnisotropic)
        return {1, 1};
    const TPointD scale{state_.ViewportExt.X / state_.WindowExt.X, state_.ViewportExt.Y / state_.WindowExt.Y};
    if (mode == gdi::kMapAnisotropic)
        return scale;
    const double common = std::min(std::abs(scale.X), std::abs(scale.Y));
    return {SignOf(scale.X) * common, SignOf(scale.Y) * common};
}

TAffine TDeviceContext::ToDevice() const
{
    const TPointD scale = PageScale();
    const TAffine page{scale.X,
                       0,
                       0,
                       scale.Y,
                       state_.ViewportOrg.X - state_.WindowOrg.X * scale.X,
                       state_.ViewportOrg.Y - state_.WindowOrg.Y * scale.Y};
    return state_.World.Then(page).Then(base_);
}

void TDeviceContext::SetMapMode(int mode)
{
    if (mode >= gdi::kMapText && mode <= gdi::kMapAnisotropic)
        state_.MapMode = mode;
}

// Extents only count in the scalable modes; a zero extent is refused, as GDI refuses it.
void TDeviceContext::SetWindowExt(TPointD ext)
{
    if (ext.X != 0 && ext.Y != 0)
        state_.WindowExt = ext;
}

void TDeviceContext::SetViewportExt(TPointD ext)
{
    if (ext.X != 0 && ext.Y != 0)
        state_.ViewportExt = ext;
}

void TDeviceContext::Save()
{
    if (saved_.size() >= kMaxSaveDepth)
        ThrowInvalidMetafile();
    saved_.push_back(state_);
}

void TDeviceContext::Restore(int which)
{
    const std::int64_t depth = std::int64_t(saved_.size());
    const std::int64_t target = which < 0 ? depth + which : std::int64_t(which) - 1;
    if (which == 0 || target < 0 || target >= depth)
        return;
    state_ = std::move(saved_[std::size_t(target)]);
    saved_.resize(std::size_t(target));
}

}  // namespace licytex
