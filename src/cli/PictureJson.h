#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace licytex {

// What came of one picture, for the --json output.
struct TPictureOutcome {
    std::string Source;
    std::string Target;
    std::optional<std::string> Error;  // none for a picture written, or that a dry run would write
    int Width = 0;
    int Height = 0;
    std::size_t Bytes = 0;
    std::optional<int> Quality;  // the best picture's JPEG quality
};

// The outcome as one line of JSON: {"source", "target", "width", "height", "bytes"} with "quality" for the best
// picture, or {"source", "target", "error"}. Bytes that are not UTF-8 (a file name's, say) come out as U+FFFD.
std::string PictureJsonLine(const TPictureOutcome& outcome);

}  // namespace licytex
