#include "support/ReaderManifest.h"
#include "engine/core/ImageError.h"
#include "engine/formats/FileFormatList.h"
#include "engine/formats/RasterConversion.h"
#include "support/CodecTesting.h"
#include "support/FixtureChecks.h"
#include "support/PixelsWithin.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace licytex {
namespace {

using test::TManifestRow;

class ManifestRow : public testing::TestWithParam<TManifestRow> {};

// What loading the fixture gives: the reader its extension picks in the format table, and the raster rule of its
// class, as the program loads every picture.
TEST_P(ManifestRow, DecodesToItsPictureLikeTheCrossCheck)
{
    const TManifestRow& row = GetParam();
    const TBitmap32 picture = test::ReadNetpbm(ReadWholeFile(row.PicturePath()));
    ASSERT_FALSE(picture.Empty()) << row.Picture;
    const TFormatClass* format = FileFormatList().FindFormatClass(row.File);
    ASSERT_TRUE(format) << "no reader for " << row.File;

    TDecodedPicture decoded = format->Read(ReadWholeFile(row.FilePath()), row.FilePath());
    if (format->Rule == TRasterRule::Bitmap) {
        EXPECT_EQ(decoded.HasAlphaByte, row.HasAlphaByte);
    }
    TBitmap32 raster;
    ConvertToRaster(std::move(decoded), format->Rule, raster);
    EXPECT_TRUE(test::SamePixels(raster, picture));

    if (row.Check == test::TCrossCheck::None)
        return;
    ASSERT_TRUE(test::ToolOfCheckInstalled(row.Check, row.NetpbmConverter));
    const TBitmap32 independent =
        test::DecodeWithTool(row.Check, row.FilePath(), row.HasAlphaByte, row.NetpbmConverter);
    const bool colorsOnly = test::ChecksColorsOnly(row.Check);
    EXPECT_TRUE(test::PixelsWithin(colorsOnly ? test::Opaque(independent) : independent,
                                   colorsOnly ? test::Opaque(picture) : picture, row.Tolerance))
        << "the independent decoder";
}

std::string RowName(const testing::TestParamInfo<TManifestRow>& info)
{
    std::string name = info.param.Folder + "_" + info.param.File;
    std::replace_if(
        name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ManifestRow, testing::ValuesIn(test::AllManifestRows()), RowName);

// The inputs that once crashed or hung a reader (found by fuzz/run.sh), kept in a crashers folder beside their
// format's fixtures: loading each must now decode it or refuse it with a reader's message.
TEST(FormerCrashers, EachLoadsOrIsRefusedCleanly)
{
    const std::regex refusals = test::CleanRefusals();
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(test::DataFile("")))
        if (entry.is_regular_file() && entry.path().parent_path().filename() == "crashers")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        std::string error;
        try {
            TBitmap32 raster;
            FileFormatList().LoadRaster(file.string(), raster);
        } catch (const EImageError& refusal) {
            error = refusal.what();
        }
        EXPECT_TRUE(test::IsCleanOutcome(error, refusals)) << file << ": " << error;
    }
}

}  // namespace
}  // namespace licytex
