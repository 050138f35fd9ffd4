/*
 * Finds the font file for a family and style, and lists a family's configured substitutes, by
 * building fontconfig patterns and letting the configuration rewrite them. Both entry points take
 * the same mutex before they touch fontconfig, and it also guards the map of remembered answers.
 * FindFontFile goes to MatchFontFile only when that map has no entry for the request.
 */
#include "engine/text/FontLookup.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <memory>
#include <mutex>

namespace licytex {
namespace {

// A metafile may name any number of faces; past this many the answers start afresh.
constexpr std::size_t kMaxRememberedRequests = 256;

using TFcPattern = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;

std::mutex& FontconfigLock()
{
    static std::mutex mutex;
    return mutex;
}

// The caller holds the fontconfig lock.
std::optional<TFontFile> MatchFontFile(const TFontRequest& request)
{
    if (!FcInit())
        return std::nullopt;
    const TFcPattern pattern(FcPatternCreate(), &FcPatternDestroy);
    if (!pattern)
        return std::nullopt;
    if (!request.Family.empty())
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(request.Family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, request.Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, request.Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    // FcFontMatch expects a pattern that has been through both substitutions, the configuration's
    // rules first and the defaults for whatever is still unset second.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const TFcPattern match(FcFontMatch(nullptr, pattern.get(), &result), &FcPatternDestroy);
    FcChar8* path = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &path) != FcResultMatch)
        return std::nullopt;
    int index = 0;
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
    // path points into match, so the string is copied here before match is destroyed.
    return TFontFile{reinterpret_cast<const char*>(path), index};
}

}  // namespace

std::optional<TFontFile> FindFontFile(const TFontRequest& request)
{
    static std::map<TFontRequest, std::optional<TFontFile>> answers;
    const std::lock_guard lock(FontconfigLock());
    auto found = answers.find(request);
    if (found == answers.end()) {
        // The 257th distinct request empties the map and is then stored alone. A failed match is
        // remembered too, as an empty optional.
        if (answers.size() >= kMaxRememberedRequests)
            answers.clear();
        found = answers.emplace(request, MatchFontFile(request)).first;
    }
    return found->second;
}

std::vector<std::string> StronglyBoundSubstitutes(const std::string& family)
{
    const std::lock_guard lock(FontconfigLock());
    const TFcPattern pattern(FcPatternCreate(), &FcPatternDestroy);
    if (!pattern)
        return {};
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    std::vector<std::string> substitutes;
    FcValue value;
    FcValueBinding binding;
    // Value 0 is skipped, and the loop ends at the first index without a value. Every binding but
    // the weak one passes. The strings belong to the pattern, hence the copies.
    for (int i = 1; FcPatternGetWithBinding(pattern.get(), FC_FAMILY, i, &value, &binding) == FcResultMatch; ++i)
        if (binding != FcValueBindingWeak && value.type == FcTypeString)
            substitutes.emplace_back(reinterpret_cast<const char*>(value.u.s));
    return substitutes;
}

}  // namespace licytex
