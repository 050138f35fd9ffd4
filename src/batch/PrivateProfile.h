#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace licytex {

// An INI file read and written key by key, as private-profile files are: sections and keys
// compare without regard to ASCII case, a written key replaces its value in place or is appended
// to its section, and every line the program does not write stays as it was.
class TPrivateProfile {
public:
    static constexpr std::size_t kMaxValueLength = 2047;

    TPrivateProfile() = default;
    // A missing or unreadable file reads as empty; reading never fails.
    static TPrivateProfile Load(const std::string& path);
    static TPrivateProfile Parse(std::string_view text);

    bool KeyExists(std::string_view section, std::string_view key) const;
    // The value without surrounding blanks or one pair of matching quotes, at most 2047 characters.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback) const;
    // Decimal, or hexadecimal after "0x"/"0X"/"$"; anything else gives the fallback.
    int ReadInteger(std::string_view section, std::string_view key, int fallback) const;
    bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;

    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    void WriteBool(std::string_view section, std::string_view key, bool value);

    // The whole file as it would be saved.
    std::string Text() const;
    // Writes the file, creating its folder; "Unable to write to %s" when that fails.
    void Save(const std::string& path) const;

private:
    struct TKeyLine {
        std::size_t Index;
        std::string_view Value;
    };
    std::optional<std::size_t> FindSection(std::string_view section) const;
    std::size_t SectionEnd(std::size_t header) const;
    std::optional<TKeyLine> FindKey(std::string_view section, std::string_view key) const;
    std::string NewLine(std::string text) const;

    std::vector<std::string> lines_;  // without their "\n"; a CRLF file keeps each "\r"
    bool crlf_ = false;
};

// Where the wizard keeps its settings: $XDG_CONFIG_HOME, else ~/.config, then
// LicytexResizer/LicytexResizer.ini.
std::string SettingsFilePath();

}  // namespace licytex
