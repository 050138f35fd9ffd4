#include "engine/formats/metafile/WmfPlayer.h"

#include "engine/formats/metafile/Dib.h"
#include "engine/formats/metafile/Gdi.h"
#include "engine/formats/metafile/Record.h"
#include "engine/text/TextRenderer.h"

#include <cmath>
#include <optional>
#include <string>

namespace licytex {
namespace {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableHeaderSize = 22;
constexpr std::size_t kHeaderSize = 18;
constexpr std::uint16_t kHeaderWords = 9;
constexpr std::size_t kRecordHeaderSize = 6;  // size in words (32 bits), function (16 bits)
constexpr std::size_t kFaceNameSize = 32;

namespace fn {
constexpr std::uint16_t kEof = 0x0000, kSaveDc = 0x001E, kCreatePalette = 0x00F7, kSetBkMode = 0x0102,
                        kSetMapMode = 0x0103, kSetRop2 = 0x0104, kSetPolyFillMode = 0x0106, kRestoreDc = 0x0127,
                        kSelectClipRegion = 0x012C, kSelectObject = 0x012D, kSetTextAlign = 0x012E,
                        kDibCreatePatternBrush = 0x0142, kDeleteObject = 0x01F0, kCreatePatternBrush = 0x01F9,
                        kSetBkColor = 0x0201, kSetTextColor = 0x0209, kSetWindowOrg = 0x020B, kSetWindowExt = 0x020C,
                        kSetViewportOrg = 0x020D, kSetViewportExt = 0x020E, kOffsetWindowOrg = 0x020F,
                        kOffsetViewportOrg = 0x0211, kLineTo = 0x0213, kMoveTo = 0x0214, kOffsetClipRgn = 0x0220,
                        kCreatePenIndirect = 0x02FA, kCreateFontIndirect = 0x02FB, kCreateBrushIndirect = 0x02FC,
                        kPolygon = 0x0324, kPolyline = 0x0325, kScaleWindowExt = 0x0410, kScaleViewportExt = 0x0412,
                        kExcludeClipRect = 0x0415, kIntersectClipRect = 0x0416, kEllipse = 0x0418, kRectangle = 0x041B,
                        kSetPixel = 0x041F, kTextOut = 0x0521, kPolyPolygon = 0x0538, kRoundRect = 0x061C,
                        kPatBlt = 0x061D, kCreateRegion = 0x06FF, kArc = 0x0817, kPie = 0x081A, kChord = 0x0830,
                        kDibBitBlt = 0x0940, kExtTextOut = 0x0A32, kDibStretchBlt = 0x0B41, kSetDibToDevice = 0x0D33,
                        kStretchDib = 0x0F43;
}  // namespace fn

// Calls f(function, record) for each record up to the end-of-file record; the record spans its header too.
template <typename TVisit>
void ForEachRecord(std::span<const std::uint8_t> file, std::size_t offset, TVisit visit)
{
    while (offset < file.size()) {
        const TRecord header(file.subspan(offset));
        const std::uint64_t size = std::uint64_t(header.U32(0)) * 2;
        const std::uint16_t function = header.U16(4);
        if (size < kRecordHeaderSize || size > file.size() - offset)
            ThrowInvalidMetafile();
        if (function == fn::kEof)
            return;
        visit(function, TRecord(file.subspan(offset, std::size_t(size))));
        offset += std::size_t(size);
    }
}

// Parameters are 16-bit words after the record header.
std::int16_t Word(const TRecord& r, std::size_t i) { return r.S16(kRecordHeaderSize + 2 * i); }
std::uint16_t UWord(const TRecord& r, std::size_t i) { return r.U16(kRecordHeaderSize + 2 * i); }
std::uint32_t DWord(const TRecord& r, std::size_t i) { return r.U32(kRecordHeaderSize + 2 * i); }
std::span<const std::uint8_t> BytesFrom(const TRecord& r, std::size_t word)
{
    const std::size_t offset = kRecordHeaderSize + 2 * word;
    return r.Bytes(offset, r.Size() - std::min(offset, r.Size()));
}
std::size_t WordCount(const TRecord& r) { return (r.Size() - kRecordHeaderSize) / 2; }

// Points are stored y first, as the call's arguments in reverse.
TPointD PointAt(const TRecord& r, std::size_t i) { return {double(Word(r, i + 1)), double(Word(r, i))}; }
// Rectangles likewise: bottom, right, top, left.
TRectD BoxAt(const TRecord& r, std::size_t i)
{
    return {double(Word(r, i + 3)), double(Word(r, i + 2)), double(Word(r, i + 1)), double(Word(r, i))};
}
// Point lists are stored x first.
std::vector<TPointD> PointList(const TRecord& r, std::size_t word, std::size_t count)
{
    r.Bytes(kRecordHeaderSize + 2 * word, count * 4);
    std::vector<TPointD> points(count);
    for (std::size_t i = 0; i < count; ++i)
        points[i] = {double(Word(r, word + 2 * i)), double(Word(r, word + 2 * i + 1))};
    return points;
}

std::string FaceName(std::span<const std::uint8_t> bytes)
{
    std::string name;
    for (const std::uint8_t byte : bytes.first(std::min(bytes.size(), kFaceNameSize))) {
        if (byte == 0)
            break;
        name += char(byte);  // fontconfig wants UTF-8; face names are ASCII in practice
    }
    return name;
}

class TWmfPlayer {
public:
    TWmfPlayer(TGdi& gdi, std::uint16_t objectCount) : gdi_(gdi), objects_(objectCount) {}

