/*
 * Plays an enhanced metafile by walking its records in file order and turning each into a change
 * of device context state, an object table update or a drawing call. The picture object reads the
 * header once for the size, scale, frame origin and number of object slots. Each playback then
 * builds a new device context, canvas and player, so no state carries over from one run to the
 * next. Within a run the order of records matters, since drawing uses the objects, mapping and
 * clipping that earlier records left behind. Malformed sizes and counts end in
 * ThrowInvalidMetafile, while record types without a handler are passed over.
 */
#include "engine/formats/metafile/EmfPlayer.h"

#include "engine/formats/metafile/Dib.h"
#include "engine/formats/metafile/Gdi.h"
#include "engine/formats/metafile/Record.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <string>

namespace licytex {
namespace {

constexpr std::uint32_t kSignature = 0x464D4520;  // " EMF"
// The header fields read here end at this size: the last, the device size in millimetres, takes
// bytes 80 to 87.
constexpr std::size_t kHeaderSize = 88;
constexpr std::size_t kRecordHeaderSize = 8;  // type, size in bytes
// The top bit of a handle marks a stock object; without it the handle is an index into the object
// table.
constexpr std::uint32_t kStockObject = 0x80000000;
constexpr std::size_t kFaceNameChars = 32;
constexpr double kHundredthsPerMm = 100;

namespace emr {
// These values are the type numbers stored in the file, so they are fixed by the format and cannot
// be renumbered.
constexpr std::uint32_t kHeader = 1, kPolyBezier = 2, kPolygon = 3, kPolyline = 4, kPolyBezierTo = 5, kPolylineTo = 6,
                        kPolyPolyline = 7, kPolyPolygon = 8, kSetWindowExt = 9, kSetWindowOrg = 10,
                        kSetViewportExt = 11, kSetViewportOrg = 12, kEof = 14, kSetPixel = 15, kSetMapMode = 17,
                        kSetBkMode = 18, kSetPolyFillMode = 19, kSetRop2 = 20, kSetTextAlign = 22, kSetTextColor = 24,
                        kSetBkColor = 25, kOffsetClipRgn = 26, kMoveTo = 27, kExcludeClipRect = 29,
                        kIntersectClipRect = 30, kScaleViewportExt = 31, kScaleWindowExt = 32, kSaveDc = 33,
                        kRestoreDc = 34, kSetWorldTransform = 35, kModifyWorldTransform = 36, kSelectObject = 37,
                        kCreatePen = 38, kCreateBrush = 39, kDeleteObject = 40, kAngleArc = 41, kEllipse = 42,
                        kRectangle = 43, kRoundRect = 44, kArc = 45, kChord = 46, kPie = 47, kCreatePalette = 49,
                        kLineTo = 54, kArcTo = 55, kSetArcDirection = 57, kBeginPath = 59, kEndPath = 60,
                        kCloseFigure = 61, kFillPath = 62, kStrokeAndFillPath = 63, kStrokePath = 64,
                        kSelectClipPath = 67, kAbortPath = 68, kExtSelectClipRgn = 75, kBitBlt = 76, kStretchBlt = 77,
                        kSetDibToDevice = 80, kStretchDib = 81, kCreateFont = 82, kExtTextOutA = 83, kExtTextOutW = 84,
                        kPolyBezier16 = 85, kPolygon16 = 86, kPolyline16 = 87, kPolyBezierTo16 = 88, kPolylineTo16 = 89,
                        kPolyPolyline16 = 90, kPolyPolygon16 = 91, kCreateMonoBrush = 93, kCreateDibPatternBrush = 94,
                        kExtCreatePen = 95;
}  // namespace emr

constexpr std::uint32_t kWorldIdentity = 1, kWorldLeftMultiply = 2, kWorldRightMultiply = 3, kWorldSet = 4;
constexpr std::uint32_t kArcClockwise = 2;

// Steps from record to record by the size each one states and calls visit with a view of that
// record alone, so offsets in the handlers count from the record's start. The walk stops at the
// end-of-file record, which is not passed on, or at the end of the data.
template <typename TVisit>
void ForEachRecord(std::span<const std::uint8_t> file, TVisit visit)
{
    std::size_t offset = 0;
    while (offset < file.size()) {
        const TRecord header(file.subspan(offset));
        const std::uint32_t type = header.U32(0), size = header.U32(4);
        // The minimum of 8 also guarantees progress, as a size of 0 would loop forever. Comparing
        // with the bytes left avoids a sum that could overflow: with 20 bytes left, a size of 24
        // is refused.
        if (size < kRecordHeaderSize || size % 4 != 0 || size > file.size() - offset)
            ThrowInvalidMetafile();
        if (type == emr::kEof)
            return;
        visit(type, TRecord(file.subspan(offset, size)));
        offset += size;
    }
}

TPointD PointAt(const TRecord& r, std::size_t offset) { return {double(r.S32(offset)), double(r.S32(offset + 4))}; }
TRectD RectAt(const TRecord& r, std::size_t offset)
{
    return {double(r.S32(offset)), double(r.S32(offset + 4)), double(r.S32(offset + 8)), double(r.S32(offset + 12))};
}

std::vector<TPointD> Points(const TRecord& r, std::size_t offset, std::size_t count, bool small)
{
    const std::size_t size = small ? 2 : 4;
    // The result is not used: the whole range is requested before count, which comes from the
    // file, sets the size of the vector.
    r.Bytes(offset, count * 2 * size);
    std::vector<TPointD> points(count);
    for (std::size_t i = 0; i < count; ++i) {
        // A point takes 4 bytes in the 16-bit form and 8 otherwise, so small points from offset 28
        // lie at 28, 32 and 36.
        const std::size_t at = offset + i * 2 * size;
        points[i] = small ? TPointD{double(r.S16(at)), double(r.S16(at + 2))} : PointAt(r, at);
    }
    return points;
}

// A bitmap the record carries at the offsets (from its start) it gives; none when absent or undecodable.
std::optional<TBitmap32> RecordBitmap(const TRecord& r, std::size_t fields, std::uint32_t usage)
{
    const std::uint32_t offInfo = r.U32(fields), infoSize = r.U32(fields + 4);
    const std::uint32_t offBits = r.U32(fields + 8), bitsSize = r.U32(fields + 12);
    // A size of 0 means that the record has no bitmap. Palette indices cannot be turned into
    // colours without the logical palette, so such a bitmap counts as absent too.
    if (infoSize == 0 || usage == kDibPalColors)
        return std::nullopt;
    return DecodeDib(r.Bytes(offInfo, infoSize), r.Bytes(offBits, bitsSize));
}

// Decodes count UTF-16 units, not characters. A surrogate pair becomes one code point, so the text
// can be shorter than count; a surrogate without its partner is kept as it stands.
std::u32string WideText(const TRecord& r, std::size_t offset, std::size_t count)
{
    r.Bytes(offset, count * 2);
    std::u32string text;
    for (std::size_t i = 0; i < count; ++i) {
        const char32_t unit = r.U16(offset + 2 * i);
        // Testing i + 1 < count keeps the look at the second unit inside the text when a high
        // surrogate comes last.
        const bool pair = unit >= 0xD800 && unit < 0xDC00 && i + 1 < count;
        const char32_t low = pair ? r.U16(offset + 2 * i + 2) : 0;
        if (pair && low >= 0xDC00 && low < 0xE000) {
            // For 0xD83D followed by 0xDE00 this is 0x10000 + 0xF400 + 0x200 = 0x1F600.
            text.push_back(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
            ++i;
        } else {
            text.push_back(unit);
        }
    }
    return text;
}

// Takes the index with the stock bit already cleared. Numbers 0 to 4 are the solid brushes from
// white to black; numbers without a pen, brush or font here give a placeholder.
TGdiObject StockObject(std::uint32_t index)
{
    constexpr std::uint8_t kGreys[] = {255, 0xC0, 0x80, 0x40, 0};
    if (index <= 4)
        return TBrush{gdi::kBrushSolid, Color32(kGreys[index], kGreys[index], kGreys[index]), 0};
    switch (index) {
    case 5:
        return TBrush{gdi::kBrushNull, 0, 0};
    case 6:
        return TPen{gdi::kPenSolid, 0, Color32(255, 255, 255), {}};
    case 7:
        return TPen{gdi::kPenSolid, 0, Color32(0, 0, 0), {}};
    case 8:
        return TPen{gdi::kPenNull, 0, 0, {}};
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 16:
    case 17:
        // The stock fonts all come out as the default font, with no difference in face or pitch.
        return TFont{};
    default:
        return TPlaceholder{};
    }
}

// Carries out single records against a TGdi and the table of objects the metafile has created. It
// holds the TGdi by reference, so that must outlive the player. The table gets its size once, from
// the handle count in the header.
class TEmfPlayer {
public:
    TEmfPlayer(TGdi& gdi, std::uint16_t handleCount) : gdi_(gdi), objects_(handleCount) {}

    void Play(std::uint32_t type, const TRecord& r)
    {
        // Each handler returns true for a type it knows, which ends the chain. The types do not
        // overlap, so a new record type belongs in one handler only. What none of them takes goes
        // to PlayOutput, which ignores types it does not know, the header record among them.
        if (PlayState(type, r) || PlayObject(type, r) || PlayShape(type, r) || PlayPath(type, r))
            return;
        PlayOutput(type, r);
    }

private:
    TDcState& State() { return gdi_.Dc().State(); }

    // Fields begin at offset 8, behind the type and size. The mapping mode and the extents go
    // through setters of the device context, while origins and attributes are written straight
    // into its state.
    bool PlayState(std::uint32_t type, const TRecord& r)
    {
        TDeviceContext& dc = gdi_.Dc();
        switch (type) {
        case emr::kSaveDc:
            dc.Save();
            return true;
        case emr::kRestoreDc:
            dc.Restore(r.S32(8));
            return true;
        case emr::kSetMapMode:
            dc.SetMapMode(r.S32(8));
            return true;
        case emr::kSetBkMode:
            State().BkMode = r.S32(8);
            return true;
        case emr::kSetPolyFillMode:
            State().PolyFillMode = r.S32(8);
            return true;
        case emr::kSetRop2:
            State().Rop2 = r.S32(8);
            return true;
        case emr::kSetTextAlign:
            State().TextAlign = r.U32(8);
            return true;
        case emr::kSetTextColor:
            State().TextColor = ColorFromColorRef(r.U32(8));
            return true;
        case emr::kSetBkColor:
            State().BkColor = ColorFromColorRef(r.U32(8));
            return true;
        case emr::kSetArcDirection:
            // Any value other than clockwise selects counterclockwise.
            State().Clockwise = r.U32(8) == kArcClockwise;
            return true;
        case emr::kSetWindowExt:
            dc.SetWindowExt(PointAt(r, 8));
            return true;
        case emr::kSetWindowOrg:
            State().WindowOrg = PointAt(r, 8);
            return true;
        case emr::kSetViewportExt:
            dc.SetViewportExt(PointAt(r, 8));
            return true;
        case emr::kSetViewportOrg:
            State().ViewportOrg = PointAt(r, 8);
            return true;
        case emr::kScaleViewportExt:
            dc.SetViewportExt(ScaledExt(State().ViewportExt, r));
            return true;
        case emr::kScaleWindowExt:
            dc.SetWindowExt(ScaledExt(State().WindowExt, r));
            return true;
        case emr::kSetWorldTransform:
            // This record has no mode field, so the mode is supplied here; the modify record below
            // keeps its own at 32, behind the six floats.
            SetWorld(kWorldSet, r);
            return true;
        case emr::kModifyWorldTransform:
            SetWorld(r.U32(32), r);
            return true;
        case emr::kMoveTo:
            // The point is in logical units but the stored position is in device pixels, so it is
            // not written into the state directly.
            gdi_.MoveTo(PointAt(r, 8));
            return true;
        }
        return false;
    }

    // xNum, xDenom, yNum, yDenom.
    static TPointD ScaledExt(TPointD ext, const TRecord& r)
    {
        return ScaledExtent(ext, r.S32(8), r.S32(12), r.S32(16), r.S32(20));
    }

    // A transform with a value that is not finite is ignored, as GDI refuses it.
    void SetWorld(std::uint32_t mode, const TRecord& r)
    {
        // The check that follows runs before the mode is looked at, so bad values cancel even a
        // reset to identity. A single NaN would otherwise spread to later points through the
        // multiplications.
        const TAffine xform{r.F32(8), r.F32(12), r.F32(16), r.F32(20), r.F32(24), r.F32(28)};
        for (const double v : {xform.M11, xform.M12, xform.M21, xform.M22, xform.Dx, xform.Dy})
            if (!std::isfinite(v))
                return;
        TAffine& world = State().World;
        switch (mode) {
        case kWorldIdentity:
            world = {};
            break;
        case kWorldLeftMultiply:
            // Left multiplication applies the new transform before the current one. If the world
            // doubles and the record moves by 10, x = 1 becomes (1 + 10) * 2 = 22 here, but 1 * 2
            // + 10 = 12 with right multiplication. An unknown mode leaves the world as it was.
            world = xform.Then(world);
            break;
        case kWorldRightMultiply:
            world = world.Then(xform);
            break;
        case kWorldSet:
            world = xform;
            break;
        }
    }

    // Creation records name their slot at offset 8, so the table follows the file's own numbering.
    // Creating an object does not select it; that takes a select record.
    bool PlayObject(std::uint32_t type, const TRecord& r)
    {
        switch (type) {
        case emr::kSelectObject: {
            const std::uint32_t index = r.U32(8);
            // 0x80000005, for example, loses its top bit and selects stock object 5, the null
            // brush.
            gdi_.Select((index & kStockObject) ? StockObject(index & ~kStockObject) : objects_.At(index));
            return true;
        }
        case emr::kDeleteObject:
            objects_.Delete(r.U32(8));
            return true;
        case emr::kCreatePen:
            // The width is stored as a point, of which only x counts; its y at 20 is skipped,
            // which puts the colour at 24.
            objects_.Put(r.U32(8), TPen{r.U32(12), double(r.S32(16)), ColorFromColorRef(r.U32(24)), {}});
            return true;
        case emr::kExtCreatePen:
            objects_.Put(r.U32(8), ExtPen(r));
            return true;
        case emr::kCreateBrush:
            objects_.Put(r.U32(8), TBrush{r.U32(12), ColorFromColorRef(r.U32(16)), r.U32(20)});
            return true;
        case emr::kCreateDibPatternBrush:
        case emr::kCreateMonoBrush: {
            const std::optional<TBitmap32> pattern = RecordBitmap(r, 16, r.U32(12));
            // A pattern that is absent or cannot be decoded still fills its slot, with a solid
            // black brush, so that a later select finds a brush there.
            objects_.Put(r.U32(8), TBrush{gdi::kBrushSolid, pattern ? AverageColor(*pattern) : Color32(0, 0, 0), 0});
            return true;
        }
        case emr::kCreateFont:
            objects_.Put(r.U32(8), Font(r));
            return true;
        case emr::kCreatePalette:
            // The palette itself is not used, but its slot is filled because later records can
            // name it.
            objects_.Put(r.U32(8), TPlaceholder{});
            return true;
        }
        return false;
    }

    // Reads the extended pen from offset 28 on; the bitmap fields in front of it are not used.
    static TPen ExtPen(const TRecord& r)
    {
        TPen pen{r.U32(28), double(r.U32(32)), ColorFromColorRef(r.U32(40)), {}};
        // A pen without the geometric bit is cosmetic. Its stored width is dropped for 0, which
        // stands for one pixel whatever the mapping.
        if ((pen.Style & gdi::kPenGeometric) == 0)
            pen.Width = 0;
        if ((pen.Style & gdi::kPenStyleMask) == gdi::kPenUserStyle) {
            const std::size_t count = r.U32(48);
            // Requests the whole list before the loop, so that a false count is not first met
            // halfway through the dashes.
            r.Bytes(52, count * 4);
            for (std::size_t i = 0; i < count; ++i)
                pen.Dashes.push_back(r.U32(52 + 4 * i));
        }
        // A pen whose brush is null draws nothing. Only the style bits are replaced, so 0x12201
        // becomes 0x12205 with cap, join and type kept.
        if (r.U32(36) == gdi::kBrushNull)
            pen.Style = (pen.Style & ~gdi::kPenStyleMask) | gdi::kPenNull;
        return pen;
    }

    // The font description starts at offset 12. The character width at 16 and the orientation at
    // 24 are skipped, as TFont has no place for them.
    static TFont Font(const TRecord& r)
    {
        TFont font;
        font.Height = r.S32(12);
        font.Escapement = r.S32(20);
        font.Weight = r.S32(28);
        font.Italic = r.U8(32) != 0;
        font.Underline = r.U8(33) != 0;
        font.StrikeOut = r.U8(34) != 0;
        font.CharSet = r.U8(35);
        const std::u32string face = WideText(r, 40, kFaceNameChars);
        // The name ends at the first zero; when all 32 units are in use there is none, find gives
        // npos and substr takes the whole name.
        for (const char32_t c : face.substr(0, face.find(U'\0')))
            font.FaceName += c < 0x80 ? char(c) : '?';  // face names are ASCII in practice
        return font;
    }

    // Types ending in 16 store 16-bit coordinates and otherwise match their 32-bit forms, so each
    // pair shares a case and differs in the flag given to the point reader.
    bool PlayShape(std::uint32_t type, const TRecord& r)
    {
        switch (type) {
        case emr::kPolyBezier:
        case emr::kPolyBezier16:
        case emr::kPolyBezierTo:
        case emr::kPolyBezierTo16:
            // The second argument marks the To forms, which continue from the current position
            // instead of starting at their own first point.
            gdi_.PolyBezier(CountedPoints(r, type == emr::kPolyBezier16 || type == emr::kPolyBezierTo16),
                            type == emr::kPolyBezierTo || type == emr::kPolyBezierTo16);
            return true;
        case emr::kPolygon:
        case emr::kPolygon16: {
            // A single polygon is passed as a list of one figure, so it shares the path of the
            // multiple ones.
            const std::vector<std::vector<TPointD>> polygon{CountedPoints(r, type == emr::kPolygon16)};
            gdi_.PolyPolygon(polygon);
            return true;
        }
        case emr::kPolyline:
        case emr::kPolyline16:
        case emr::kPolylineTo:
        case emr::kPolylineTo16:
            gdi_.Polyline(CountedPoints(r, type == emr::kPolyline16 || type == emr::kPolylineTo16),
                          type == emr::kPolylineTo || type == emr::kPolylineTo16);
            return true;
        case emr::kPolyPolygon:
        case emr::kPolyPolygon16:
            gdi_.PolyPolygon(PolyPoints(r, type == emr::kPolyPolygon16));
            return true;
        case emr::kPolyPolyline:
        case emr::kPolyPolyline16:
            // The lines are drawn one by one, with false because none of them starts from the
            // current position.
            for (const std::vector<TPointD>& line : PolyPoints(r, type == emr::kPolyPolyline16))
                gdi_.Polyline(line, false);
            return true;
        case emr::kLineTo:
            gdi_.LineTo(PointAt(r, 8));
            return true;
        case emr::kRectangle:
            gdi_.Rectangle(RectAt(r, 8));
            return true;
        case emr::kEllipse:
            gdi_.Ellipse(RectAt(r, 8));
            return true;
        case emr::kRoundRect:
            // The point at 24 is the width and height of the ellipse that rounds the corners.
            gdi_.RoundRect(RectAt(r, 8), PointAt(r, 24));
            return true;
        case emr::kArc:
        case emr::kArcTo:
        case emr::kChord:
        case emr::kPie:
            // Behind the box come two points that give the directions from its centre in which the
            // arc starts and ends; they need not lie on the curve.
            gdi_.Arc(ArcKind(type), RectAt(r, 8), PointAt(r, 24), PointAt(r, 32));
            return true;
        case emr::kAngleArc:
            // Centre, radius, start angle and sweep; the two angles are floats.
            gdi_.AngleArc(PointAt(r, 8), r.U32(16), r.F32(20), r.F32(24));
            return true;
        case emr::kSetPixel:
            gdi_.SetPixel(PointAt(r, 8), ColorFromColorRef(r.U32(16)));
            return true;
        }
        return false;
    }

    static TGdi::TArcKind ArcKind(std::uint32_t type)
    {
        switch (type) {
        case emr::kArcTo:
            return TGdi::TArcKind::ArcTo;
        case emr::kChord:
            return TGdi::TArcKind::Chord;
        case emr::kPie:
            return TGdi::TArcKind::Pie;
        default:
            return TGdi::TArcKind::Arc;
        }
    }

    // Bounds, a count and the points.
    static std::vector<TPointD> CountedPoints(const TRecord& r, bool small) { return Points(r, 28, r.U32(24), small); }

    // Bounds, the number of figures, the number of points, each figure's count and the points.
    static std::vector<std::vector<TPointD>> PolyPoints(const TRecord& r, bool small)
    {
        // The points lie behind the array of counts, so with 2 figures they start at 32 + 2 * 4 =
        // 40.
        const std::size_t figures = r.U32(24), total = r.U32(28);
        r.Bytes(32, figures * 4);
        const std::vector<TPointD> points = Points(r, 32 + figures * 4, total, small);
        std::vector<std::vector<TPointD>> result;
        std::size_t next = 0;
        for (std::size_t i = 0; i < figures; ++i) {
            const std::size_t count = r.U32(32 + 4 * i);
            // next never exceeds the number of points, so the subtraction cannot wrap. Counts of 3
            // and 4 with 7 points give the ranges 0 to 3 and 3 to 7; a third figure with any
            // points would be refused. Points left over are ignored.
            if (count > points.size() - next)
                ThrowInvalidMetafile();
            result.emplace_back(points.begin() + std::ptrdiff_t(next), points.begin() + std::ptrdiff_t(next + count));
            next += count;
        }
        return result;
    }

    // Handles clipping as well as paths, since a finished path can become the clip region.
    bool PlayPath(std::uint32_t type, const TRecord& r)
    {
        switch (type) {
        case emr::kBeginPath:
            gdi_.BeginPath();
            return true;
        case emr::kEndPath:
            gdi_.EndPath();
            return true;
        case emr::kAbortPath:
            gdi_.AbortPath();
            return true;
        case emr::kCloseFigure:
            gdi_.CloseFigure();
            return true;
        case emr::kFillPath:
            gdi_.FillPath();
            return true;
        case emr::kStrokePath:
            gdi_.StrokePath();
            return true;
        case emr::kStrokeAndFillPath:
            gdi_.StrokeAndFillPath();
            return true;
        case emr::kSelectClipPath:
            gdi_.SelectClipPath(r.S32(8));
            return true;
        case emr::kIntersectClipRect:
            gdi_.IntersectClipRect(RectAt(r, 8));
            return true;
        case emr::kExcludeClipRect:
            gdi_.ExcludeClipRect(RectAt(r, 8));
            return true;
        case emr::kOffsetClipRgn:
            gdi_.OffsetClip(PointAt(r, 8));
            return true;
        case emr::kExtSelectClipRgn:
            SelectClipRegion(r);
            return true;
        }
        return false;
    }

    // RGNDATA: a 32-byte header whose count gives the rectangles after it, in device units.
    void SelectClipRegion(const TRecord& r)
    {
        const int mode = r.S32(12);
        // A data size of 0 means that no region follows, which is passed on as a null pointer.
        // That differs from a region with no rectangles, which comes from the code below.
        if (r.U32(8) == 0) {
            gdi_.SelectClipRegion(nullptr, mode);
            return;
        }
        // The region header starts at 16, so its count is at 24 and the rectangles, 16 bytes each,
        // start at 48.
        const std::size_t count = r.U32(24);
        r.Bytes(48, count * 16);
        std::vector<cairo_rectangle_int_t> rects;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = 48 + 16 * i;
            // Held in 64 bits because the distance between two 32-bit edges may not fit in 32:
            // from -2147483648 to 2147483647 it is 4294967295, which is then cut to INT32_MAX.
            // Empty and inverted rectangles are dropped.
            const std::int64_t left = r.S32(at), top = r.S32(at + 4), right = r.S32(at + 8), bottom = r.S32(at + 12);
            if (right > left && bottom > top)
                rects.push_back({int(left), int(top), int(std::min<std::int64_t>(right - left, INT32_MAX)),
                                 int(std::min<std::int64_t>(bottom - top, INT32_MAX))});
        }
        const TRegion region(rects);
        // The region is a local object, so the pointer is good only during this call.
        gdi_.SelectClipRegion(&region, mode);
    }

    // The last handler in the chain, which is why it reports nothing back.
    void PlayOutput(std::uint32_t type, const TRecord& r)
    {
        switch (type) {
        case emr::kExtTextOutW:
        case emr::kExtTextOutA:
            TextOut(r, type == emr::kExtTextOutW);
            break;
        case emr::kBitBlt:
        case emr::kStretchBlt:
            BitBlt(r, type == emr::kStretchBlt);
            break;
        case emr::kStretchDib:
            StretchDib(r);
            break;
        case emr::kSetDibToDevice:
            SetDibToDevice(r);
            break;
        }
    }

    // EMRTEXT at 36: reference, count, string offset, options, rectangle, offset of the advances.
    void TextOut(const TRecord& r, bool wide)
    {
        // The offsets of the string and of the advances count from the start of the record, not
        // from the text fields at 36.
        TTextOut text;
        text.Reference = PointAt(r, 36);
        const std::size_t count = r.U32(44), offString = r.U32(48);
        text.Options = r.U32(52);
        text.Rect = RectAt(r, 56);
        const std::size_t offDx = r.U32(72);
        // count is in 16-bit units for wide text and in bytes for the other. Bytes are decoded
        // with the character set of the font selected at this moment, so the font record has to
        // come first.
        text.Text =
            wide ? WideText(r, offString, count) : DecodeAnsiText(r.Bytes(offString, count), State().Font.CharSet);
        // An offset of 0 means that the record has no advances, and Dx stays empty.
        if (offDx != 0) {
            r.Bytes(offDx, count * 4);
            for (std::size_t i = 0; i < count; ++i)
                text.Dx.push_back(r.S32(offDx + 4 * i));
        }
        gdi_.TextOut(text);
    }

    // Both records share a layout up to offset 100, where the stretching one adds a source size.
    // The plain one uses the destination size for both rectangles, so nothing is scaled.
    void BitBlt(const TRecord& r, bool stretch)
    {
        const TPointD origin = PointAt(r, 24), extent = PointAt(r, 32);
        const TRectD dest{origin.X, origin.Y, origin.X + extent.X, origin.Y + extent.Y};
        const std::uint32_t rop = r.U32(40);
        std::optional<TBitmap32> image = RecordBitmap(r, 84, r.U32(80));
        if (!image) {
            // Tells the two reasons for a missing image apart: a bitmap size of 0 is a plain
            // pattern fill of the destination, while a bitmap that is present but could not be
            // decoded skips the record.
            if (r.U32(88) == 0)
                gdi_.PatBlt(dest, rop);
            return;
        }
        const TPointD source = PointAt(r, 44);
        const TPointD sourceExtent = stretch ? PointAt(r, 100) : extent;
        // The source rectangle goes on without the row flip of the DIB calls, as it was given in
        // coordinates of a source device context.
        gdi_.StretchBlt(*image, {source.X, source.Y, source.X + sourceExtent.X, source.Y + sourceExtent.Y}, dest, rop);
    }

    // The source rectangle of a DIB call, whose bitmap info is at offset 48.
    static TRectD DibSource(const TRecord& r, const TBitmap32& image, const TRectD& source)
    {
        return DibSourceFromTop(r.Bytes(r.U32(48), r.U32(52)), image, source);
    }

    // The source size is at 40, but the destination size comes only at 72, behind the bitmap
    // fields, the usage and the raster operation.
    void StretchDib(const TRecord& r)
    {
        std::optional<TBitmap32> image = RecordBitmap(r, 48, r.U32(64));
        if (!image)
            return;
        const TPointD origin = PointAt(r, 24), extent = PointAt(r, 72);
        const TPointD source = PointAt(r, 32), sourceExtent = PointAt(r, 40);
        gdi_.StretchBlt(
            *image, DibSource(r, *image, {source.X, source.Y, source.X + sourceExtent.X, source.Y + sourceExtent.Y}),
            {origin.X, origin.Y, origin.X + extent.X, origin.Y + extent.Y}, r.U32(68));
    }

    // Copies without scaling: the size at 40 describes the source, and for the destination only
    // its corner at 24 is passed on.
    void SetDibToDevice(const TRecord& r)
    {
        std::optional<TBitmap32> image = RecordBitmap(r, 48, r.U32(64));
        if (!image)
            return;
        const TPointD source = PointAt(r, 32), extent = PointAt(r, 40);
        gdi_.CopyToDevice(*image, DibSource(r, *image, {source.X, source.Y, source.X + extent.X, source.Y + extent.Y}),
                          PointAt(r, 24));
    }

    TGdi& gdi_;
    TObjectTable objects_;
};

// Keeps a value within 2^30 either way, because converting a double that does not fit into int is
// undefined.
double Clamped(double value) { return std::clamp(value, -double(1 << 30), double(1 << 30)); }

}  // namespace

// The size is tested first, so the two fields are read only when a full header is there. Both the
// record type and the signature must match.
bool IsEmf(std::span<const std::uint8_t> file)
{
    return file.size() >= kHeaderSize && TRecord(file).U32(0) == emr::kHeader && TRecord(file).U32(40) == kSignature;
}

// Keeps a view of the file, not a copy, so the bytes must stay alive until the last call of Play.
TEmfPicture::TEmfPicture(std::span<const std::uint8_t> file) : file_(file)
{
    if (!IsEmf(file))
        ThrowInvalidMetafile();
    const TRecord header(file);
    const std::uint32_t headerSize = header.U32(4);
    const TRectD frame = RectAt(header, 24);
    const TPointD devicePixels = PointAt(header, 72), deviceMm = PointAt(header, 80);
    // Zero sizes would divide by zero in the scale below, and negative ones would mirror the
    // picture.
    if (headerSize < kHeaderSize || headerSize > file.size() || devicePixels.X <= 0 || devicePixels.Y <= 0 ||
        deviceMm.X <= 0 || deviceMm.Y <= 0)
        ThrowInvalidMetafile();
    handleCount_ = header.U16(56);
    // 1920 pixels over 480 mm give 4 pixels per mm, or 0.04 per hundredth. A frame 10000
    // hundredths wide then measures 400 + 1 = 401 pixels.
    pixelsPerMm_ = {devicePixels.X / deviceMm.X, devicePixels.Y / deviceMm.Y};
    // The frame (hundredths of a millimetre) is inclusive: its last pixel counts too.
    const double toPixelsX = pixelsPerMm_.X / kHundredthsPerMm, toPixelsY = pixelsPerMm_.Y / kHundredthsPerMm;
    frameOrigin_ = {std::round(frame.Left * toPixelsX), std::round(frame.Top * toPixelsY)};
    const double width = std::round(frame.Width() * toPixelsX) + 1, height = std::round(frame.Height() * toPixelsY) + 1;
    // Written as a negation so that NaN, for which every comparison is false, is refused as well.
    if (!(width >= 1 && height >= 1))
        ThrowInvalidMetafile();
    width_ = int(Clamped(width));
    height_ = int(Clamped(height));
}

// Can be called repeatedly, as everything that changes during playback is local. The player refers
// to the TGdi, which in turn is built on the context and the canvas, so the order of declaration
// matters.
void TEmfPicture::Play(TBitmap32& target, TColor32 background) const
{
    // Shifts the frame's corner to the picture's origin: with the frame starting at (40, 20), that
    // device pixel lands on (0, 0).
    TDeviceContext dc(TAffine::Translation(-frameOrigin_.X, -frameOrigin_.Y), pixelsPerMm_);
    TGdiCanvas canvas(target, background);
    TGdi gdi(dc, canvas);
    TEmfPlayer player(gdi, handleCount_);
    ForEachRecord(file_, [&](std::uint32_t type, const TRecord& r) {
        // Charged before the record is played and for each one, so records that draw nothing count
        // too.
        canvas.Charge(1);
        player.Play(type, r);
    });
}

}  // namespace licytex
