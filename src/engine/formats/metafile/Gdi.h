#pragma once

// The GDI calls that metafile records stand for, in logical units, played onto a canvas: shapes,
// paths, clipping, bitmaps and text. The WMF and EMF players share it.

#include "engine/formats/metafile/DeviceContext.h"
#include "engine/formats/metafile/GdiCanvas.h"
#include "engine/formats/metafile/Shapes.h"
#include "engine/formats/metafile/Text.h"

#include <optional>
#include <span>
#include <vector>

namespace licytex {

class TGdi {
public:
    TGdi(TDeviceContext& dc, TGdiCanvas& canvas) : dc_(dc), canvas_(canvas) {}

    TDeviceContext& Dc() { return dc_; }

    void Select(const TGdiObject& object);

    void MoveTo(TPointD point);
    void LineTo(TPointD point);
    // Open figures; with fromCurrent they start at the current position and move it to their end.
    void Polyline(std::span<const TPointD> points, bool fromCurrent);
    void PolyBezier(std::span<const TPointD> points, bool fromCurrent);
    // Closed figures filled together (with the fill mode) and outlined each.
    void PolyPolygon(std::span<const std::vector<TPointD>> polygons);
    void Rectangle(const TRectD& box);
    void RoundRect(const TRectD& box, TPointD corner);
    void Ellipse(const TRectD& box);
    enum class TArcKind { Arc, ArcTo, Pie, Chord };
    void Arc(TArcKind kind, const TRectD& box, TPointD start, TPointD end);
    void AngleArc(TPointD center, double radius, double startDegrees, double sweepDegrees);
    void SetPixel(TPointD point, TColor32 color);

    // A rectangle of the brush under a raster operation without source.
    void PatBlt(const TRectD& dest, std::uint32_t rop);
    // The source rectangle of the (opaque) image onto the logical destination.
    void StretchBlt(TBitmap32& image, const TRectD& source, const TRectD& dest, std::uint32_t rop);
    // The source rectangle of the image copied pixel for pixel to a logical origin, as SetDIBitsToDevice does:
    // the destination is the source's size in device pixels.
    void CopyToDevice(TBitmap32& image, const TRectD& source, TPointD origin);

    void BeginPath();
    void EndPath();
    void AbortPath();
    void CloseFigure();
    void FillPath();
    void StrokePath();
    void StrokeAndFillPath();
    void SelectClipPath(int mode);

    void IntersectClipRect(const TRectD& rect);
    void ExcludeClipRect(const TRectD& rect);
    void OffsetClip(TPointD offset);
    // A region in the metafile's device units combined with the clip; none with Copy: no clipping.
    void SelectClipRegion(const TRegion* region, int mode);

    void TextOut(const TTextOut& text);

private:
    struct TBoxFrames {
        TEllipseFrame Fill;
        TEllipseFrame Outline;
        bool Clockwise;  // counterclockwise in the frames' space looks clockwise on the picture
    };

    TPointD Device(TPointD logical) const;
    TBoxFrames BoxFrames(const TRectD& box) const;
    TStroke PenStroke() const;
    TBackground Background() const;
    std::optional<TFill> BrushFill() const;
    double PenWidth() const;

    void DrawFigure(const TPath& fillArea, const TPath& outline);
    void FillArea(const TPath& area);
    void StrokeOutline(const TPath& outline);
    void AddToFigure(TPath& path, TPointD devicePoint);
    void SetClip(std::shared_ptr<const TRegion> clip);
    TRegion WholePicture() const;
    void CombineClip(const TRegion& region, int mode);

    TDeviceContext& dc_;
    TGdiCanvas& canvas_;
    std::optional<TPath> openPath_;  // between BeginPath and EndPath
    bool figureOpen_ = false;        // the open path's last figure goes on from the current position
    TPath path_;                     // the last path ended
};

}  // namespace licytex
