#include "engine/formats/metafile/Gdi.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace licytex {
namespace {

constexpr double kMaxPenWidth = 1 << 16;
constexpr double kFullTurn = 2 * std::numbers::pi;
constexpr double kRegionLimit = 1 << 28;

const std::vector<double> kDash{18, 6}, kDot{3, 3}, kDashDot{9, 6, 3, 6}, kDashDotDot{9, 3, 3, 3, 3, 3};

const std::vector<double>& StockDashes(std::uint32_t style)
{
    static const std::vector<double> solid;
    switch (style & gdi::kPenStyleMask) {
    case gdi::kPenDash:
        return kDash;
    case gdi::kPenDot:
        return kDot;
    case gdi::kPenDashDot:
        return kDashDot;
    case gdi::kPenDashDotDot:
        return kDashDotDot;
    default:
        return solid;
    }
}

cairo_line_cap_t CapOf(std::uint32_t style)
{
    switch (style & gdi::kPenEndCapMask) {
    case gdi::kPenEndCapSquare:
        return CAIRO_LINE_CAP_SQUARE;
    case gdi::kPenEndCapFlat:
        return CAIRO_LINE_CAP_BUTT;
    default:
        return CAIRO_LINE_CAP_ROUND;
    }
}

cairo_line_join_t JoinOf(std::uint32_t style)
{
    switch (style & gdi::kPenJoinMask) {
    case gdi::kPenJoinBevel:
        return CAIRO_LINE_JOIN_BEVEL;
    case gdi::kPenJoinMiter:
        return CAIRO_LINE_JOIN_MITER;
    default:
        return CAIRO_LINE_JOIN_ROUND;
    }
}

// A raster operation that gives the same result whatever the pattern (or source) bit is.
bool IgnoresPattern(std::uint8_t rop3) { return ((rop3 >> 4) & 0x0F) == (rop3 & 0x0F); }
bool IgnoresSource(std::uint8_t rop3) { return ((rop3 >> 2) & 0x33) == (rop3 & 0x33); }

double Clamped(double value) { return std::isnan(value) ? 0 : std::clamp(value, -kRegionLimit, kRegionLimit); }

cairo_rectangle_int_t IntRect(const TRectD& r)
{
    const int left = int(Clamped(r.Left)), top = int(Clamped(r.Top));
    return {left, top, int(Clamped(r.Right)) - left, int(Clamped(r.Bottom)) - top};
}

TPath BoxPath(const TEllipseFrame& frame)
{
    const TRectD& b = frame.Box;
    TPath path;
    path.MoveTo(frame.ToDevice.Apply({b.Left, b.Top}));
    path.LineTo(frame.ToDevice.Apply({b.Right, b.Top}));
    path.LineTo(frame.ToDevice.Apply({b.Right, b.Bottom}));
    path.LineTo(frame.ToDevice.Apply({b.Left, b.Bottom}));
    path.Close();
    return path;
}

// The sweep from one angle to another in the drawing direction; equal angles make a full turn.
double Sweep(double from, double to, bool clockwise)
{
    double sweep = std::fmod(clockwise ? from - to : to - from, kFullTurn);
    if (!(sweep > 0))
        sweep += kFullTurn;
    return clockwise ? -sweep : sweep;
}

TPointD Centre(const TEllipseFrame& frame)
{
    return frame.ToDevice.Apply({(frame.Box.Left + frame.Box.Right) / 2, (frame.Box.Top + frame.Box.Bottom) / 2});
}

}  // namespace

TPointD TGdi::Device(TPointD logical) const
{
    const TPointD p = dc_.ToDevice(logical);
    return {std::round(p.X), std::round(p.Y)};
}

void TGdi::Select(const TGdiObject& object)
{
    TDcState& state = dc_.State();
    if (const auto* pen = std::get_if<TPen>(&object))
        state.Pen = *pen;
    else if (const auto* brush = std::get_if<TBrush>(&object))
        state.Brush = *brush;
    else if (const auto* font = std::get_if<TFont>(&object))
        state.Font = *font;
}

double TGdi::PenWidth() const
{
    const TPen& pen = dc_.State().Pen;
    const double scale = std::sqrt(std::abs(dc_.ToDevice().Determinant()));
    const double width = pen.Width * scale;
    return std::isnan(width) ? 1 : std::clamp(std::round(width), 1.0, kMaxPenWidth);
}

