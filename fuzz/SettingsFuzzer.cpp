// The settings file under libFuzzer: any bytes must load, keep every line on save, read as settings
// within their ranges and take a written key.
#include "batch/PrivateProfile.h"
#include "batch/StoredSettings.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace licytex;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    TPrivateProfile profile = TPrivateProfile::Parse(text);
    const std::string unchanged = profile.Text();
    Require(unchanged == (text.empty() || text.ends_with('\n') ? std::string(text) : std::string(text) + '\n'));

    const TBatchSettings settings = ReadBatchSettings(profile);
    Require(settings.MaxWidth >= 1 && settings.MaxWidth <= 4000 && settings.MaxHeight >= 1 &&
            settings.MaxHeight <= 4000);
    Require(settings.Watermark.FontSize >= 6 && settings.Watermark.FontSize <= 100);
    Require(settings.Watermark.Location >= wlTopLeft && settings.Watermark.Location <= wlBottomRight);
    Require(settings.Naming.CustomName.size() <= TPrivateProfile::kMaxValueLength);

    profile.WriteInteger(stored::kRescale, stored::kWidth, 500);
    Require(profile.ReadInteger(stored::kRescale, stored::kWidth, 0) == 500);
    Require(TPrivateProfile::Parse(profile.Text()).Text() == profile.Text());
    return 0;
}
