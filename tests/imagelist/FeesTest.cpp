#include "imagelist/Fees.h"

#include <gtest/gtest.h>

#include <vector>

namespace licytex {
namespace {

TImageRow Row(std::int32_t targetSize, bool thumbnail = false)
{
    TImageRow row;
    row.TargetSize = targetSize;
    row.Thumbnail = thumbnail;
    return row;
}

TFeeSummary Summarize(const std::vector<TImageRow>& rows)
{
    std::vector<const TImageRow*> pointers;
    for (const TImageRow& row : rows)
        pointers.push_back(&row);
    return SummarizeFees(pointers);
}

std::string Total(const std::vector<TImageRow>& rows) { return FormatMoney(Summarize(rows).Total, ","); }

TEST(Fees, RowFeeFollowsPlaceSizeAndThumbnail)
{
    struct Case {
        bool first;
        std::int32_t size;
        bool thumbnail;
        const char* fee;
    };
    const Case cases[] = {
        {true, 50000, false, "0,00 PLN"},  {true, 100000, false, "0,20 PLN"},  {true, 200000, false, "0,20 PLN"},
        {false, 50000, false, "0,10 PLN"}, {false, 100000, false, "0,20 PLN"}, {false, 200000, false, "0,20 PLN"},
        {true, 50000, true, "0,15 PLN"},   {false, 50000, true, "0,25 PLN"},   {false, 200000, true, "0,35 PLN"},
        {true, 100000, true, "0,35 PLN"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatMoney(RowFee(Row(c.size, c.thumbnail), c.first), ","), c.fee)
            << c.first << " " << c.size << " " << c.thumbnail;
}

TEST(Fees, SummaryCountsAndTotals)
{
    const TFeeSummary empty = Summarize({});
    EXPECT_EQ(empty.Pictures, 0);
    EXPECT_EQ(empty.UpTo50kB, 0);
    EXPECT_EQ(empty.Larger, 0);
    EXPECT_FALSE(empty.HasThumbnail);
    EXPECT_EQ(FormatMoney(empty.Total, ","), "0,00 PLN");

    const TFeeSummary mixed = Summarize({Row(50000), Row(100000), Row(200000, true), Row(50000)});
    EXPECT_EQ(mixed.Pictures, 4);
    EXPECT_EQ(mixed.UpTo50kB, 2);
    EXPECT_EQ(mixed.Larger, 2);
    EXPECT_TRUE(mixed.HasThumbnail);
    EXPECT_EQ(FormatMoney(mixed.Total, ","), "0,65 PLN");

    EXPECT_EQ(Total({Row(50000)}), "0,00 PLN");
    EXPECT_EQ(Total({Row(100000)}), "0,20 PLN");
    EXPECT_EQ(Total(std::vector<TImageRow>(8, Row(50000))), "0,70 PLN");
    // Only a first row within 50 kB is free.
    EXPECT_EQ(Total({Row(200000), Row(50000)}), "0,30 PLN");
    EXPECT_EQ(Total({Row(50000), Row(200000)}), "0,20 PLN");
    EXPECT_EQ(Total({Row(50000, true)}), "0,15 PLN");
}

TEST(Fees, MoneyHasTwoDecimalsAndTheRegionalSeparator)
{
    EXPECT_EQ(FormatMoney(0.35, ","), "0,35 PLN");
    EXPECT_EQ(FormatMoney(0.7, "."), "0.70 PLN");
    EXPECT_EQ(FormatMoney(0.0, "."), "0.00 PLN");
    EXPECT_EQ(FormatMoney(123.4, ","), "123,40 PLN");
    // Sums of tenths carry binary noise that must not show.
    double sum = 0;
    for (int i = 0; i < 99; ++i)
        sum += 0.10;
    EXPECT_EQ(FormatMoney(sum, ","), "9,90 PLN");
}

TEST(ImageRow, NameIsThePartAfterTheLastSeparator)
{
    TImageRow row;
    row.SetPath("/home/anna/Zdjęcia/aukcja.jpg");
    EXPECT_EQ(row.FilePath, "/home/anna/Zdjęcia/aukcja.jpg");
    EXPECT_EQ(row.FileName, "aukcja.jpg");
    row.SetPath("bare.png");
    EXPECT_EQ(row.FileName, "bare.png");
    row.SetPath("/folder/");
    EXPECT_EQ(row.FileName, "");
    EXPECT_EQ(TImageRow().TargetSize, 50000);
}

}  // namespace
}  // namespace licytex