    void Play(std::uint16_t function, const TRecord& r)
    {
        if (PlayState(function, r) || PlayObject(function, r) || PlayShape(function, r) || PlayClip(function, r))
            return;
        PlayOutput(function, r);
    }

private:
    TDcState& State() { return gdi_.Dc().State(); }

    bool PlayState(std::uint16_t function, const TRecord& r)
    {
        TDeviceContext& dc = gdi_.Dc();
        switch (function) {
        case fn::kSaveDc:
            dc.Save();
            return true;
        case fn::kRestoreDc:
            dc.Restore(Word(r, 0));
            return true;
        case fn::kSetMapMode:
            dc.SetMapMode(Word(r, 0));
            return true;
        case fn::kSetBkMode:
            State().BkMode = Word(r, 0);
            return true;
        case fn::kSetBkColor:
            State().BkColor = ColorFromColorRef(DWord(r, 0));
            return true;
        case fn::kSetTextColor:
            State().TextColor = ColorFromColorRef(DWord(r, 0));
            return true;
        case fn::kSetTextAlign:
            State().TextAlign = UWord(r, 0);
            return true;
        case fn::kSetRop2:
            State().Rop2 = Word(r, 0);
            return true;
        case fn::kSetPolyFillMode:
            State().PolyFillMode = Word(r, 0);
            return true;
        case fn::kSetWindowOrg:
            State().WindowOrg = PointAt(r, 0);
            return true;
        case fn::kSetWindowExt:
            dc.SetWindowExt(PointAt(r, 0));
            return true;
        case fn::kSetViewportOrg:
            State().ViewportOrg = PointAt(r, 0);
            return true;
        case fn::kSetViewportExt:
            dc.SetViewportExt(PointAt(r, 0));
            return true;
        case fn::kOffsetWindowOrg:
            State().WindowOrg = Offset(State().WindowOrg, PointAt(r, 0));
            return true;
        case fn::kOffsetViewportOrg:
            State().ViewportOrg = Offset(State().ViewportOrg, PointAt(r, 0));
            return true;
        case fn::kScaleWindowExt:
            dc.SetWindowExt(ScaledExt(State().WindowExt, r));
            return true;
        case fn::kScaleViewportExt:
            dc.SetViewportExt(ScaledExt(State().ViewportExt, r));
            return true;
        case fn::kMoveTo:
            gdi_.MoveTo(PointAt(r, 0));
            return true;
        }
        return false;
    }

    static TPointD Offset(TPointD p, TPointD by) { return {p.X + by.X, p.Y + by.Y}; }

    // yDenom, yNum, xDenom, xNum.
    static TPointD ScaledExt(TPointD ext, const TRecord& r)
    {
        return ScaledExtent(ext, Word(r, 3), Word(r, 2), Word(r, 1), Word(r, 0));
    }

