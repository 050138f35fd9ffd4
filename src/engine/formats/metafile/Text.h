#pragma once

// Text output of metafiles: fonts found through fontconfig and drawn by cairo without antialiasing,
// so that both passes of a picture agree on every pixel of the glyphs.

#include "engine/formats/metafile/DeviceContext.h"
#include "engine/formats/metafile/GdiCanvas.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace licytex {

namespace gdi {
constexpr std::uint32_t kTextOpaque = 0x02, kTextClipped = 0x04, kTextGlyphIndex = 0x10;
constexpr std::uint32_t kAlignUpdateCp = 1, kAlignHorizontalMask = 6, kAlignRight = 2, kAlignCenter = 6,
                        kAlignVerticalMask = 24, kAlignBottom = 8, kAlignBaseline = 24;
}  // namespace gdi

// One TextOut or ExtTextOut call.
struct TTextOut {
    TPointD Reference;           // logical
    std::u32string Text;         // characters, or glyph indices with kTextGlyphIndex
    std::vector<double> Dx;      // logical distance from each character to the next; empty: the font's advances
    std::uint32_t Options = 0;   // ETO_* flags
    std::optional<TRectD> Rect;  // logical, for kTextOpaque and kTextClipped
};

// Draws the text with the context's font, colours, alignment and background mode.
void DrawTextOut(TDeviceContext& dc, TGdiCanvas& canvas, const TTextOut& text);

// An 8-bit string in a font's character set (Central European and Western code pages; others as Latin-1).
std::u32string DecodeAnsiText(std::span<const std::uint8_t> bytes, std::uint8_t charSet);

}  // namespace licytex
