#include "batch/StoredSettings.h"

#include "engine/formats/FileFormatList.h"

namespace licytex {
namespace {

using namespace stored;

int ReadOrDefault(const TPrivateProfile& file, const TRangedSetting& setting)
{
    return ReadInRange(file, setting).value_or(setting.Default);
}

// The first ticked of the four naming radio buttons, tested in the wizard's order.
TNamingScheme ReadNamingScheme(const TPrivateProfile& file)
{
    struct TRadio {
        const TSetting<bool>& Setting;
        TNamingScheme Scheme;
    };
    const TRadio radios[] = {
        {kOriginal, TNamingScheme::Original},
        {kDate, TNamingScheme::Date},
        {kCustom, TNamingScheme::Custom},
        {kOriginalFileName, TNamingScheme::OriginalFileName},
    };
    for (const TRadio& radio : radios)
        if (Read(file, radio.Setting))
            return radio.Scheme;
    return TNamingScheme::None;
}

// An index outside the format table leaves no type chosen, which the job refuses as the wizard's does.
std::optional<std::string> ReadOutputType(const TPrivateProfile& file)
{
    if (!Read(file, kChangeExt))
        return std::nullopt;
    const auto& rows = FileFormatList().Rows();
    const int index = Read(file, kExtension);
    return index >= 0 && std::size_t(index) < rows.size() ? rows[std::size_t(index)].Extension : std::string();
}

TNamingOptions ReadNaming(const TPrivateProfile& file)
{
    TNamingOptions naming;
    naming.Scheme = ReadNamingScheme(file);
    naming.CustomName = Read(file, kCustomFileName);
    naming.Folder = Read(file, kOutputFolder);
    naming.SaveToSourceFolder = Read(file, kOriginLocation);
    return naming;
}

TWatermarkSettings ReadWatermark(const TPrivateProfile& file)
{
    TWatermarkSettings watermark = FirstStartWatermark();
    watermark.LogoFile = Read(file, kLogoPath);
    if (Read(file, kTransparent))
        watermark.KeyColor = TColor(Read(file, kKeyColor));
    watermark.LogoAlpha = LogoAlphaOfLevel(ReadOrDefault(file, kBrightening));
    watermark.Kind = Read(file, kTextMode) ? wkText : wkLogo;
    watermark.Text = Read(file, kText);
    watermark.TextColor = TColor(Read(file, kTextColor));
    // An empty name keeps the default, as the wizard's font list keeps what it shows.
    if (std::string font = Read(file, kTextFont); !font.empty())
        watermark.FontName = std::move(font);
    watermark.FontSize = ReadOrDefault(file, kTextSize);
    watermark.BeforeResize = Read(file, kBeforeResize);
    watermark.Location = WatermarkLocationOf(Read(file, kLocation));
    return watermark;
}

}  // namespace

TBatchSettings ReadBatchSettings(const TPrivateProfile& file)
{
    TBatchSettings settings;
    settings.Naming = ReadNaming(file);
    settings.OutputType = ReadOutputType(file);
    settings.RescaleToFit = Read(file, kScale);
    settings.MaxWidth = ReadOrDefault(file, kWidth);
    settings.MaxHeight = ReadOrDefault(file, kHeight);
    settings.Watermark = ReadWatermark(file);
    settings.Fitting = Read(file, kBestPicture) ? TFitting::BestPicture : TFitting::Steps;
    settings.ViewSize = ReadOrDefault(file, kViewSize);
    return settings;
}

}  // namespace licytex