TStroke TGdi::PenStroke() const
{
    const TPen& pen = dc_.State().Pen;
    TStroke stroke;
    stroke.Color = pen.Color;
    stroke.Width = PenWidth();
    if (stroke.Width > 1) {
        stroke.Cap = CapOf(pen.Style);
        stroke.Join = JoinOf(pen.Style);
    }
    const bool geometric = (pen.Style & gdi::kPenGeometric) != 0;
    if ((pen.Style & gdi::kPenStyleMask) == gdi::kPenUserStyle) {
        const double scale = std::sqrt(std::abs(dc_.ToDevice().Determinant()));
        for (const double dash : pen.Dashes)
            stroke.Dashes.push_back(std::clamp(dash * scale, 1.0, kMaxPenWidth));
    } else if (stroke.Width == 1 || geometric) {
        for (const double dash : StockDashes(pen.Style))
            stroke.Dashes.push_back(dash * stroke.Width);
    }
    return stroke;
}

TBackground TGdi::Background() const
{
    const TDcState& state = dc_.State();
    return {state.BkMode == gdi::kBkOpaque, state.BkColor};
}

std::optional<TFill> TGdi::BrushFill() const
{
    const TBrush& brush = dc_.State().Brush;
    if (brush.Null())
        return std::nullopt;
    if (brush.Style == gdi::kBrushHatched)
        return TFill{brush.Color, brush.Hatch};
    return TFill{brush.Color, std::nullopt};
}

void TGdi::FillArea(const TPath& area)
{
    const std::optional<TFill> fill = BrushFill();
    if (!fill)
        return;
    const TDcState& state = dc_.State();
    canvas_.SetClip(state.Clip.get());
    canvas_.Fill(area, state.PolyFillMode == gdi::kFillWinding, *fill, Background(), RopOfRop2(state.Rop2));
}

void TGdi::StrokeOutline(const TPath& outline)
{
    const TDcState& state = dc_.State();
    if (state.Pen.Null())
        return;
    canvas_.SetClip(state.Clip.get());
    canvas_.Stroke(outline, PenStroke(), Background(), RopOfRop2(state.Rop2));
}

void TGdi::DrawFigure(const TPath& fillArea, const TPath& outline)
{
    if (openPath_) {
        openPath_->Append(outline);
        figureOpen_ = false;
        return;
    }
    FillArea(fillArea);
    StrokeOutline(outline);
}

void TGdi::AddToFigure(TPath& path, TPointD devicePoint)
{
    if (!figureOpen_)
        path.MoveTo(dc_.State().Position);
    figureOpen_ = true;
    path.LineTo(devicePoint);
}

void TGdi::MoveTo(TPointD point)
{
    dc_.State().Position = Device(point);
    figureOpen_ = false;
}

void TGdi::LineTo(TPointD point) { Polyline(std::span(&point, 1), true); }

void TGdi::Polyline(std::span<const TPointD> points, bool fromCurrent)
{
    if (points.empty())
        return;
    TPointD& position = dc_.State().Position;
    if (openPath_ && fromCurrent) {
        for (const TPointD& p : points)
            AddToFigure(*openPath_, Device(p));
        position = openPath_->EndPoint();
        return;
    }
    TPath line;
    line.MoveTo(fromCurrent ? position : Device(points.front()));
    for (const TPointD& p : points.subspan(fromCurrent ? 0 : 1))
        line.LineTo(Device(p));
    if (fromCurrent)
        position = line.EndPoint();
    if (openPath_) {
        openPath_->Append(line);
        figureOpen_ = false;
    } else {
        StrokeOutline(line);
    }
}

void TGdi::PolyBezier(std::span<const TPointD> points, bool fromCurrent)
{
    if (!fromCurrent && points.empty())
        return;
    TPointD& position = dc_.State().Position;
    TPath curve;
    if (openPath_ && fromCurrent && figureOpen_)
        curve = std::move(*openPath_);
    else
        curve.MoveTo(fromCurrent ? position : Device(points.front()));
    const auto controls = points.subspan(fromCurrent ? 0 : 1);
    for (std::size_t i = 0; i + 3 <= controls.size(); i += 3)
        curve.CurveTo(Device(controls[i]), Device(controls[i + 1]), Device(controls[i + 2]));
    if (fromCurrent)
        position = curve.EndPoint();
    if (!openPath_) {
        StrokeOutline(curve);
    } else if (fromCurrent && figureOpen_) {
        openPath_ = std::move(curve);
    } else {
        openPath_->Append(curve);
        figureOpen_ = fromCurrent;
    }
}

void TGdi::PolyPolygon(std::span<const std::vector<TPointD>> polygons)
{
    TPath area;
    for (const std::vector<TPointD>& polygon : polygons) {
        if (polygon.empty())
            continue;
        area.MoveTo(Device(polygon.front()));
        for (std::size_t i = 1; i < polygon.size(); ++i)
            area.LineTo(Device(polygon[i]));
        area.Close();
    }
    DrawFigure(area, area);
}

