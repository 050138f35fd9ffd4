#include "engine/formats/metafile/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace licytex {
namespace {

int PointsOf(TPathElement::TKind kind)
{
    switch (kind) {
    case TPathElement::TKind::Curve:
        return 3;
    case TPathElement::TKind::Close:
        return 0;
    default:
        return 1;
    }
}

}  // namespace

TAffine TAffine::Then(const TAffine& next) const
{
    return {M11 * next.M11 + M12 * next.M21,         M11 * next.M12 + M12 * next.M22,
            M21 * next.M11 + M22 * next.M21,         M21 * next.M12 + M22 * next.M22,
            Dx * next.M11 + Dy * next.M21 + next.Dx, Dx * next.M12 + Dy * next.M22 + next.Dy};
}

std::size_t TPath::PointCount() const
{
    std::size_t count = 0;
    for (const TPathElement& element : elements_)
        count += std::size_t(PointsOf(element.Kind));
    return count;
}

TPointD TPath::EndPoint() const
{
    if (elements_.empty())
        return {};
    const TPathElement& last = elements_.back();
    return last.Kind == TPathElement::TKind::Close ? TPointD{} : last.Points[PointsOf(last.Kind) - 1];
}

TRectD TPath::Bounds() const
{
    constexpr double kHuge = std::numeric_limits<double>::max();
    TRectD bounds{kHuge, kHuge, -kHuge, -kHuge};
    for (const TPathElement& element : elements_)
        for (int i = 0; i < PointsOf(element.Kind); ++i) {
            bounds.Left = std::min(bounds.Left, element.Points[i].X);
            bounds.Top = std::min(bounds.Top, element.Points[i].Y);
            bounds.Right = std::max(bounds.Right, element.Points[i].X);
            bounds.Bottom = std::max(bounds.Bottom, element.Points[i].Y);
        }
    return bounds.Left > bounds.Right ? TRectD{} : bounds;
}

double TPath::Length() const
{
    double length = 0;
    TPointD last{};
    for (const TPathElement& element : elements_)
        for (int i = 0; i < PointsOf(element.Kind); ++i) {
            const TPointD p = element.Points[i];
            if (element.Kind != TPathElement::TKind::Move)
                length += std::hypot(p.X - last.X, p.Y - last.Y);
            last = p;
        }
    return length;
}

TPath RectanglePath(const TRectD& rect)
{
    TPath path;
    path.MoveTo({rect.Left, rect.Top});
    path.LineTo({rect.Right, rect.Top});
    path.LineTo({rect.Right, rect.Bottom});
    path.LineTo({rect.Left, rect.Bottom});
    path.Close();
    return path;
}

TRectD MappedRect(const TAffine& map, const TRectD& rect)
{
    const TPointD a = map.Apply({rect.Left, rect.Top}), b = map.Apply({rect.Right, rect.Bottom});
    return {std::round(std::min(a.X, b.X)), std::round(std::min(a.Y, b.Y)), std::round(std::max(a.X, b.X)),
            std::round(std::max(a.Y, b.Y))};
}

TPointD ScaledExtent(TPointD extent, double xNum, double xDenom, double yNum, double yDenom)
{
    if (xDenom == 0 || yDenom == 0)
        return extent;
    return {extent.X * xNum / xDenom, extent.Y * yNum / yDenom};
}

}  // namespace licytex
