#pragma once

#include "engine/job/BestFit.h"

#include <optional>
#include <string>
#include <string_view>

namespace licytex {

class TPrivateProfile;

// The wizard's settings file, each setting once: its section and key, the value a missing key gives
// and, for a spin box's number, the range the box takes. The wizard, the run settings and the terminal
// tool all read the file through these, so a key or default cannot drift between them.
namespace stored {

struct TKeyName {
    std::string_view Section;
    std::string_view Name;
};

template <typename TValue>
struct TSetting : TKeyName {
    TValue Default;
};

struct TRange {
    int Minimum;
    int Maximum;
};

// Not a TSetting<int>, so that no reader can take the number without its range.
struct TRangedSetting : TKeyName {
    int Default;
    TRange Range;
};

inline constexpr std::string_view kOutput = "Output";
inline constexpr std::string_view kRescale = "Rescale";
inline constexpr std::string_view kPlagiat = "Plagiat";
inline constexpr std::string_view kInterface = "Interface";
inline constexpr std::string_view kFitting = "Fitting";

// [Output]. The naming scheme is the first ticked of the four radio buttons, in this order.
inline constexpr TSetting<bool> kOriginal{{kOutput, "Original"}, false};
inline constexpr TSetting<bool> kDate{{kOutput, "Date"}, true};
inline constexpr TSetting<bool> kCustom{{kOutput, "Custom"}, false};
inline constexpr TSetting<bool> kOriginalFileName{{kOutput, "NoChange"}, false};
inline constexpr TSetting<std::string_view> kCustomFileName{{kOutput, "CustomFileName"}, ""};
inline constexpr TSetting<std::string_view> kOutputFolder{{kOutput, "OutputFolder"}, ""};
inline constexpr TSetting<bool> kOriginLocation{{kOutput, "OriginLocation"}, true};
inline constexpr TSetting<bool> kChangeExt{{kOutput, "ChangeExt"}, false};
// The row of the output type list; misspelt in every file ever written.
inline constexpr TSetting<int> kExtension{{kOutput, "Extenstion"}, 0};
// The add-images dialog's first folder; a missing key gives the home folder.
inline constexpr TKeyName kLastFolder{kOutput, "LastFolder"};

// [Rescale]
inline constexpr TSetting<bool> kNoRescale{{kRescale, "NoChange"}, true};
inline constexpr TSetting<bool> kScale{{kRescale, "Scale"}, true};
inline constexpr TRangedSetting kWidth{{kRescale, "X"}, 400, {1, 4000}};
inline constexpr TRangedSetting kHeight{{kRescale, "Y"}, 400, {1, 4000}};

// [Plagiat], the watermark. Colours are stored as 0x00BBGGRR.
inline constexpr TSetting<std::string_view> kLogoPath{{kPlagiat, "LogoPath"}, ""};
inline constexpr TSetting<bool> kTransparent{{kPlagiat, "Transparent"}, false};
inline constexpr TSetting<int> kKeyColor{{kPlagiat, "Color"}, 0x000000};  // black
inline constexpr TRangedSetting kBrightening{{kPlagiat, "Jasnosc"}, 50, {1, 100}};
inline constexpr TSetting<bool> kTextMode{{kPlagiat, "Napis"}, true};
inline constexpr TSetting<bool> kLogoMode{{kPlagiat, "Logo"}, false};
inline constexpr TSetting<std::string_view> kText{{kPlagiat, "Text"}, "licytex"};
inline constexpr TSetting<int> kTextColor{{kPlagiat, "TextColor"}, 0x0000FF};  // red
inline constexpr TSetting<std::string_view> kTextFont{{kPlagiat, "TextFont"}, "Arial"};
inline constexpr TRangedSetting kTextSize{{kPlagiat, "TextSize"}, 10, {6, 100}};
inline constexpr TSetting<bool> kBeforeResize{{kPlagiat, "PutBeforeResize"}, false};
inline constexpr TSetting<int> kLocation{{kPlagiat, "Location"}, 0};  // top left

// [Interface], the window. Its bounds have no default: without all four the window is centred.
inline constexpr TKeyName kWindowLeft{kInterface, "Left"};
inline constexpr TKeyName kWindowTop{kInterface, "Top"};
inline constexpr TKeyName kWindowHeight{kInterface, "Height"};
inline constexpr TKeyName kWindowWidth{kInterface, "Width"};
inline constexpr TSetting<int> kListHeight{{kInterface, "ListaPlikowHeight"}, 160};

// [Fitting], a section of this program's own: how files are fitted into their budgets.
inline constexpr TSetting<bool> kBestPicture{{kFitting, "BestPicture"}, false};
inline constexpr TRangedSetting kViewSize{{kFitting, "ViewSize"}, kDefaultViewSize, {kMinViewSize, kMaxViewSize}};

bool Read(const TPrivateProfile& file, const TSetting<bool>& setting);
int Read(const TPrivateProfile& file, const TSetting<int>& setting);
std::string Read(const TPrivateProfile& file, const TSetting<std::string_view>& setting);
// The stored number, or the default for a missing key; nothing when the range does not take it.
std::optional<int> ReadInRange(const TPrivateProfile& file, const TRangedSetting& setting);

void Write(TPrivateProfile& file, const TSetting<bool>& setting, bool value);
void Write(TPrivateProfile& file, const TSetting<int>& setting, int value);
void Write(TPrivateProfile& file, const TSetting<std::string_view>& setting, std::string_view value);
void Write(TPrivateProfile& file, const TRangedSetting& setting, int value);

}  // namespace stored
}  // namespace licytex
