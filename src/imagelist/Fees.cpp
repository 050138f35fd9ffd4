#include "imagelist/Fees.h"

#include <charconv>
#include <iterator>

namespace licytex {

namespace {

constexpr double kPictureFee = 0.10;
constexpr double kLargerPictureFee = 0.20;  // the picture fee plus 0.10 above 50 kB
constexpr double kThumbnailFee = 0.15;

bool IsLarger(const TImageRow& row) { return row.TargetSize != kSmallTargetSize; }

}  // namespace

double RowFee(const TImageRow& row, bool firstPosition)
{
    // The first picture is free only while it stays within 50 kB.
    double fee = IsLarger(row) ? kLargerPictureFee : (firstPosition ? 0.0 : kPictureFee);
    if (row.Thumbnail)
        fee += kThumbnailFee;
    return fee;
}

TFeeSummary SummarizeFees(std::span<const TImageRow* const> rows)
{
    TFeeSummary summary;
    summary.Pictures = int(rows.size());
    bool firstRow = true;
    for (const TImageRow* row : rows) {
        if (row->Thumbnail) {
            summary.Total += kThumbnailFee;
            summary.HasThumbnail = true;
        }
        if (IsLarger(*row)) {
            ++summary.Larger;
            summary.Total += kLargerPictureFee;
        } else {
            ++summary.UpTo50kB;
            if (!firstRow)
                summary.Total += kPictureFee;
        }
        firstRow = false;
    }
    return summary;
}

std::string FormatMoney(double amount, std::string_view decimalSeparator)
{
    // to_chars, unlike printf, ignores the C locale that the desktop may have set.
    char digits[32];
    const std::to_chars_result end =
        std::to_chars(std::begin(digits), std::end(digits), amount, std::chars_format::fixed, 2);
    std::string text(digits, end.ptr);
    text.replace(text.find('.'), 1, decimalSeparator);
    return text + " PLN";
}

}  // namespace licytex
