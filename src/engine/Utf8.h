#pragma once

#include <string>
#include <string_view>

namespace licytex {

// The code points of UTF-8 text; each byte that starts no well-formed sequence becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace licytex
