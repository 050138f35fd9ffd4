#include "batch/StoredSettings.h"

#include "engine/formats/FileFormatList.h"

namespace licytex {
namespace {

using namespace stored;

constexpr int kDefaultBrighteningLevel = 50;
constexpr TColor kDefaultKeyColor = 0x000000;  // black

int ReadInRange(const TPrivateProfile& file, const char* section, const char* key, int fallback, TRange range)
{
    const int value = file.ReadInteger(section, key, fallback);
    return value >= range.Minimum && value <= range.Maximum ? value : fallback;
}

// The first ticked of the four naming radio buttons, tested in the wizard's order.
TNamingScheme ReadNamingScheme(const TPrivateProfile& file)
{
    struct TRadio {
        const char* Key;
        bool Fallback;
        TNamingScheme Scheme;
    };
    constexpr TRadio kRadios[] = {
        {kOriginal, false, TNamingScheme::Original},
        {kDate, true, TNamingScheme::Date},
        {kCustom, false, TNamingScheme::Custom},
        {kOriginalFileName, false, TNamingScheme::OriginalFileName},
    };
    for (const TRadio& radio : kRadios)
        if (file.ReadBool(kOutput, radio.Key, radio.Fallback))
            return radio.Scheme;
    return TNamingScheme::None;
}

// An index outside the format table leaves no type chosen, which the job refuses as the wizard's does.
std::optional<std::string> ReadOutputType(const TPrivateProfile& file)
{
    if (!file.ReadBool(kOutput, kChangeExt, false))
        return std::nullopt;
    const auto& rows = FileFormatList().Rows();
    const int index = file.ReadInteger(kOutput, kExtension, 0);
    return index >= 0 && std::size_t(index) < rows.size() ? rows[std::size_t(index)].Extension : std::string();
}

TNamingOptions ReadNaming(const TPrivateProfile& file)
{
    TNamingOptions naming;
    naming.Scheme = ReadNamingScheme(file);
    naming.CustomName = file.ReadString(kOutput, kCustomFileName, "");
    naming.Folder = file.ReadString(kOutput, kOutputFolder, "");
    naming.SaveToSourceFolder = file.ReadBool(kOutput, kOriginLocation, true);
    return naming;
}

TWatermarkSettings ReadWatermark(const TPrivateProfile& file)
{
    TWatermarkSettings watermark;
    watermark.LogoFile = file.ReadString(kPlagiat, kLogoPath, "");
    if (file.ReadBool(kPlagiat, kTransparent, false))
        watermark.KeyColor = TColor(file.ReadInteger(kPlagiat, kKeyColor, int(kDefaultKeyColor)));
    watermark.LogoAlpha =
        LogoAlphaOfLevel(ReadInRange(file, kPlagiat, kBrightening, kDefaultBrighteningLevel, kBrighteningLevel));
    watermark.Kind = file.ReadBool(kPlagiat, kTextMode, true) ? wkText : wkLogo;
    watermark.Text = file.ReadString(kPlagiat, kText, watermark.Text);
    watermark.TextColor = TColor(file.ReadInteger(kPlagiat, kTextColor, int(watermark.TextColor)));
    if (std::string font = file.ReadString(kPlagiat, kTextFont, watermark.FontName); !font.empty())
        watermark.FontName = std::move(font);
    watermark.FontSize = ReadInRange(file, kPlagiat, kTextSize, watermark.FontSize, kFontSize);
    watermark.BeforeResize = file.ReadBool(kPlagiat, kBeforeResize, false);
    const int location = file.ReadInteger(kPlagiat, kLocation, wlTopLeft);
    watermark.Location = location >= wlTopLeft && location <= wlBottomRight ? TWatermarkLocation(location) : wlTopLeft;
    return watermark;
}

}  // namespace

TBatchSettings ReadBatchSettings(const TPrivateProfile& file)
{
    TBatchSettings settings;
    settings.Naming = ReadNaming(file);
    settings.OutputType = ReadOutputType(file);
    settings.RescaleToFit = file.ReadBool(kRescale, kScale, true);
    settings.MaxWidth = ReadInRange(file, kRescale, kWidth, settings.MaxWidth, kSizeBound);
    settings.MaxHeight = ReadInRange(file, kRescale, kHeight, settings.MaxHeight, kSizeBound);
    settings.Watermark = ReadWatermark(file);
    return settings;
}

}  // namespace licytex
