#pragma once

#include "batch/BatchJob.h"
#include "batch/PrivateProfile.h"

namespace licytex {

// Sections and keys of the wizard's settings file.
namespace stored {

inline constexpr char kOutput[] = "Output";
inline constexpr char kRescale[] = "Rescale";
inline constexpr char kPlagiat[] = "Plagiat";

// [Output]
inline constexpr char kOriginal[] = "Original";
inline constexpr char kDate[] = "Date";
inline constexpr char kCustom[] = "Custom";
inline constexpr char kOriginalFileName[] = "NoChange";
inline constexpr char kCustomFileName[] = "CustomFileName";
inline constexpr char kOutputFolder[] = "OutputFolder";
inline constexpr char kOriginLocation[] = "OriginLocation";
inline constexpr char kChangeExt[] = "ChangeExt";
inline constexpr char kExtension[] = "Extenstion";  // misspelt in every file ever written

// [Rescale]
inline constexpr char kScale[] = "Scale";
inline constexpr char kWidth[] = "X";
inline constexpr char kHeight[] = "Y";

// [Plagiat]
inline constexpr char kLogoPath[] = "LogoPath";
inline constexpr char kTransparent[] = "Transparent";
inline constexpr char kKeyColor[] = "Color";
inline constexpr char kBrightening[] = "Jasnosc";
inline constexpr char kTextMode[] = "Napis";
inline constexpr char kText[] = "Text";
inline constexpr char kTextColor[] = "TextColor";
inline constexpr char kTextFont[] = "TextFont";
inline constexpr char kTextSize[] = "TextSize";
inline constexpr char kBeforeResize[] = "PutBeforeResize";
inline constexpr char kLocation[] = "Location";

// The ranges of the wizard's spin boxes, which the terminal tool's options keep too.
struct TRange {
    int Minimum;
    int Maximum;
};
inline constexpr TRange kSizeBound{1, 4000};
inline constexpr TRange kBrighteningLevel{1, 100};
inline constexpr TRange kFontSize{6, 100};

}  // namespace stored

// The run settings the wizard saved, without its window. Missing keys give the first-start
// defaults; a number outside what its control accepts gives the key's default.
TBatchSettings ReadBatchSettings(const TPrivateProfile& file);

}  // namespace licytex
