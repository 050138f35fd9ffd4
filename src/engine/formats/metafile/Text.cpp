#include "engine/formats/metafile/Text.h"

#include "engine/text/FontLookup.h"
#include "engine/text/TextRenderer.h"

#include <cairo-ft.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <utility>

namespace licytex {
namespace {

constexpr std::uint8_t kEastEuropeCharSet = 238;
// 0x80 to 0xFF of Windows-1250; Windows-1252 differs from Latin-1 only from 0x80 to 0x9F.
constexpr std::array<char16_t, 128> kCodePage1250{
    0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021, 0xFFFD, 0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9};
constexpr std::array<char16_t, 32> kCodePage1252{0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                                 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// A font's size is capped here: larger glyphs only come from hostile files and cost their area each.
constexpr double kMaxEmPixels = 4096;
constexpr int kDefaultFontPoints = 12;
constexpr int kPointsPerInch = 72;
constexpr int kBoldWeight = 600;

using TScaledFont = std::unique_ptr<cairo_scaled_font_t, decltype(&cairo_scaled_font_destroy)>;
using TFontFace = std::unique_ptr<cairo_font_face_t, decltype(&cairo_font_face_destroy)>;

// The cairo face of a font file, opened once and kept for the life of the process (there are only as
// many as fonts installed); null when the file does not load.
cairo_font_face_t* FaceOfFile(const TFontFile& file)
{
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    static const FT_Library library = [] {
        FT_Library opened = nullptr;
        return FT_Init_FreeType(&opened) == 0 ? opened : nullptr;
    }();
    static auto* const faces = new std::map<TFontFile, cairo_font_face_t*>;
    if (const auto found = faces->find(file); found != faces->end())
        return found->second;
    cairo_font_face_t* face = nullptr;
    FT_Face freeTypeFace = nullptr;
    if (library && FT_New_Face(library, file.Path.c_str(), file.Index, &freeTypeFace) == 0) {
        face = cairo_ft_font_face_create_for_ft_face(freeTypeFace, 0);
        if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
            cairo_font_face_destroy(face);
            FT_Done_Face(freeTypeFace);
            face = nullptr;
        }
    }
    faces->emplace(file, face);
    return face;
}

// A new reference to the face of the font.
TFontFace FaceOf(const TFont& font)
{
    const std::optional<TFontFile> file =
        FindFontFile({font.FaceName.substr(0, font.FaceName.find('\0')), font.Weight >= kBoldWeight, font.Italic});
    cairo_font_face_t* face = file ? FaceOfFile(*file) : nullptr;
    return TFontFace(face ? cairo_font_face_reference(face) : nullptr, &cairo_font_face_destroy);
}

TScaledFont ScaledFont(cairo_font_face_t* face, double emPixels, double angle)
{
    cairo_matrix_t fontMatrix, identity;
    cairo_matrix_init_scale(&fontMatrix, emPixels, emPixels);
    cairo_matrix_rotate(&fontMatrix, -angle);
    cairo_matrix_init_identity(&identity);
    const std::unique_ptr<cairo_font_options_t, decltype(&cairo_font_options_destroy)> options(
        cairo_font_options_create(), &cairo_font_options_destroy);
    cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_NONE);
    TScaledFont font(cairo_scaled_font_create(face, &fontMatrix, &identity, options.get()), &cairo_scaled_font_destroy);
    if (cairo_scaled_font_status(font.get()) != CAIRO_STATUS_SUCCESS)
        font.reset();
    return font;
}

// The em in device pixels: a negative height is the em, a positive one the cell (ascent + descent).
double EmPixels(cairo_font_face_t* face, const TFont& font, double verticalScale)
{
    if (font.Height == 0)
        return double(kDefaultFontPoints * LogicalPixelsPerInch()) / kPointsPerInch;
    const double pixels = std::abs(font.Height) * verticalScale;
    if (font.Height < 0 || !(pixels > 0))
        return pixels;
    const TScaledFont unit = ScaledFont(face, 1, 0);
    cairo_font_extents_t extents{};
    if (unit)
        cairo_scaled_font_extents(unit.get(), &extents);
    return extents.ascent + extents.descent > 0 ? pixels / (extents.ascent + extents.descent) : pixels;
}

double Length(TPointD v) { return std::hypot(v.X, v.Y); }
TPointD Scaled(TPointD v, double k) { return {v.X * k, v.Y * k}; }
TPointD Plus(TPointD a, TPointD b) { return {a.X + b.X, a.Y + b.Y}; }

struct TLaidOutText {
    std::vector<cairo_glyph_t> Glyphs;  // positions relative to the start of the baseline
    TPointD Advance;                    // from the start to the end of the baseline
};

std::vector<unsigned long> GlyphIndices(cairo_scaled_font_t* font, const TTextOut& text)
{
    std::vector<unsigned long> indices(text.Text.begin(), text.Text.end());
    if (text.Options & gdi::kTextGlyphIndex)
        return indices;
    FT_Face face = cairo_ft_scaled_font_lock_face(font);
    if (!face)
        return std::vector<unsigned long>(indices.size(), 0);
    for (unsigned long& index : indices)
        index = FT_Get_Char_Index(face, FT_ULong(index));
    cairo_ft_scaled_font_unlock_face(font);
    return indices;
}

TLaidOutText LayOut(cairo_scaled_font_t* font, const TTextOut& text, TPointD direction, double dxScale)
{
    TLaidOutText laidOut;
    const std::vector<unsigned long> indices = GlyphIndices(font, text);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        laidOut.Glyphs.push_back({indices[i], laidOut.Advance.X, laidOut.Advance.Y});
        TPointD advance;
        if (i < text.Dx.size()) {
            advance = Scaled(direction, text.Dx[i] * dxScale);
        } else {
            cairo_text_extents_t extents;
            cairo_scaled_font_glyph_extents(font, &laidOut.Glyphs.back(), 1, &extents);
            advance = {extents.x_advance, extents.y_advance};
        }
        laidOut.Advance = Plus(laidOut.Advance, advance);
    }
    return laidOut;
}

