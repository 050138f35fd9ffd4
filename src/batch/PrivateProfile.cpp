#include "batch/PrivateProfile.h"

#include "engine/core/AsciiCase.h"
#include "engine/core/ImageError.h"
#include "engine/io/FileIO.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>

namespace licytex {
namespace {

constexpr std::string_view kBlanks = " \t\r";

std::string_view Trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The name of a "[name]" line, or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view line)
{
    line = Trimmed(line);
    if (line.size() < 2 || line.front() != '[')
        return std::nullopt;
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return Trimmed(line.substr(1, close - 1));
}

std::string_view Unquoted(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::optional<int> ParseInteger(std::string_view text)
{
    int base = 10;
    bool negative = false;
    if (text.starts_with('-')) {
        negative = true;
        text.remove_prefix(1);
    }
    if (text.size() > 2 && (text.starts_with("0x") || text.starts_with("0X"))) {
        base = 16;
        text.remove_prefix(2);
    } else if (text.size() > 1 && text.starts_with('$')) {
        base = 16;
        text.remove_prefix(1);
    }
    std::uint32_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    // Hexadecimal values wrap into 32 bits as stored colours do; decimal ones must fit.
    if (base == 10 && magnitude > (negative ? 2147483648u : 2147483647u))
        return std::nullopt;
    const std::uint32_t value = negative ? 0u - magnitude : magnitude;
    return std::int32_t(value);
}

}  // namespace

TPrivateProfile TPrivateProfile::Load(const std::string& path)
{
    try {
        const TByteStream bytes = ReadWholeFile(path);
        return Parse({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    } catch (const EImageError&) {
        return {};
    }
}

TPrivateProfile TPrivateProfile::Parse(std::string_view text)
{
    TPrivateProfile profile;
    profile.crlf_ = text.find("\r\n") != std::string::npos;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        profile.lines_.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return profile;
}

std::optional<std::size_t> TPrivateProfile::FindSection(std::string_view section) const
{
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (const auto name = SectionName(lines_[i]); name && EqualsIgnoringAsciiCase(*name, section))
            return i;
    return std::nullopt;
}

std::size_t TPrivateProfile::SectionEnd(std::size_t header) const
{
    std::size_t end = header + 1;
    while (end < lines_.size() && !SectionName(lines_[end]))
        ++end;
    return end;
}

std::optional<TPrivateProfile::TKeyLine> TPrivateProfile::FindKey(std::string_view section, std::string_view key) const
{
    const auto header = FindSection(section);
    if (!header)
        return std::nullopt;
    const std::size_t end = SectionEnd(*header);
    for (std::size_t i = *header + 1; i < end; ++i) {
        const std::string_view line = lines_[i];
        const std::size_t equals = line.find('=');
        if (equals != std::string_view::npos && EqualsIgnoringAsciiCase(Trimmed(line.substr(0, equals)), Trimmed(key)))
            return TKeyLine{i, line.substr(equals + 1)};
    }
    return std::nullopt;
}

bool TPrivateProfile::KeyExists(std::string_view section, std::string_view key) const
{
    return FindKey(section, key).has_value();
}

std::string TPrivateProfile::ReadString(std::string_view section, std::string_view key, std::string_view fallback) const
{
    const auto found = FindKey(section, key);
    const std::string_view value = found ? Unquoted(Trimmed(found->Value)) : fallback;
    return std::string(value.substr(0, kMaxValueLength));
}

int TPrivateProfile::ReadInteger(std::string_view section, std::string_view key, int fallback) const
{
    const auto found = FindKey(section, key);
    if (!found)
        return fallback;
    return ParseInteger(Trimmed(found->Value)).value_or(fallback);
}

bool TPrivateProfile::ReadBool(std::string_view section, std::string_view key, bool fallback) const
{
    return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

std::string TPrivateProfile::NewLine(std::string text) const { return crlf_ ? text + '\r' : text; }

void TPrivateProfile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string line = NewLine(std::string(key) + "=" + std::string(value));
    if (const auto found = FindKey(section, key)) {
        lines_[found->Index] = line;
        return;
    }
    if (const auto header = FindSection(section)) {
        // After the section's last non-blank line, so that a blank line before the next section stays.
        std::size_t at = SectionEnd(*header);
        while (at > *header + 1 && Trimmed(lines_[at - 1]).empty())
            --at;
        lines_.insert(lines_.begin() + std::ptrdiff_t(at), line);
        return;
    }
    if (!lines_.empty() && !Trimmed(lines_.back()).empty())
        lines_.push_back(NewLine(""));
    lines_.push_back(NewLine("[" + std::string(section) + "]"));
    lines_.push_back(line);
}

void TPrivateProfile::WriteInteger(std::string_view section, std::string_view key, int value)
{
    WriteString(section, key, std::to_string(value));
}

void TPrivateProfile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

std::string TPrivateProfile::Text() const
{
    std::string text;
    for (const std::string& line : lines_)
        text += line + '\n';
    return text;
}

void TPrivateProfile::Save(const std::string& path) const
{
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    const std::string text = Text();
    try {
        WriteFileReplacing(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    } catch (const EImageError&) {
        throw EImageError("Unable to write to " + path);
    }
}

std::string SettingsFilePath()
{
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    std::string folder;
    if (configHome && configHome[0] == '/')
        folder = configHome;
    else if (home && home[0] != '\0')
        folder = std::string(home) + "/.config";
    return folder + "/LicytexResizer/LicytexResizer.ini";
}

}  // namespace licytex
