/*
 * Decodes UTF-8 one sequence at a time: DecodeUtf8 walks a whole text and WellFormedSequenceLength
 * measures its start, both relying on DecodeCodePoint, which reports malformed bytes with length
 * 0.
 */
#include "engine/text/Utf8.h"

#include <algorithm>

namespace licytex {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

struct TDecodedCodePoint {
    char32_t CodePoint;
    std::size_t Length;  // 0 when the bytes start no well-formed sequence
};

// Reads bytes[0] unchecked, so both callers make sure that bytes is not empty.
TDecodedCodePoint DecodeCodePoint(std::string_view bytes)
{
    constexpr TDecodedCodePoint kInvalid{kReplacementCharacter, 0};
    constexpr char32_t kShortestForLength[] = {0, 0, 0x80, 0x800, 0x10000};
    const unsigned lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80)
        return {lead, 1};
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || bytes.size() < length)
        return kInvalid;
    // Keeps the lead byte's payload bits. For E2 82 AC the mask is 0x0F, and the value grows from
    // 0x2 to 0x82 to 0x20AC.
    char32_t codePoint = lead & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned next = static_cast<unsigned char>(bytes[i]);
        if ((next & 0xC0) != 0x80)
            return kInvalid;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    // Refuses overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must reach.
    if (codePoint < kShortestForLength[length] || codePoint > 0x10FFFF || surrogate)
        return kInvalid;
    return {codePoint, length};
}

}  // namespace

std::u32string DecodeUtf8(std::string_view text)
{
    std::u32string codePoints;
    for (std::size_t i = 0; i < text.size();) {
        const TDecodedCodePoint decoded = DecodeCodePoint(text.substr(i));
        codePoints.push_back(decoded.CodePoint);
        // A malformed start still advances one byte, so the loop ends: E2 82 41 gives U+FFFD
        // twice, then "A".
        i += std::max<std::size_t>(decoded.Length, 1);
    }
    return codePoints;
}

std::size_t WellFormedSequenceLength(std::string_view bytes)
{
    return bytes.empty() ? 0 : DecodeCodePoint(bytes).Length;
}

}  // namespace licytex