// Where the baseline starts, from the reference point, the alignment and the run's advance.
TPointD BaselineStart(TPointD reference, std::uint32_t align, TPointD advance, TPointD down,
                      const cairo_font_extents_t& extents)
{
    TPointD start = reference;
    switch (align & gdi::kAlignHorizontalMask) {
    case gdi::kAlignRight:
        start = Plus(start, Scaled(advance, -1));
        break;
    case gdi::kAlignCenter:
        start = Plus(start, Scaled(advance, -0.5));
        break;
    }
    switch (align & gdi::kAlignVerticalMask) {
    case gdi::kAlignBaseline:
        return start;
    case gdi::kAlignBottom:
        return Plus(start, Scaled(down, -extents.descent));
    default:
        return Plus(start, Scaled(down, extents.ascent));
    }
}

// The quadrilateral along the baseline from offset `from` to `to` below it (negative: above).
TPath Band(TPointD start, TPointD advance, TPointD down, double from, double to)
{
    TPath band;
    const TPointD a = Plus(start, Scaled(down, from)), b = Plus(start, Scaled(down, to));
    band.MoveTo(a);
    band.LineTo(Plus(a, advance));
    band.LineTo(Plus(b, advance));
    band.LineTo(b);
    band.Close();
    return band;
}

void DrawDecorations(TGdiCanvas& canvas, const TFont& font, TColor32 color, TPointD start, TPointD advance,
                     TPointD down, const cairo_font_extents_t& extents, double em)
{
    const double thickness = std::max(1.0, std::round(em / 16));
    const TFill fill{color, std::nullopt};
    if (font.Underline)
        canvas.Fill(Band(start, advance, down, extents.descent / 2, extents.descent / 2 + thickness), false, fill, {},
                    rop::kPatternCopy);
    if (font.StrikeOut)
        canvas.Fill(Band(start, advance, down, -extents.ascent / 3, -extents.ascent / 3 + thickness), false, fill, {},
                    rop::kPatternCopy);
}

}  // namespace

void DrawTextOut(TDeviceContext& dc, TGdiCanvas& canvas, const TTextOut& text)
{
    TDcState& state = dc.State();
    const TAffine toDevice = dc.ToDevice();
    if ((text.Options & gdi::kTextOpaque) && text.Rect)
        canvas.Fill(RectanglePath(MappedRect(toDevice, *text.Rect)), false, {state.BkColor, std::nullopt}, {},
                    rop::kPatternCopy);
    const TFontFace face = FaceOf(state.Font);
    if (!face || text.Text.empty())
        return;
    const double em = std::min(EmPixels(face.get(), state.Font, Length(toDevice.ApplyToVector({0, 1}))), kMaxEmPixels);
    const double angle = state.Font.Escapement / 10 * std::numbers::pi / 180;
    const TScaledFont font = ScaledFont(face.get(), std::isfinite(em) ? std::max(em, 1.0) : 1.0, angle);
    if (!font)
        return;
    cairo_font_extents_t extents;
    cairo_scaled_font_extents(font.get(), &extents);
    const TPointD direction{std::cos(angle), -std::sin(angle)}, down{std::sin(angle), std::cos(angle)};
    TLaidOutText laidOut = LayOut(font.get(), text, direction, Length(toDevice.ApplyToVector({1, 0})));

    const bool updateCp = (state.TextAlign & gdi::kAlignUpdateCp) != 0;
    const TPointD reference = updateCp ? state.Position : toDevice.Apply(text.Reference);
    const TPointD start = BaselineStart({std::round(reference.X), std::round(reference.Y)}, state.TextAlign,
                                        laidOut.Advance, down, extents);
    if (state.BkMode == gdi::kBkOpaque && !(text.Options & gdi::kTextOpaque))
        canvas.Fill(Band(start, laidOut.Advance, down, -extents.ascent, extents.descent), false,
                    {state.BkColor, std::nullopt}, {}, rop::kPatternCopy);
    for (cairo_glyph_t& glyph : laidOut.Glyphs) {
        glyph.x += start.X;
        glyph.y += start.Y;
    }
    std::optional<TRectD> clipRect;
    if ((text.Options & gdi::kTextClipped) && text.Rect)
        clipRect = MappedRect(toDevice, *text.Rect);
    canvas.DrawGlyphs(font.get(), laidOut.Glyphs, state.TextColor, clipRect);
    DrawDecorations(canvas, state.Font, state.TextColor, start, laidOut.Advance, down, extents, em);

    if (updateCp && (state.TextAlign & gdi::kAlignHorizontalMask) != gdi::kAlignCenter)
        state.Position =
            Plus(state.Position,
                 Scaled(laidOut.Advance, (state.TextAlign & gdi::kAlignHorizontalMask) == gdi::kAlignRight ? -1 : 1));
}

std::u32string DecodeAnsiText(std::span<const std::uint8_t> bytes, std::uint8_t charSet)
{
    std::u32string text;
    text.reserve(bytes.size());
    for (const std::uint8_t byte : bytes) {
        if (byte < 0x80)
            text.push_back(byte);
        else if (charSet == kEastEuropeCharSet)
            text.push_back(kCodePage1250[byte - 0x80]);
        else if (byte < 0xA0)
            text.push_back(kCodePage1252[byte - 0x80]);
        else
            text.push_back(byte);
    }
    return text;
}

}  // namespace licytex
