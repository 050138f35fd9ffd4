#include "cli/ProgressLine.h"

namespace licytex {
namespace {

constexpr char kEraseLine[] = "\r\33[K";

bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

// At most `columns` UTF-8 characters of the text, never half of one.
std::string FirstCharacters(const std::string& text, int columns)
{
    int count = 0;
    for (std::size_t at = 0; at < text.size(); ++at)
        if (StartsCharacter(text[at]) && count++ == columns)
            return text.substr(0, at);
    return text;
}

}  // namespace

void TProgressLine::Show(const std::string& text)
{
    // One column stays free, so that a full line does not wrap the cursor onto the next one.
    terminal_ << kEraseLine << FirstCharacters(text, columns_ - 1) << std::flush;
    shown_ = true;
}

void TProgressLine::Clear()
{
    if (shown_)
        terminal_ << kEraseLine << std::flush;
    shown_ = false;
}

}  // namespace licytex
