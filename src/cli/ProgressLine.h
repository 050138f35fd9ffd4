#pragma once

#include <algorithm>
#include <ostream>
#include <string>

namespace licytex {

// One terminal line that shows how far a run is, rewritten in place.
class TProgressLine {
public:
    TProgressLine(std::ostream& terminal, int columns) : terminal_(terminal), columns_(std::max(columns, 1)) {}

    // Replaces the line with the text, cut to fit the terminal's width.
    void Show(const std::string& text);
    // Leaves the line empty, with the cursor at its start.
    void Clear();

private:
    std::ostream& terminal_;
    int columns_;
    bool shown_ = false;
};

}  // namespace licytex
