#pragma once

#include <compare>
#include <optional>
#include <string>
#include <vector>

namespace licytex {

struct TFontRequest {
    std::string Family;  // empty: fontconfig's default family
    bool Bold = false;
    bool Italic = false;

    auto operator<=>(const TFontRequest&) const = default;
};

struct TFontFile {
    std::string Path;
    int Index = 0;  // of the face in the file

    auto operator<=>(const TFontFile&) const = default;
};

// The program asks fontconfig through these two only, under one lock, so that it is used by one
// thread at a time.

// Fontconfig's best match among scalable fonts, so that a family that is not installed still gives
// a font; none when fontconfig has none. Each answer is asked for once.
std::optional<TFontFile> FindFontFile(const TFontRequest& request);

// The families the font configuration puts in the place of a family with a strong binding (such as
// "Arial" → "Liberation Sans"), best first; the weakly bound general fallbacks that every unknown
// family also gets are left out.
std::vector<std::string> StronglyBoundSubstitutes(const std::string& family);

}  // namespace licytex
