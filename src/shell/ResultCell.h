#pragma once

#include "shell/PictureResult.h"

#include <QString>

#include <cstdint>

namespace licytex {

// What the "Wynik" column shows for a row: the file a run would write, or why there would be none.
struct TResultCell {
    // "674×379, 46 kB" or, for the best picture, "812×541, 50 kB, jakość 71"; "…" while it is worked out;
    // "błąd: <reason on one line>"
    QString Text;
    // For the tooltip: the whole reason, the best picture's whole line, or that a larger budget would
    // change nothing.
    QString Note;
};

// result: nullptr while it is worked out.
TResultCell ResultCell(const TPictureResult* result, std::int32_t targetSize);

}  // namespace licytex