    bool PlayObject(std::uint16_t function, const TRecord& r)
    {
        switch (function) {
        case fn::kSelectObject:
            gdi_.Select(objects_.At(UWord(r, 0)));
            return true;
        case fn::kDeleteObject:
            objects_.Delete(UWord(r, 0));
            return true;
        case fn::kCreatePenIndirect:
            objects_.AddAtLowestFree(TPen{UWord(r, 0), double(Word(r, 1)), ColorFromColorRef(DWord(r, 3)), {}});
            return true;
        case fn::kCreateBrushIndirect:
            objects_.AddAtLowestFree(TBrush{UWord(r, 0), ColorFromColorRef(DWord(r, 1)), UWord(r, 3)});
            return true;
        case fn::kDibCreatePatternBrush:
            objects_.AddAtLowestFree(PatternBrush(r));
            return true;
        case fn::kCreateFontIndirect:
            objects_.AddAtLowestFree(Font(r));
            return true;
        case fn::kCreatePalette:
        case fn::kCreatePatternBrush:
        case fn::kCreateRegion:
            objects_.AddAtLowestFree(TPlaceholder{});
            return true;
        }
        return false;
    }

    static TBrush PatternBrush(const TRecord& r)
    {
        const std::optional<TBitmap32> pattern =
            UWord(r, 1) == kDibPalColors ? std::nullopt : DecodePackedDib(BytesFrom(r, 2));
        return {gdi::kBrushSolid, pattern ? AverageColor(*pattern) : Color32(0, 0, 0), 0};
    }

    static TFont Font(const TRecord& r)
    {
        TFont font;
        font.Height = Word(r, 0);
        font.Escapement = Word(r, 2);
        font.Weight = Word(r, 4);
        font.Italic = r.U8(kRecordHeaderSize + 10) != 0;
        font.Underline = r.U8(kRecordHeaderSize + 11) != 0;
        font.StrikeOut = r.U8(kRecordHeaderSize + 12) != 0;
        font.CharSet = r.U8(kRecordHeaderSize + 13);
        font.FaceName = FaceName(BytesFrom(r, 9));
        return font;
    }

    bool PlayShape(std::uint16_t function, const TRecord& r)
    {
        switch (function) {
        case fn::kLineTo:
            gdi_.LineTo(PointAt(r, 0));
            return true;
        case fn::kRectangle:
            gdi_.Rectangle(BoxAt(r, 0));
            return true;
        case fn::kEllipse:
            gdi_.Ellipse(BoxAt(r, 0));
            return true;
        case fn::kRoundRect:
            gdi_.RoundRect(BoxAt(r, 2), PointAt(r, 0));
            return true;
        case fn::kArc:
        case fn::kPie:
        case fn::kChord:
            gdi_.Arc(function == fn::kArc   ? TGdi::TArcKind::Arc
                     : function == fn::kPie ? TGdi::TArcKind::Pie
                                            : TGdi::TArcKind::Chord,
                     BoxAt(r, 4), PointAt(r, 2), PointAt(r, 0));
            return true;
        case fn::kPolygon: {
            const std::vector<std::vector<TPointD>> polygon{PointList(r, 1, UWord(r, 0))};
            gdi_.PolyPolygon(polygon);
            return true;
        }
        case fn::kPolyline:
            gdi_.Polyline(PointList(r, 1, UWord(r, 0)), false);
            return true;
        case fn::kPolyPolygon:
            gdi_.PolyPolygon(PolyPolygon(r));
            return true;
        case fn::kSetPixel:
            gdi_.SetPixel(PointAt(r, 2), ColorFromColorRef(DWord(r, 0)));
            return true;
        }
        return false;
    }

    static std::vector<std::vector<TPointD>> PolyPolygon(const TRecord& r)
    {
        const std::size_t count = UWord(r, 0);
        r.Bytes(kRecordHeaderSize + 2, count * 2);
        std::vector<std::vector<TPointD>> polygons;
        std::size_t word = 1 + count;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t points = UWord(r, 1 + i);
            polygons.push_back(PointList(r, word, points));
            word += 2 * points;
        }
        return polygons;
    }

