#include "batch/PrintableText.h"

#include "engine/text/Utf8.h"

namespace licytex {
namespace {

std::string Escaped(unsigned char byte)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    switch (byte) {
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    default:
        return std::string("\\x") + kHex[byte >> 4] + kHex[byte & 0xF];
    }
}

std::string Printable(std::string_view text, bool escapeControls)
{
    std::string shown;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = WellFormedSequenceLength(text.substr(i));
        const auto byte = static_cast<unsigned char>(text[i]);
        if (length == 0 || (escapeControls && IsControlCharacter(text[i]))) {
            shown += Escaped(byte);
            ++i;
        } else {
            shown.append(text.substr(i, length));
            i += length;
        }
    }
    return shown;
}

}  // namespace

bool IsControlCharacter(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

std::string PrintableText(std::string_view text) { return Printable(text, false); }

std::string PrintableName(std::string_view name) { return Printable(name, true); }

}  // namespace licytex
