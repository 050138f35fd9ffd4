#pragma once

#include "imagelist/ImageRow.h"

#include <span>
#include <string>
#include <string_view>

namespace licytex {

// The listing fee of one picture in PLN: its place and size, plus the thumbnail's charge.
double RowFee(const TImageRow& row, bool firstPosition);

struct TFeeSummary {
    int Pictures = 0;
    int UpTo50kB = 0;
    int Larger = 0;  // 100 and 200 kB alike
    bool HasThumbnail = false;
    double Total = 0.0;
};

// The counters and the total fee of the whole list, rows in list order.
TFeeSummary SummarizeFees(std::span<const TImageRow* const> rows);

// "##0.00 PLN" with the given decimal separator: 0.35 → "0,35 PLN" for a comma.
std::string FormatMoney(double amount, std::string_view decimalSeparator);

}  // namespace licytex
