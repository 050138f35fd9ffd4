#pragma once

#include <string>
#include <string_view>

namespace licytex {

// The bytes below a space, and DEL.
bool IsControlCharacter(char c);

// Text for the log: each byte that starts no well-formed UTF-8 sequence written out as "\xNN", so that
// a file name that is not UTF-8 still reads as itself and leaves the log valid text.
std::string PrintableText(std::string_view text);

// PrintableText with control characters written out too ("\n", "\x1B"), so that a name holding a line
// break cannot pass for the lines of another picture.
std::string PrintableName(std::string_view name);

}  // namespace licytex
