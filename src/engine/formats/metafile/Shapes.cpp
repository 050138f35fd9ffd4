#include "engine/formats/metafile/Shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace licytex {
namespace {

constexpr double kQuarterTurn = std::numbers::pi / 2;

struct TEllipse {
    double Cx, Cy, Rx, Ry;

    explicit TEllipse(const TRectD& box)
        : Cx((box.Left + box.Right) / 2),
          Cy((box.Top + box.Bottom) / 2),
          Rx(std::abs(box.Width()) / 2),
          Ry(std::abs(box.Height()) / 2)
    {
    }

    TPointD At(double angle) const { return {Cx + Rx * std::cos(angle), Cy - Ry * std::sin(angle)}; }
    TPointD Tangent(double angle) const { return {-Rx * std::sin(angle), -Ry * std::cos(angle)}; }
};

// One Bézier approximating at most a quarter of the ellipse.
void AddArcPiece(TPath& path, const TEllipse& ellipse, const TAffine& toDevice, double from, double to)
{
    const double k = 4.0 / 3.0 * std::tan((to - from) / 4);
    const TPointD start = ellipse.At(from), end = ellipse.At(to);
    const TPointD t0 = ellipse.Tangent(from), t1 = ellipse.Tangent(to);
    path.CurveTo(toDevice.Apply({start.X + k * t0.X, start.Y + k * t0.Y}),
                 toDevice.Apply({end.X - k * t1.X, end.Y - k * t1.Y}), toDevice.Apply(end));
}

}  // namespace

double AngleOf(const TEllipseFrame& frame, TPointD point)
{
    const TEllipse ellipse(frame.Box);
    const double dx = ellipse.Rx > 0 ? (point.X - ellipse.Cx) / ellipse.Rx : 0;
    const double dy = ellipse.Ry > 0 ? (point.Y - ellipse.Cy) / ellipse.Ry : 0;
    return std::atan2(-dy, dx);
}

void AddArc(TPath& path, const TEllipseFrame& frame, double start, double sweep, bool connect)
{
    const TEllipse ellipse(frame.Box);
    const TPointD first = frame.ToDevice.Apply(ellipse.At(start));
    if (connect)
        path.LineTo(first);
    else
        path.MoveTo(first);
    const int pieces = std::max(1, int(std::ceil(std::abs(sweep) / kQuarterTurn - 1e-9)));
    for (int i = 0; i < pieces; ++i)
        AddArcPiece(path, ellipse, frame.ToDevice, start + sweep * i / pieces, start + sweep * (i + 1) / pieces);
}

void AddEllipse(TPath& path, const TEllipseFrame& frame)
{
    AddArc(path, frame, 0, 2 * std::numbers::pi, false);
    path.Close();
}

void AddRoundRect(TPath& path, const TEllipseFrame& frame, double cornerWidth, double cornerHeight)
{
    const TRectD& box = frame.Box;
    const double left = std::min(box.Left, box.Right), right = std::max(box.Left, box.Right);
    const double top = std::min(box.Top, box.Bottom), bottom = std::max(box.Top, box.Bottom);
    const double w = std::min(std::abs(cornerWidth), right - left), h = std::min(std::abs(cornerHeight), bottom - top);
    const auto corner = [&](double x, double y) { return TEllipseFrame{{x, y, x + w, y + h}, frame.ToDevice}; };
    AddArc(path, corner(right - w, top), kQuarterTurn, -kQuarterTurn, false);
    AddArc(path, corner(right - w, bottom - h), 0, -kQuarterTurn, true);
    AddArc(path, corner(left, bottom - h), -kQuarterTurn, -kQuarterTurn, true);
    AddArc(path, corner(left, top), std::numbers::pi, -kQuarterTurn, true);
    path.Close();
}

}  // namespace licytex
