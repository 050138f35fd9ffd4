#pragma once

#include "batch/Budgets.h"
#include "batch/SettingsLayout.h"
#include "batch/TargetName.h"
#include "engine/core/Color32.h"
#include "engine/job/ImageProcessor.h"

#include <cstdint>
#include <optional>
#include <string>

namespace licytex {

// The logo's alpha for the wizard's "Poziom rozjaśnienia" level, a percentage of opacity.
constexpr int LogoAlphaOfLevel(int levelPercent) { return (levelPercent * 255 + 50) / 100; }

// The watermark of the wizard's first start, which a run without settings stamps too.
inline TWatermarkSettings FirstStartWatermark()
{
    return {.BeforeResize = stored::kBeforeResize.Default,
            .Kind = stored::kTextMode.Default ? wkText : wkLogo,
            .Text = std::string(stored::kText.Default),
            .FontName = std::string(stored::kTextFont.Default),
            .FontSize = stored::kTextSize.Default,
            .TextColor = TColor(stored::kTextColor.Default),
            .LogoFile = std::string(stored::kLogoPath.Default),
            .LogoAlpha = LogoAlphaOfLevel(stored::kBrightening.Default),
            .KeyColor = std::nullopt,
            .Location = TWatermarkLocation(stored::kLocation.Default)};
}

// What every picture of a run shares; the defaults are those of the wizard's first start.
struct TBatchSettings {
    TNamingOptions Naming;
    std::optional<std::string> OutputType;  // the extension to write, without its dot; none keeps the source's
    int MaxWidth = stored::kWidth.Default;
    int MaxHeight = stored::kHeight.Default;
    bool RescaleToFit = stored::kScale.Default;
    TWatermarkSettings Watermark = FirstStartWatermark();
    TFitting Fitting = stored::kBestPicture.Default ? TFitting::BestPicture : TFitting::Steps;
    int ViewSize = stored::kViewSize.Default;  // the long side the best picture is judged at

    bool operator==(const TBatchSettings&) const = default;
};

// One picture of a run with its own choices.
struct TBatchRow {
    std::string FilePath;
    std::int32_t TargetSize = kSmallTargetSize;
    bool Watermark = false;

    bool operator==(const TBatchRow&) const = default;
};

// Sets the job up for the row at rowNumber (from 1) of a run on the given "yyyy-MM-dd" date.
void ConfigureProcessor(TImageProcessor& job, const TBatchSettings& settings, const TBatchRow& row, int rowNumber,
                        const std::string& date);

// Whether files of the type (an extension without its dot) are written as JPEG, which the best picture needs.
bool WritesJpeg(const std::string& extension);

// Why no file can be written under these names: no naming scheme, a folder destination without a folder,
// or a custom name that could leave the folder. None when files can be.
std::optional<std::string> DestinationProblem(const TNamingOptions& naming);

// Works the configured job's file out without writing it. A DestinationProblem fails as a picture error, as
// it would when writing there.
void ComputeJob(TImageProcessor& job, const TBatchSettings& settings);
// ComputeJob, then writes the file.
void ExecuteJob(TImageProcessor& job, const TBatchSettings& settings);
// ComputeJob, then meets what writing the file would fail with, writing nothing.
void RehearseJob(TImageProcessor& job, const TBatchSettings& settings);

// Whether the configured job would write over its own source file.
bool ReplacesSource(const TImageProcessor& job, const TBatchRow& row);

// The conversion log's lines for one picture.
std::string StartedLine(const std::string& sourceFile);  // "Konwersja: <name>...", its name a PrintableName
// "Konwersja zakończona. Atrybuty nowego pliku to WxH", and ", jakość JPEG Q" for the best picture.
std::string FinishedLine(const TImageProcessor& job);
std::string FinishedLine(int width, int height, std::optional<int> quality);
std::string FailedLine(const std::string& message);    // "Błąd:<message>", the message a PrintableText
inline constexpr char kPictureSeparatorLine[] = "\r";  // ends a converted picture's entry

}  // namespace licytex
