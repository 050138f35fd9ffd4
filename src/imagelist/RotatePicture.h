#pragma once

#include "imagelist/ImageRow.h"

namespace licytex {

enum class TQuarterTurn { Left, Right };

// Turns the row's upright picture a quarter and writes it back over its file in the file's own format.
// A JPEG file is turned without loss, keeping its metadata, where its size allows, and compressed
// anew otherwise. The file is replaced only by a complete result; formats the program cannot write,
// and every failure, leave it as it was (EImageError).
void RotatePicture(const TImageRow& row, TQuarterTurn turn);

}  // namespace licytex
