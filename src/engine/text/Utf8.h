#pragma once

#include <string>
#include <string_view>

namespace licytex {

// The code points of UTF-8 text; each byte that starts no well-formed sequence becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

// The length of the well-formed UTF-8 sequence that bytes start with; 0 when they start none.
std::size_t WellFormedSequenceLength(std::string_view bytes);

}  // namespace licytex