TGdi::TBoxFrames TGdi::BoxFrames(const TRectD& box) const
{
    const TAffine toDevice = dc_.ToDevice();
    const bool clockwise = dc_.State().Clockwise;
    if (!toDevice.AxisAligned())
        return {{box, toDevice}, {box, toDevice}, clockwise != (toDevice.Determinant() < 0)};
    const TRectD area = MappedRect(toDevice, box);
    TRectD outline{area.Left, area.Top, area.Right - 1, area.Bottom - 1};
    if ((dc_.State().Pen.Style & gdi::kPenStyleMask) == gdi::kPenInsideFrame) {
        const double inset = std::min((PenWidth() - 1) / 2, std::min(outline.Width(), outline.Height()) / 2);
        outline = {outline.Left + inset, outline.Top + inset, outline.Right - inset, outline.Bottom - inset};
    }
    return {{area, {}}, {outline, {}}, clockwise};
}

void TGdi::Rectangle(const TRectD& box)
{
    const TBoxFrames frames = BoxFrames(box);
    DrawFigure(BoxPath(frames.Fill), BoxPath(frames.Outline));
}

void TGdi::RoundRect(const TRectD& box, TPointD corner)
{
    const TBoxFrames frames = BoxFrames(box);
    const TAffine toDevice = dc_.ToDevice();
    // Frames are in device pixels when the mapping keeps axes, so the corner is scaled with them.
    const TPointD scale =
        toDevice.AxisAligned() ? TPointD{std::abs(toDevice.M11), std::abs(toDevice.M22)} : TPointD{1, 1};
    TPath area, outline;
    AddRoundRect(area, frames.Fill, corner.X * scale.X, corner.Y * scale.Y);
    AddRoundRect(outline, frames.Outline, corner.X * scale.X, corner.Y * scale.Y);
    DrawFigure(area, outline);
}

void TGdi::Ellipse(const TRectD& box)
{
    const TBoxFrames frames = BoxFrames(box);
    TPath area, outline;
    AddEllipse(area, frames.Fill);
    AddEllipse(outline, frames.Outline);
    DrawFigure(area, outline);
}

void TGdi::Arc(TArcKind kind, const TRectD& box, TPointD start, TPointD end)
{
    const TBoxFrames frames = BoxFrames(box);
    const bool inDevice = dc_.ToDevice().AxisAligned();
    const TPointD from = inDevice ? Device(start) : start, to = inDevice ? Device(end) : end;
    const double startAngle = AngleOf(frames.Outline, from);
    const double sweep = Sweep(startAngle, AngleOf(frames.Outline, to), frames.Clockwise);

    TPath area, outline;
    if (kind == TArcKind::ArcTo) {
        TPath& target = openPath_ ? *openPath_ : outline;
        if (!figureOpen_ || !openPath_)
            target.MoveTo(dc_.State().Position);
        AddArc(target, frames.Outline, startAngle, sweep, true);
        dc_.State().Position = target.EndPoint();
        figureOpen_ = openPath_.has_value();
        if (!openPath_)
            StrokeOutline(outline);
        return;
    }
    AddArc(area, frames.Fill, startAngle, sweep, false);
    AddArc(outline, frames.Outline, startAngle, sweep, false);
    if (kind == TArcKind::Arc) {
        if (openPath_)
            DrawFigure(area, outline);
        else
            StrokeOutline(outline);
        return;
    }
    if (kind == TArcKind::Pie) {
        area.LineTo(Centre(frames.Fill));
        outline.LineTo(Centre(frames.Outline));
    }
    area.Close();
    outline.Close();
    DrawFigure(area, outline);
}

void TGdi::AngleArc(TPointD center, double radius, double startDegrees, double sweepDegrees)
{
    const TAffine toDevice = dc_.ToDevice();
    const double sign = toDevice.Determinant() < 0 ? -1 : 1;
    const TEllipseFrame frame{{center.X - radius, center.Y - radius, center.X + radius, center.Y + radius}, toDevice};
    const double toRadians = std::numbers::pi / 180;
    TPath outline;
    TPath& target = openPath_ ? *openPath_ : outline;
    if (!figureOpen_ || !openPath_)
        target.MoveTo(dc_.State().Position);
    AddArc(target, frame, sign * startDegrees * toRadians, sign * std::clamp(sweepDegrees, -3600.0, 3600.0) * toRadians,
           true);
    dc_.State().Position = target.EndPoint();
    figureOpen_ = openPath_.has_value();
    if (!openPath_)
        StrokeOutline(outline);
}

void TGdi::SetPixel(TPointD point, TColor32 color)
{
    const TPointD p = Device(point);
    canvas_.SetClip(dc_.State().Clip.get());
    canvas_.Fill(RectanglePath({p.X, p.Y, p.X + 1, p.Y + 1}), false, {color, std::nullopt}, {}, rop::kPatternCopy);
}