    bool PlayClip(std::uint16_t function, const TRecord& r)
    {
        switch (function) {
        case fn::kIntersectClipRect:
            gdi_.IntersectClipRect(BoxAt(r, 0));
            return true;
        case fn::kExcludeClipRect:
            gdi_.ExcludeClipRect(BoxAt(r, 0));
            return true;
        case fn::kOffsetClipRgn:
            gdi_.OffsetClip(PointAt(r, 0));
            return true;
        case fn::kSelectClipRegion:
            // Region objects are not kept; selecting one (or none) removes the clipping.
            gdi_.SelectClipRegion(nullptr, int(TRegion::TCombine::Copy));
            return true;
        }
        return false;
    }

    void PlayOutput(std::uint16_t function, const TRecord& r)
    {
        switch (function) {
        case fn::kTextOut:
            TextOut(r);
            break;
        case fn::kExtTextOut:
            ExtTextOut(r);
            break;
        case fn::kPatBlt:
            gdi_.PatBlt(Rect(r, 4, 2), DWord(r, 0));
            break;
        case fn::kDibBitBlt:
            Blit(r, false);
            break;
        case fn::kDibStretchBlt:
            Blit(r, true);
            break;
        case fn::kStretchDib:
            StretchDib(r);
            break;
        case fn::kSetDibToDevice:
            SetDibToDevice(r);
            break;
        }
    }

    // x, y, width and height stored as y, x at word `at` and height, width at word `size`.
    static TRectD Rect(const TRecord& r, std::size_t at, std::size_t size)
    {
        const TPointD origin = PointAt(r, at), extent = PointAt(r, size);
        return {origin.X, origin.Y, origin.X + extent.X, origin.Y + extent.Y};
    }

    void TextOut(const TRecord& r)
    {
        const std::size_t length = UWord(r, 0);
        const std::size_t words = (length + 1) / 2;
        TTextOut text;
        text.Text = DecodeAnsiText(r.Bytes(kRecordHeaderSize + 2, length), State().Font.CharSet);
        text.Reference = PointAt(r, 1 + words);
        gdi_.TextOut(text);
    }

    void ExtTextOut(const TRecord& r)
    {
        TTextOut text;
        text.Reference = PointAt(r, 0);
        const std::size_t length = UWord(r, 2);
        text.Options = UWord(r, 3);
        std::size_t word = 4;
        if ((text.Options & (gdi::kTextOpaque | gdi::kTextClipped)) && WordCount(r) >= word + 4) {
            text.Rect = TRectD{double(Word(r, 4)), double(Word(r, 5)), double(Word(r, 6)), double(Word(r, 7))};
            word += 4;
        }
        text.Options &= ~gdi::kTextGlyphIndex;  // the bytes are characters
        text.Text = DecodeAnsiText(r.Bytes(kRecordHeaderSize + 2 * word, length), State().Font.CharSet);
        word += (length + 1) / 2;
        if (WordCount(r) >= word + length)
            for (std::size_t i = 0; i < length; ++i)
                text.Dx.push_back(Word(r, word + i));
        gdi_.TextOut(text);
    }

    // DIBBitBlt and DIBStretchBlt; without a bitmap they carry one reserved word and paint the brush.
    void Blit(const TRecord& r, bool stretch)
    {
        const std::size_t sourceWords = stretch ? 4 : 2;
        const std::size_t noBitmapWords = 2 + sourceWords + 1 + 4;
        const bool hasBitmap = WordCount(r) != noBitmapWords;
        const std::size_t dest = 2 + sourceWords + (hasBitmap ? 0 : 1);
        const TRectD destRect = Rect(r, dest + 2, dest);
        if (!hasBitmap) {
            gdi_.PatBlt(destRect, DWord(r, 0));
            return;
        }
        std::optional<TBitmap32> image = DecodePackedDib(BytesFrom(r, dest + 4));
        if (!image)
            return;
        const TRectD source = stretch ? Rect(r, 4, 2) : Rect(r, 2, dest);
        gdi_.StretchBlt(*image, source, destRect, DWord(r, 0));
    }

    void StretchDib(const TRecord& r)
    {
        const auto dib = BytesFrom(r, 11);
        std::optional<TBitmap32> image = UWord(r, 2) == kDibPalColors ? std::nullopt : DecodePackedDib(dib);
        if (image)
            gdi_.StretchBlt(*image, DibSourceFromTop(dib, *image, Rect(r, 5, 3)), Rect(r, 9, 7), DWord(r, 0));
    }

