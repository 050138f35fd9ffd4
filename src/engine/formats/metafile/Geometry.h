#pragma once

// Points, affine maps and paths of the metafile player, in doubles.

#include <cstddef>
#include <vector>

namespace licytex {

struct TPointD {
    double X = 0;
    double Y = 0;
};

struct TRectD {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;

    double Width() const { return Right - Left; }
    double Height() const { return Bottom - Top; }
};

// x' = x·M11 + y·M21 + Dx, y' = x·M12 + y·M22 + Dy, the layout of a Windows XFORM.
struct TAffine {
    double M11 = 1, M12 = 0, M21 = 0, M22 = 1, Dx = 0, Dy = 0;

    TPointD Apply(TPointD p) const { return {p.X * M11 + p.Y * M21 + Dx, p.X * M12 + p.Y * M22 + Dy}; }
    // Only the linear part: for lengths and directions.
    TPointD ApplyToVector(TPointD v) const { return {v.X * M11 + v.Y * M21, v.X * M12 + v.Y * M22}; }
    double Determinant() const { return M11 * M22 - M12 * M21; }
    bool AxisAligned() const { return M12 == 0 && M21 == 0; }
    // This map first, then next.
    TAffine Then(const TAffine& next) const;
    static TAffine Translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
};

struct TPathElement {
    enum class TKind { Move, Line, Curve, Close };
    TKind Kind = TKind::Move;
    TPointD Points[3]{};  // Move and Line use the first; Curve two controls and the end
};

// Figures in device pixels, where (x, y) names the pixel whose top-left corner it is.
class TPath {
public:
    void MoveTo(TPointD p) { elements_.push_back({TPathElement::TKind::Move, {p}}); }
    void LineTo(TPointD p) { elements_.push_back({TPathElement::TKind::Line, {p}}); }
    void CurveTo(TPointD c1, TPointD c2, TPointD end)
    {
        elements_.push_back({TPathElement::TKind::Curve, {c1, c2, end}});
    }
    void Close() { elements_.push_back({TPathElement::TKind::Close, {}}); }
    void Append(const TPath& other)
    {
        elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
    }
    void Clear() { elements_.clear(); }

    // Where the last element ends (the origin for an empty path or one that ends with Close).
    TPointD EndPoint() const;
    std::size_t PointCount() const;
    const std::vector<TPathElement>& Elements() const { return elements_; }
    // The smallest rectangle holding every point, controls included.
    TRectD Bounds() const;
    // The sum of the distances between consecutive points, controls included (an upper bound).
    double Length() const;

private:
    std::vector<TPathElement> elements_;
};

TPath RectanglePath(const TRectD& rect);

// The extent scaled by xNum / xDenom and yNum / yDenom; a zero denominator leaves it as it is.
TPointD ScaledExtent(TPointD extent, double xNum, double xDenom, double yNum, double yDenom);

// The rectangle's corners mapped and rounded to whole pixels, left above right and top above bottom.
TRectD MappedRect(const TAffine& map, const TRectD& rect);

}  // namespace licytex