void TGdi::PatBlt(const TRectD& dest, std::uint32_t rop)
{
    const std::uint8_t rop3 = std::uint8_t(rop >> 16);
    std::optional<TFill> fill = BrushFill();
    if (!fill && !IgnoresPattern(rop3))
        return;
    canvas_.SetClip(dc_.State().Clip.get());
    canvas_.Fill(RectanglePath(MappedRect(dc_.ToDevice(), dest)), false, fill.value_or(TFill{}), Background(), rop3);
}

void TGdi::StretchBlt(TBitmap32& image, const TRectD& source, const TRectD& dest, std::uint32_t rop)
{
    const std::uint8_t rop3 = std::uint8_t(rop >> 16);
    if (IgnoresSource(rop3)) {
        PatBlt(dest, rop);
        return;
    }
    const TPointD a = Device({dest.Left, dest.Top}), b = Device({dest.Right, dest.Bottom});
    canvas_.SetClip(dc_.State().Clip.get());
    canvas_.DrawImage(image, source, {a.X, a.Y, b.X, b.Y}, rop3, dc_.State().Brush.Color);
}

void TGdi::CopyToDevice(TBitmap32& image, const TRectD& source, TPointD origin)
{
    constexpr std::uint32_t kSourceCopy = 0x00CC0020;
    const TAffine toDevice = dc_.ToDevice();
    const double sx = std::abs(toDevice.M11), sy = std::abs(toDevice.M22);
    if (sx > 0 && sy > 0)
        StretchBlt(image, source, {origin.X, origin.Y, origin.X + source.Width() / sx, origin.Y + source.Height() / sy},
                   kSourceCopy);
}

void TGdi::BeginPath()
{
    openPath_.emplace();
    figureOpen_ = false;
}

void TGdi::EndPath()
{
    if (!openPath_)
        return;
    path_ = std::move(*openPath_);
    openPath_.reset();
}

void TGdi::AbortPath()
{
    openPath_.reset();
    path_.Clear();
}

void TGdi::CloseFigure()
{
    if (openPath_ && figureOpen_)
        openPath_->Close();
    figureOpen_ = false;
}

void TGdi::FillPath()
{
    FillArea(path_);
    path_.Clear();
}

void TGdi::StrokePath()
{
    StrokeOutline(path_);
    path_.Clear();
}

void TGdi::StrokeAndFillPath()
{
    FillArea(path_);
    StrokeOutline(path_);
    path_.Clear();
}

void TGdi::SelectClipPath(int mode)
{
    canvas_.SetClip(nullptr);
    CombineClip(canvas_.RegionOfPath(path_, dc_.State().PolyFillMode == gdi::kFillWinding), mode);
    path_.Clear();
}

TRegion TGdi::WholePicture() const { return TRegion(cairo_rectangle_int_t{0, 0, canvas_.Width(), canvas_.Height()}); }

void TGdi::SetClip(std::shared_ptr<const TRegion> clip) { dc_.State().Clip = std::move(clip); }

void TGdi::CombineClip(const TRegion& region, int mode)
{
    auto combined = std::make_shared<TRegion>(dc_.State().Clip ? *dc_.State().Clip : WholePicture());
    if (combined->Combine(region, mode))
        SetClip(std::move(combined));
}

void TGdi::IntersectClipRect(const TRectD& rect)
{
    CombineClip(TRegion(IntRect(MappedRect(dc_.ToDevice(), rect))), int(TRegion::TCombine::And));
}

void TGdi::ExcludeClipRect(const TRectD& rect)
{
    CombineClip(TRegion(IntRect(MappedRect(dc_.ToDevice(), rect))), int(TRegion::TCombine::Diff));
}

void TGdi::OffsetClip(TPointD offset)
{
    if (!dc_.State().Clip)
        return;
    const TPointD v = dc_.ToDevice().ApplyToVector(offset);
    auto moved = std::make_shared<TRegion>(*dc_.State().Clip);
    moved->Translate(int(Clamped(std::round(v.X))), int(Clamped(std::round(v.Y))));
    SetClip(std::move(moved));
}

void TGdi::SelectClipRegion(const TRegion* region, int mode)
{
    if (!region) {
        if (mode == int(TRegion::TCombine::Copy))
            SetClip(nullptr);
        return;
    }
    TRegion placed(*region);
    placed.Translate(int(Clamped(std::round(dc_.Base().Dx))), int(Clamped(std::round(dc_.Base().Dy))));
    CombineClip(placed, mode);
}

void TGdi::TextOut(const TTextOut& text)
{
    canvas_.SetClip(dc_.State().Clip.get());
    DrawTextOut(dc_, canvas_, text);
}

}  // namespace licytex