    void SetDibToDevice(const TRecord& r)
    {
        const auto dib = BytesFrom(r, 9);
        std::optional<TBitmap32> image = UWord(r, 0) == kDibPalColors ? std::nullopt : DecodePackedDib(dib);
        if (image)
            gdi_.CopyToDevice(*image, DibSourceFromTop(dib, *image, Rect(r, 3, 5)), PointAt(r, 7));
    }

    TGdi& gdi_;
    TObjectTable objects_;
};

// The first window origin and extent of a plain metafile, which give its own size.
TRectD FirstWindow(std::span<const std::uint8_t> file, std::size_t firstRecord)
{
    std::optional<TPointD> origin, extent;
    ForEachRecord(file, firstRecord, [&](std::uint16_t function, const TRecord& r) {
        if (function == fn::kSetWindowOrg && !origin)
            origin = PointAt(r, 0);
        if (function == fn::kSetWindowExt && !extent)
            extent = PointAt(r, 0);
    });
    if (!extent || extent->X == 0 || extent->Y == 0)
        ThrowInvalidMetafile();
    const TPointD o = origin.value_or(TPointD{});
    return {o.X, o.Y, o.X + extent->X, o.Y + extent->Y};
}

int PixelsOf(double units, double unitsPerInch)
{
    return int(std::min(std::round(std::abs(units) * LogicalPixelsPerInch() / unitsPerInch), double(1 << 30)));
}

}  // namespace

bool IsWmf(std::span<const std::uint8_t> file)
{
    if (file.size() >= 4 && TRecord(file).U32(0) == kPlaceableKey)
        return true;
    if (file.size() < kHeaderSize)
        return false;
    const TRecord header(file);
    return (header.U16(0) == 1 || header.U16(0) == 2) && header.U16(2) == kHeaderWords;
}

TWmfPicture::TWmfPicture(std::span<const std::uint8_t> file) : file_(file)
{
    const TRecord start(file);
    const bool placeable = file.size() >= 4 && start.U32(0) == kPlaceableKey;
    const std::size_t headerAt = placeable ? kPlaceableHeaderSize : 0;
    if (file.size() < headerAt + kHeaderSize)
        ThrowInvalidMetafile();
    const TRecord header(file.subspan(headerAt));
    if ((header.U16(0) != 1 && header.U16(0) != 2) || header.U16(2) != kHeaderWords)
        ThrowInvalidMetafile();
    objectCount_ = header.U16(10);
    firstRecord_ = headerAt + kHeaderSize;
    if (placeable) {
        window_ = {double(start.S16(6)), double(start.S16(8)), double(start.S16(10)), double(start.S16(12))};
        const std::uint16_t unitsPerInch = start.U16(14);
        if (unitsPerInch == 0)
            ThrowInvalidMetafile();
        width_ = PixelsOf(window_.Width(), unitsPerInch);
        height_ = PixelsOf(window_.Height(), unitsPerInch);
    } else {
        window_ = FirstWindow(file, firstRecord_);
        width_ = int(std::abs(window_.Width()));
        height_ = int(std::abs(window_.Height()));
    }
    if (width_ == 0 || height_ == 0)
        ThrowInvalidMetafile();
}

void TWmfPicture::Play(TBitmap32& target, TColor32 background) const
{
    // Played as into a rectangle of the picture's size: the window given by the header fills it.
    TDeviceContext dc({}, {LogicalPixelsPerInch() / 25.4, LogicalPixelsPerInch() / 25.4});
    TDcState& state = dc.State();
    state.MapMode = gdi::kMapAnisotropic;
    state.WindowOrg = {window_.Left, window_.Top};
    dc.SetWindowExt({window_.Width(), window_.Height()});
    dc.SetViewportExt({double(width_), double(height_)});
    TGdiCanvas canvas(target, background);
    TGdi gdi(dc, canvas);
    TWmfPlayer player(gdi, objectCount_);
    ForEachRecord(file_, firstRecord_, [&](std::uint16_t function, const TRecord& r) {
        canvas.Charge(1);
        player.Play(function, r);
    });
}

}  // namespace licytex
