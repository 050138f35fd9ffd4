#include "batch/SettingsLayout.h"

#include "batch/PrivateProfile.h"

namespace licytex::stored {

bool Read(const TPrivateProfile& file, const TSetting<bool>& setting)
{
    return file.ReadBool(setting.Section, setting.Name, setting.Default);
}

int Read(const TPrivateProfile& file, const TSetting<int>& setting)
{
    return file.ReadInteger(setting.Section, setting.Name, setting.Default);
}

std::string Read(const TPrivateProfile& file, const TSetting<std::string_view>& setting)
{
    return file.ReadString(setting.Section, setting.Name, setting.Default);
}

std::optional<int> ReadInRange(const TPrivateProfile& file, const TRangedSetting& setting)
{
    const int value = file.ReadInteger(setting.Section, setting.Name, setting.Default);
    if (value < setting.Range.Minimum || value > setting.Range.Maximum)
        return std::nullopt;
    return value;
}

void Write(TPrivateProfile& file, const TSetting<bool>& setting, bool value)
{
    file.WriteBool(setting.Section, setting.Name, value);
}

void Write(TPrivateProfile& file, const TSetting<int>& setting, int value)
{
    file.WriteInteger(setting.Section, setting.Name, value);
}

void Write(TPrivateProfile& file, const TSetting<std::string_view>& setting, std::string_view value)
{
    file.WriteString(setting.Section, setting.Name, value);
}

void Write(TPrivateProfile& file, const TRangedSetting& setting, int value)
{
    file.WriteInteger(setting.Section, setting.Name, value);
}

}  // namespace licytex::stored
