#include "engine/core/ImageError.h"
#include "engine/formats/Codecs.h"
#include "support/CodecTesting.h"
#include "support/ExternalTool.h"
#include "support/TempDir.h"
#include "support/TestData.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tiffio.h>
#include <vector>

namespace licytex {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StrEq;
using ::testing::ThrowsMessage;

constexpr char kTiffinfo[] = "/usr/bin/tiffinfo";

using TTiffFile = std::unique_ptr<TIFF, decltype(&TIFFClose)>;

std::uint16_t Field16(TIFF* tiff, ttag_t tag)
{
    std::uint16_t value = 0;
    EXPECT_EQ(TIFFGetField(tiff, tag, &value), 1) << "tag " << tag;
    return value;
}

// The picture as libtiff's RGBA interface reads it, rows top down.
TBitmap32 ReadBack(TIFF* tiff)
{
    std::uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    std::vector<std::uint32_t> abgr(std::size_t(width) * height);
    if (!TIFFReadRGBAImageOriented(tiff, width, height, abgr.data(), ORIENTATION_TOPLEFT, 0))
        return {};
    TBitmap32 picture{static_cast<int>(width), static_cast<int>(height)};
    for (std::size_t i = 0; i < abgr.size(); ++i)
        picture.Bits()[i] = Color32(std::uint8_t(TIFFGetR(abgr[i])), std::uint8_t(TIFFGetG(abgr[i])),
                                    std::uint8_t(TIFFGetB(abgr[i])), std::uint8_t(TIFFGetA(abgr[i])));
    return picture;
}

TEST(TiffWriter, WritesDeflatedRgbThatToolsReadBack)
{
    // 64×48 and 300×70 need several strips. The pattern's random alpha bytes are dropped, not composited.
    ASSERT_TRUE(test::ToolInstalled(kTiffinfo, "libtiff-tools"));
    const test::TTempDir folder;
    for (const auto& [width, height] : {std::pair{1, 1}, {17, 9}, {64, 48}, {300, 70}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        const TBitmap32 picture = test::PatternBitmap(width, height, std::uint32_t(width + height));
        const std::string path = folder.File("written.tif");
        const std::unique_ptr<TGraphic> writer = NewTiffWriter();
        writer->AssignRaster(picture);
        writer->EncodeToFile(path);

        const TTiffFile tiff(TIFFOpen(path.c_str(), "r"), TIFFClose);
        ASSERT_TRUE(tiff);
        EXPECT_EQ(Field16(tiff.get(), TIFFTAG_BITSPERSAMPLE), 8);
        EXPECT_EQ(Field16(tiff.get(), TIFFTAG_SAMPLESPERPIXEL), 3);
        EXPECT_EQ(Field16(tiff.get(), TIFFTAG_PLANARCONFIG), PLANARCONFIG_CONTIG);
        EXPECT_EQ(Field16(tiff.get(), TIFFTAG_PHOTOMETRIC), PHOTOMETRIC_RGB);
        EXPECT_EQ(Field16(tiff.get(), TIFFTAG_COMPRESSION), COMPRESSION_ADOBE_DEFLATE);
        EXPECT_EQ(Field16(tiff.get(), TIFFTAG_PREDICTOR), PREDICTOR_HORIZONTAL);
        EXPECT_TRUE(test::SamePixels(ReadBack(tiff.get()), test::Opaque(picture)));

        // tiffinfo decodes every strip (-D) and complains on standard error about anything amiss.
        const test::TToolRun tiffinfo =
            test::RunTool(std::string(kTiffinfo) + " -D " + test::ShellQuoted(path) + " 2>&1");
        EXPECT_EQ(tiffinfo.ExitStatus, 0);
        const std::string report(tiffinfo.Output.begin(), tiffinfo.Output.end());
        EXPECT_THAT(report, Not(HasSubstr("Error")));
        EXPECT_THAT(report, Not(HasSubstr("Warning")));
    }
}

TEST(TiffWriter, EncodesRepeatably) { test::ExpectRepeatableEncoding(NewTiffWriter, test::PatternBitmap(17, 9)); }

TEST(TiffWriter, RefusesAnEmptyPicture)
{
    const std::unique_ptr<TGraphic> writer = NewTiffWriter();
    for (const auto& [width, height] : {std::pair{0, 0}, {0, 4}, {4, 0}})
        EXPECT_THAT([&] { writer->AssignRaster(TBitmap32(width, height)); },
                    ThrowsMessage<EImageError>(StrEq("Cannot save a picture of zero width or height as a TIFF image.")))
            << width << "x" << height;
}

}  // namespace
}  // namespace licytex
